/*
 * Runs the program inside a test process and gives tests a grip on it. Seams turn a fatal exit
 * into an exception and let a test answer the file dialog; a test case starts or hands over the
 * program and stops it afterwards, which also clears the seams. Helpers find units and windows
 * through the runtime, compare a saved picture with the panels, and record the process's system
 * calls with strace, cut into sections by marker calls.
 */
#include "test_support.h"

#include "app/program.h"
#include "ids.h"
#include "platform/program.h"
#include "runtime/core/runtime.h"
#include "runtime/core/startup.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/windows/form_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/prctl.h>

namespace testing {

namespace {
// The box and the exit are separate seams, so the text waits here until the exit throws it along
// with the code.
QString g_lastFatalText;
}

void captureFatalErrors()
{
    rt::seams::fatalBox = [](const QString& text) { g_lastFatalText = text; };
    rt::seams::fatalExit = [](int code) { throw FatalExit { code, g_lastFatalText }; };
}

void handOverProgram()
{
    rt::setProgram(TheProgram());
}

void startProgram()
{
    handOverProgram();
    startUp();
}

int stopProgram()
{
    // Exit processing comes first, while the seams are still in place, so a fatal error in it
    // still reaches the test as an exception.
    const int code = rt::runExitProcessing(0);
    rt::seams::resetRuntime();
    rt::seams::fatalBox = nullptr;
    rt::seams::fatalExit = nullptr;
    rt::seams::fileDialog = nullptr;
    rt::seams::urlOpener = nullptr;
    rt::seams::failBrowserControl = false;
    rt::seams::failAllocationOfAtLeast = 0;
    rt::seams::allocationObserver = nullptr;
    return code;
}

// The first pass runs before deferred deletions, so even a dialog that is only waiting to be
// deleted fails it. Hidden windows that are not dialogs pass.
void verifyNoWindowLeft()
{
    // No message, dialog or prompt is left behind, not even hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() && !qobject_cast<QDialog*>(w), w->metaObject()->className());
    // A window of the program that was closed is gone once Qt has deleted what waited for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<rt::FormWindow*>(w), "a window of the program was left behind");
}

void ProgramTest::init()
{
    captureFatalErrors();
    if (m_start == Start::MainWindow)
        startProgram();
    else
        handOverProgram();
    started();
}

void ProgramTest::cleanup()
{
    stopProgram();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    verifyNoWindowLeft();
}

// A missing unit ends the process through qFatal, so callers need no null check.
rt::Unit& unitOf(UnitRef ref)
{
    rt::Unit* unit = rt::Runtime::instance().findUnit(ref);
    if (!unit)
        qFatal("no such unit loaded");
    return *unit;
}

rt::DrawPanelUnit& panelOf(UnitRef ref)
{
    return dynamic_cast<rt::DrawPanelUnit&>(unitOf(ref));
}

QWidget* widgetOf(UnitRef ref)
{
    return unitOf(ref).widget();
}

// Null both when the window is not loaded and when its record has outlived the widget.
rt::FormWindow* windowOf(WindowId id)
{
    rt::LoadedWindow* w = rt::Runtime::instance().findLoaded(id);
    return w ? w->window.data() : nullptr;
}

void click(UnitRef ref)
{
    QTest::mouseClick(widgetOf(ref), Qt::LeftButton);
}

QList<QImage> panelSurfaces()
{
    QList<QImage> images;
    for (UnitRef panel : kPanels)
        images.append(panelOf(panel).surface().copy());
    return images;
}

// Lays the panels out row by row in two columns and three rows: with panels of 180 by 100, index 3
// goes to x 180, y 100. Both pictures are compared as RGB32, so the file's own pixel format does
// not matter. A missing or unreadable file gives a null picture and so false.
bool fileShowsThePanels(const QString& path)
{
    const QList<QImage> panels = panelSurfaces();
    const QSize p = panels.first().size();
    QImage composed(p.width() * 2, p.height() * 3, QImage::Format_RGB32);
    QPainter painter(&composed);
    for (int i = 0; i < panels.size(); ++i)
        painter.drawImage((i % 2) * p.width(), (i / 2) * p.height(), panels.at(i));
    painter.end();
    const QImage picture = QImage::fromData(readFile(path), "BMP").convertToFormat(QImage::Format_RGB32);
    return !picture.isNull() && picture == composed;
}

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
            // A box that lacks the wanted button gets its first one clicked, so the modal step
            // still ends.
            QAbstractButton* button = box->button(answer);
            (button ? button : box->buttons().first())->click();
        });
        // A zero interval fires whenever the event loop is idle, also in the nested loop of a
        // modal box, which would otherwise block the test.
        m_timer.start(0);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

void answerDialog(const QString& path, QMessageBox::StandardButton promptAnswer, QStringList* prompts)
{
    // The captures are by value, so 'prompts' must still point to a live list when the dialog
    // opens. The answer serves later dialogs too, until it is replaced or stopProgram clears it.
    rt::seams::fileDialog = [=](QFileDialog& dialog) {
        BoxAnswerer answerer(promptAnswer);
        // The path is typed into the name box, as the user gives it. Typing there drops the file
        // selected in the list, which Qt does only while the box has the focus: a dialog that is
        // not shown has none.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (!name || !list)
            qFatal("the file dialog has no name box or no list");
        list->clearSelection();
        name->setText(path);
        // accept() is protected in QFileDialog, hence the call by name; being direct, it returns
        // only after any prompt has been answered.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
        if (prompts)
            *prompts = answerer.texts;
        return dialog.result();
    };
}

// Counts the four bytes of the suffix in advance. For the folder /tmp/t and 40 bytes, the start
// takes 6 + 1 + 20 = 27, nine letters bring it to 36 and the suffix to 40. Too small a length is
// not met: asking for 20 here gives 31.
QString pathOfBytes(const QString& folder, int bytes)
{
    QString path = folder + QStringLiteral("/") + QString(10, QChar(0x7B7E)); // 签, two bytes each
    while (rt::cp936ByteCount(path) + 4 < bytes)
        path += QLatin1Char('a');
    return path + QStringLiteral(".bmp");
}

namespace {

constexpr const char* MarkFolder = "/moji-trace-mark/";

bool tracedNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    return false;
}

} // namespace

// With -y strace writes a descriptor's path after it, as in 3</tmp/a.bmp>. This takes the first
// such path, or an empty string when there is none.
QString SyscallLine::descriptorPath() const
{
    const qsizetype open = arguments.indexOf(QLatin1Char('<'));
    const qsizetype close = arguments.indexOf(QLatin1Char('>'), open);
    return open < 0 || close < 0 ? QString() : arguments.mid(open + 1, close - open - 1);
}

SyscallTrace::SyscallTrace(const QStringList& calls, const QStringList& options)
{
    // Where the kernel lets only a process's ancestors trace it, strace is let in explicitly.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // -f covers the other threads too; access is traced whatever the caller asks for, because
    // mark() and between() depend on it.
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-o"),
        m_dir.filePath(QStringLiteral("trace")), QStringLiteral("-e"),
        QStringLiteral("trace=access,") + calls.join(QLatin1Char(',')) };
    arguments << options << QStringLiteral("-p") << QString::number(::getpid());
    m_strace.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_strace.start(QStringLiteral("strace"), arguments);
    if (!m_strace.waitForStarted())
        return;
    // A started strace has not necessarily attached yet, and calls made before it has would be
    // lost. The wait ends when the kernel reports a tracer, strace stops or ten seconds pass.
    const QDeadlineTimer deadline(10000);
    while (!tracedNow() && !deadline.hasExpired() && m_strace.state() == QProcess::Running)
        QThread::msleep(5);
    m_running = tracedNow();
}

SyscallTrace::~SyscallTrace()
{
    if (m_strace.state() != QProcess::NotRunning)
        finish();
}

QList<SyscallLine> SyscallTrace::finish()
{
    // strace lets the process go on its interrupt and writes out what it has.
    if (m_strace.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_strace.processId()), SIGINT);
        m_strace.waitForFinished(10000);
    }
    m_running = false;
    QFile log(m_dir.filePath(QStringLiteral("trace")));
    QList<SyscallLine> calls;
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    // "PID name(arguments) = result", or "PID name(arguments <unfinished ...>" when another thread
    // came between the call and its return, and later "PID <... name resumed>) = result".
    static const QRegularExpression call(QStringLiteral("^(\\d+)\\s+(\\w+)\\((.*)$"));
    static const QRegularExpression resumed(QStringLiteral("^(\\d+)\\s+<\\.\\.\\. (\\w+) resumed>(.*)$"));
    // strace pads short calls with spaces before " = result".
    static const QRegularExpression returned(QStringLiteral("^(.*)\\)\\s+= (.*)$"));
    static const QRegularExpression unfinished(QStringLiteral("\\s*<unfinished \\.\\.\\.>$"));
    QHash<int, qsizetype> pending; // thread -> its unfinished call
    for (const QByteArray& raw : log.readAll().split('\n')) {
        const QString text = QString::fromUtf8(raw);
        if (const QRegularExpressionMatch match = resumed.match(text); match.hasMatch()) {
            const int thread = match.captured(1).toInt();
            const qsizetype at = pending.value(thread, -1);
            pending.remove(thread);
            const QRegularExpressionMatch end = returned.match(match.captured(3));
            // A call cut off after 'read(3,' and resumed with '"ab", 2) = 2' is completed at its
            // first place in the list, so the order is that of the calls' starts. A resumed line
            // whose start was not recorded is dropped.
            if (at >= 0 && at < calls.size() && calls[at].name == match.captured(2) && end.hasMatch()) {
                calls[at].arguments += end.captured(1);
                calls[at].result = end.captured(2);
            }
            continue;
        }
        const QRegularExpressionMatch match = call.match(text);
        if (!match.hasMatch())
            continue;
        SyscallLine line;
        line.thread = match.captured(1).toInt();
        line.name = match.captured(2);
        const QString rest = match.captured(3);
        // The pattern is greedy and splits at the last ') = ', so the same characters inside a
        // quoted argument stay in the arguments.
        if (const QRegularExpressionMatch end = returned.match(rest); end.hasMatch()) {
            line.arguments = end.captured(1);
            line.result = end.captured(2);
        } else {
            line.arguments = QString(rest).remove(unfinished);
            // A call that never resumes stays in the list without a result.
            pending.insert(line.thread, calls.size());
        }
        calls.append(line);
    }
    return calls;
}

// The path need not exist and the result is ignored: the call is made only to show up in the
// trace.
void SyscallTrace::mark(const char* label)
{
    ::access((QByteArray(MarkFolder) + label).constData(), F_OK);
}

// Takes the calls of all threads between the marks, without the marks. If 'from' is missing or
// 'to' comes first, the list is empty; if 'to' is missing, it runs to the end.
QList<SyscallLine> SyscallTrace::between(const QList<SyscallLine>& calls, const char* from, const char* to)
{
    // The closing quote is part of the match, so the label 'save' does not match a mark 'save2'.
    auto isMark = [](const SyscallLine& line, const char* label) {
        return line.name == QLatin1String("access")
            && line.arguments.startsWith(
                QLatin1Char('"') + QLatin1String(MarkFolder) + QLatin1String(label) + QLatin1Char('"'));
    };
    QList<SyscallLine> inside;
    bool in = false;
    for (const SyscallLine& line : calls) {
        if (isMark(line, from))
            in = true;
        else if (isMark(line, to))
            break;
        else if (in)
            inside.append(line);
    }
    return inside;
}

} // namespace testing
