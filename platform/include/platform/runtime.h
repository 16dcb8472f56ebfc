#pragma once
// Start-up, the message loop, exit routines and the fatal error report of the form runtime.

#include "platform/types.h"

/// Prepares the runtime: working folder, support libraries, window templates. Must come first.
void RuntimeStartup();
/// Registers a routine to run at normal exit; a routine registered twice runs once.
void AddExitRoutine(void (*routine)());
/// Loads the start window; does not return if it cannot be loaded.
void LoadStartWindow(WindowId window);
/// Serves messages until no loaded window is left; returns at once when none is loaded.
void RunMessageLoop();
/// Shows the fatal error box for an error code and ends the process with exit code -1.
[[noreturn]] void ReportRuntimeError(int code);
