#include "platform/program.h"
#include "runtime/core/exit_processing.h"
#include "runtime/core/process.h"
#include "runtime/errors/fatal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool g_starting = false;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process with abort() when the display cannot be opened; the program ends with a
// clear message and exit code 1 instead. Qt's own text advises reinstalling, which does not help
// someone whose DISPLAY is wrong, so the message names the display instead.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && g_starting) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            std::fprintf(stderr, "墨迹工坊: cannot open the display \"%s\".\n", display);
        else
            std::fprintf(stderr, "墨迹工坊: cannot open the display: DISPLAY is not set.\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    rt::ignoreBrokenPipes();
    rt::prepareMemoryFaultReport();
    rt::prepareProcess();
    // The program takes no command-line arguments; Qt is given none either.
    int qtArgc = argc > 0 ? 1 : 0;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    g_starting = true;
    QApplication app(qtArgc, argv);
    g_starting = false;
    const int code = ProgramEntry();
    return rt::runExitProcessing(code);
}
