#pragma once

namespace rt {

/// The runtime's exit processing: events held for good, windows and templates released, exit
/// routines run once, support libraries told that the program ends. Returns the exit code.
int runExitProcessing(int exitCode);

} // namespace rt
