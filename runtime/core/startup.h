#pragma once
// What the runtime does around the program's entry routine: it is handed the program's description
// before, and runs its exit processing after.

#include "platform/types.h"

struct ProgramDescription;

namespace rt {

/// Hands the runtime the program it runs: RuntimeStartup reads its templates, handlers and icons.
/// main() hands over the program's own description; a test may hand over another. The description
/// must outlive the runtime's use of it.
void setProgram(const ProgramDescription& program);

/// Prepares the runtime for the program: working folder, translations, support libraries, the
/// program's templates and icon. Unreadable templates end the process through the fatal report.
void startRuntime();
/// Loads the start window, not modally; a window that cannot be loaded is a fatal error.
void loadStartWindow(WindowId window);
/// Serves messages until no loaded window is left; returns at once when none is loaded.
void runMessageLoop();

/// The runtime's exit processing: events held for good, windows and templates released, exit
/// routines run once, support libraries told that the program ends. Returns the exit code.
int runExitProcessing(int exitCode);

} // namespace rt
