// The calls of platform/runtime.h: start-up, exit routines, the start window, the message loop and
// the program's runtime errors.

#include "platform/runtime.h"

#include "runtime/core/runtime.h"
#include "runtime/core/startup.h"
#include "runtime/errors/fatal.h"

void RuntimeStartup()
{
    rt::startRuntime();
}

void AddExitRoutine(void (*routine)())
{
    rt::Runtime::instance().addExitRoutine(routine);
}

void LoadStartWindow(WindowId window)
{
    rt::loadStartWindow(window);
}

void RunMessageLoop()
{
    rt::runMessageLoop();
}

void ReportRuntimeError(int code)
{
    rt::reportFatal(code, rt::messageForCode(code));
}
