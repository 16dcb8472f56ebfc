// A process of its own for the memory faults that must end the process for real, so that the
// exit code and the dropped exit routines are seen from outside. The step to take is the only
// argument; the fatal box's text is written to stdout in place of the box, and so is a line from
// the exit routine if it ever runs.

#include "platform/runtime.h"
#include "platform/types.h"
#include "runtime/core/startup.h"
#include "runtime/errors/fatal.h"
#include "runtime/seams.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <string_view>

namespace {

void exitRoutine()
{
    std::fputs("the exit routine ran\n", stdout);
}

} // namespace

int main(int argc, char** argv)
{
    rt::prepareMemoryFaultReport();
    rt::seams::fatalBox = [](const QString& text) {
        std::fputs(text.toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    AddExitRoutine(&exitRoutine);
    const std::string_view step = argc > 1 ? argv[1] : "";
    if (step == "text") {
        rt::seams::failAllocationOfAtLeast = 100;
        const Text text(200, 'x');
        std::printf("a text of %zu bytes\n", text.size());
    } else if (step == "container") {
        const QByteArray bytes(qsizetype(1) << 50, 'x');
        std::printf("a container of %lld bytes\n", static_cast<long long>(bytes.size()));
    }
    return rt::runExitProcessing(0);
}
