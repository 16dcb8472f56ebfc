// Everything the runtime does only on Linux lives in this folder, because it depends on the
// X11 window system or on POSIX process credentials rather than on Qt's portable API.

#include "runtime/core/process.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace rt {

void prepareProcess()
{
    // QtWebEngine's sandbox cannot run for root; it is turned off only then.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace rt
