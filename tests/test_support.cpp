#include "test_support.h"

#include "app/globals.h"
#include "app/ids.h"
#include "platform/runtime.h"
#include "runtime/core/exit_processing.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"

#include <QTest>

namespace testing {

namespace {
QString g_lastFatalText;
}

void captureFatalErrors()
{
    rt::seams::fatalBox = [](const QString& text) { g_lastFatalText = text; };
    rt::seams::fatalExit = [](int code) { throw FatalExit{code, g_lastFatalText}; };
}

void startProgram()
{
    RuntimeStartup();
    InitGlobals();
    AddExitRoutine(&FreeGlobals);
    LoadStartWindow(ids::MainWindow);
}

int stopProgram()
{
    const int code = rt::runExitProcessing(0);
    rt::seams::resetRuntime();
    rt::seams::fatalBox = nullptr;
    rt::seams::fatalExit = nullptr;
    rt::seams::fileDialog = nullptr;
    rt::seams::urlOpener = nullptr;
    rt::seams::failBrowserControl = false;
    rt::seams::program = nullptr;
    return code;
}

rt::Unit& unitOf(UnitRef ref)
{
    rt::Unit* unit = rt::Runtime::instance().findUnit(ref);
    if (!unit)
        qFatal("no such unit loaded");
    return *unit;
}

rt::DrawPanelUnit& panelOf(UnitRef ref) { return dynamic_cast<rt::DrawPanelUnit&>(unitOf(ref)); }

QWidget* widgetOf(UnitRef ref) { return unitOf(ref).widget(); }

} // namespace testing
