#include "test_support.h"

#include "app/globals.h"
#include "app/ids.h"
#include "platform/runtime.h"
#include "runtime/core/exit_processing.h"
#include "runtime/core/runtime.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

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
    rt::seams::failAllocationOfAtLeast = 0;
    rt::seams::program = nullptr;
    return code;
}

void verifyNoWindowLeft()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() && !qobject_cast<QDialog*>(w), w->metaObject()->className());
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

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

namespace {

// Answers every message box that a modal step opens while it lives, and records their texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            QAbstractButton* button = box->button(answer);
            (button ? button : box->buttons().first())->click();
        });
        m_timer.start(0);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

void answerDialog(const QString& path, QMessageBox::StandardButton promptAnswer, QStringList* prompts)
{
    rt::seams::fileDialog = [=](QFileDialog& dialog) {
        BoxAnswerer answerer(promptAnswer);
        dialog.selectFile(path);
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        if (prompts)
            *prompts = answerer.texts;
        return dialog.result();
    };
}

QString pathOfBytes(const QString& folder, int bytes)
{
    QString path = folder + QStringLiteral("/") + QString(10, QChar(0x7B7E)); // 签, two bytes each
    while (rt::cp936ByteCount(path) + 4 < bytes)
        path += QLatin1Char('a');
    return path + QStringLiteral(".bmp");
}

} // namespace testing
