#pragma once
// What the runtime does around the program's entry routine: it is handed the program's description
// before, and runs its exit processing after.

struct ProgramDescription;

namespace rt {

/// Hands the runtime the program it runs: RuntimeStartup reads its templates, handlers and icons.
/// main() hands over the program's own description; a test may hand over another. The description
/// must outlive the runtime's use of it.
void setProgram(const ProgramDescription& program);

/// The runtime's exit processing: events held for good, windows and templates released, exit
/// routines run once, support libraries told that the program ends. Returns the exit code.
int runExitProcessing(int exitCode);

} // namespace rt
