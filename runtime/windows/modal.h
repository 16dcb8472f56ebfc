#pragma once
// Modal loads: disabling the other windows, the nested loop, and giving enabled states back.

#include "platform/types.h"

namespace rt {

/// Loads a window; with modal set, returns once it has been closed again.
bool loadWindow(WindowId id, bool hasParent, bool modal);
/// Called when a loaded window is about to close: gives the windows that its modal load
/// disabled their recorded enabled states back.
void windowClosing(WindowId id);
/// Called when a loaded window has disappeared from the window system without the program closing
/// it: the window is closed as by its close button, except that nothing may refuse it.
void windowDestroyedOutside(WindowId id);

} // namespace rt
