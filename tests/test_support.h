#pragma once
// Helpers for in-process tests: the fixture that every test class is made on (the program started
// without its message loop, fatal errors captured, everything put back afterwards), units, files,
// dialogs answered, rights and limits, system calls.

#include "ids.h"
#include "platform/types.h"
#include "runtime/units/draw_panel.h"
#include "runtime/units/unit.h"

#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace rt {
class FormWindow;
}

namespace testing {

/// Thrown from the fatal-exit seam instead of ending the test process.
struct FatalExit {
    int code;
    QString text;
};

/// Fatal errors record their box text and throw FatalExit instead of ending the process.
void captureFatalErrors();
/// Hands the runtime the program's description, as main() does.
void handOverProgram();
/// Hands over the program's description and takes the steps of its entry routine up to the
/// message loop: the main window loaded and drawn.
void startProgram();
/// Closes every window, runs exit processing and puts the runtime and every seam back to their
/// state before start-up.
int stopProgram();

/// Fails the current test when a visible top-level window, any dialog or any window of the program
/// is left (the browser control keeps a hidden widget of its own, which is not counted).
void verifyNoWindowLeft();

/// How far a test class finds the program started when each of its tests begins.
enum class Start {
    /// The program's description handed to the runtime, nothing started: each test starts what it needs.
    Nothing,
    /// The steps of the entry routine up to its message loop: the main window loaded and drawn.
    MainWindow,
};

/// The base of every in-process test class. Before each test, fatal errors are captured and the
/// program is started as far as the class asks; after each test, every window is closed, exit
/// processing runs, the runtime and its seams are put back, the program's folder is the working
/// folder again, and no window may be left.
class ProgramTest : public QObject {
    Q_OBJECT
protected:
    explicit ProgramTest(Start start)
        : m_start(start)
    {
    }
    /// Runs after the program is started, before each test: what a class adds to the start.
    virtual void started() { }

private slots:
    void init();
    void cleanup();

private:
    Start m_start;
};

rt::Unit& unitOf(UnitRef ref);
rt::DrawPanelUnit& panelOf(UnitRef ref);
QWidget* widgetOf(UnitRef ref);
/// The top-level window of a loaded window, or null when it is not loaded.
rt::FormWindow* windowOf(WindowId id);
/// A click with the left mouse button in the middle of a unit.
void click(UnitRef ref);

/// The six signature panels, 画板1 to 画板6, in the order a save lays them out.
inline constexpr std::array<UnitRef, 6> kPanels { ids::main::画板1, ids::main::画板2, ids::main::画板3,
    ids::main::画板4, ids::main::画板5, ids::main::画板6 };

/// Copies of the memory surfaces of the six panels, 画板1 to 画板6.
QList<QImage> panelSurfaces();
/// The file at path holds exactly the picture that the six panels show, composed as a save lays
/// them out: two columns, three rows.
bool fileShowsThePanels(const QString& path);

/// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

/// The next file dialog gets the path typed into its name box and is confirmed as by its Save button, with every check
/// and prompt of a real confirmation; prompts get the given answer and their texts go to prompts.
void answerDialog(
    const QString& path, QMessageBox::StandardButton promptAnswer = QMessageBox::Yes, QStringList* prompts = nullptr);

/// A path of exactly the given number of code page 936 bytes, ending in ".bmp", inside folder.
QString pathOfBytes(const QString& folder, int bytes);

/// Runs a step with the file-system rights of an unprivileged user. The tests run as root, for
/// whom permission bits stop nothing; the file-system user id belongs to this thread alone.
template <typename Step> void unprivileged(Step&& step)
{
    const bool root = geteuid() == 0;
    if (root)
        setfsuid(65534);
    step();
    if (root)
        setfsuid(0);
}

/// Limits the size of any file this process writes, as a full disk would.
template <typename Step> void withFileSizeLimit(rlim_t bytes, Step&& step)
{
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    step();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

/// One system call as strace shows it: the thread that made it, its name, its arguments (a file
/// descriptor followed by its path in angle brackets) and its result, when it returned.
struct SyscallLine {
    int thread = 0;
    QString name;
    QString arguments;
    QString result;
    /// The path of the file descriptor that is the call's first argument.
    QString descriptorPath() const;
};

/// The system calls that this process makes while strace follows it, every thread included. It
/// sees what the kernel is asked to do, whatever part of the process asks.
class SyscallTrace {
public:
    /// Traces the named calls; options go to strace as they are (for example "-e",
    /// "inject=fsync:error=EIO", which makes every fsync fail).
    explicit SyscallTrace(const QStringList& calls, const QStringList& options = {});
    ~SyscallTrace();
    /// Whether strace runs and follows this process.
    bool isRunning() const { return m_running; }
    /// Ends the trace; the calls in the order in which they were made.
    QList<SyscallLine> finish();

    /// Leaves a mark in the trace.
    static void mark(const char* label);
    /// The calls between two marks.
    static QList<SyscallLine> between(const QList<SyscallLine>& calls, const char* from, const char* to);

private:
    QTemporaryDir m_dir;
    QProcess m_strace;
    bool m_running = false;
};

} // namespace testing

#include "runtime/core/process.h"

#include <QApplication>
#include <QTest>

/// QTEST_MAIN with the process prepared as the program prepares it.
#define MOJI_TEST_MAIN(TestClass)                                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        rt::prepareProcess();                                                                                          \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
