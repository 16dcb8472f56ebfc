#pragma once
// Building a window and its units from a template.

#include "runtime/core/runtime.h"

class QWidget;

namespace rt {

/// The hidden top-level window that owns modally loaded windows; made on first use, never shown.
QWidget* hiddenWindow();
void releaseHiddenWindow();

/// Loads a window as every load does: events held back while the window (hidden) and its units
/// are created and the visible units shown, then the window's events 0, 3 and 4 raised, then the
/// window shown when its template says visible. Null when the window could not be created; the
/// result may also be null when a handler destroyed the window while it was loading.
/// 'loaded' tells whether the load counts as done.
LoadedWindow* loadFromTemplate(const WindowTemplate& tmpl, QWidget* owner, bool hasParent, bool* loaded);

} // namespace rt
