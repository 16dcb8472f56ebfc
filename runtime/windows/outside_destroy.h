#pragma once
// Loaded windows that another program of the desktop destroys.

namespace rt {

/// Watches the window system for a loaded top-level window that is destroyed without the program
/// closing it (another client destroyed it); the window then counts as closed.
void watchWindowsDestroyedOutside();

} // namespace rt
