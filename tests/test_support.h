#pragma once
// Helpers for in-process tests: start the program's windows without the message loop, capture
// fatal errors, reach units.

#include "platform/types.h"
#include "runtime/units/draw_panel.h"
#include "runtime/units/unit.h"

#include <QString>

namespace testing {

/// Thrown from the fatal-exit seam instead of ending the test process.
struct FatalExit {
    int code;
    QString text;
};

/// Fatal errors record their box text and throw FatalExit instead of ending the process.
void captureFatalErrors();
/// The steps of the program's entry routine up to the message loop: the main window loaded.
void startProgram();
/// Closes every window, runs exit processing and puts the runtime back to its state before start-up.
int stopProgram();

rt::Unit& unitOf(UnitRef ref);
rt::DrawPanelUnit& panelOf(UnitRef ref);
QWidget* widgetOf(UnitRef ref);

} // namespace testing

#include "runtime/core/process.h"

#include <QApplication>
#include <QTest>

/// QTEST_MAIN with the process prepared as the program prepares it.
#define MOJI_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        rt::prepareProcess();                                                                      \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
