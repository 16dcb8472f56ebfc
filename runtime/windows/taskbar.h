#pragma once

class QWidget;

namespace rt {

/// Asks the window manager to give the window no taskbar entry of its own.
void keepOffTaskbar(QWidget& window);

} // namespace rt
