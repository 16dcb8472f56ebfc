// The process's start, compiled into the executable alone: the form runtime starts with the
// process, is handed the program's description and calls the program's entry routine. Of the
// program it knows only the two names that platform/program.h declares; the runtime library
// itself calls nothing of the program.

#include "platform/program.h"
#include "runtime/core/process.h"
#include "runtime/core/startup.h"
#include "runtime/errors/fatal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool g_starting = false;
std::string_view g_programName;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process with abort() when the display cannot be opened; the program ends with a
// clear message and exit code 1 instead. Qt's own text advises reinstalling, which does not help
// someone whose DISPLAY is wrong, so the message names the display instead.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && g_starting) {
        const int nameLength = int(g_programName.size());
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            std::fprintf(stderr, "%.*s: cannot open the display \"%s\".\n", nameLength, g_programName.data(), display);
        else
            std::fprintf(
                stderr, "%.*s: cannot open the display: DISPLAY is not set.\n", nameLength, g_programName.data());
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
    const ProgramDescription& program = TheProgram();
    g_programName = program.name;
    // The program takes no command-line arguments; Qt is given none either.
    int qtArgc = argc > 0 ? 1 : 0;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    g_starting = true;
    QApplication app(qtArgc, argv);
    g_starting = false;
    rt::setProgram(program);
    const int code = ProgramEntry();
    return rt::runExitProcessing(code);
}
