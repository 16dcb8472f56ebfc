#pragma once
// The steps that the program's entry routine takes before its message loop, which in-process tests
// and benchmarks take too, so that the program starts one way everywhere.

/// The first four steps of ProgramEntry: the runtime started from the program's description, the
/// three tables made, FreeGlobals registered to run at exit, the main window loaded.
void startUp();
