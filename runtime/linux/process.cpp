// Everything the runtime does only on Linux lives in this folder, because it depends on the
// X11 window system or on POSIX process credentials rather than on Qt's portable API.

#include "runtime/core/process.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QtGlobal>

#include <csignal>

#include <unistd.h>

namespace rt {

void ignoreBrokenPipes()
{
    // A POSIX process is killed by SIGPIPE when it writes to a pipe whose reading end is closed.
    // The program writes to stdout and stderr only for diagnostics (the web engine writes a line
    // as it starts), and a closed pipe on either must not end it: the write then fails with
    // EPIPE, which is ignored. Processes started later get the default back from Qt.
    std::signal(SIGPIPE, SIG_IGN);
}

void prepareProcess()
{
    // QtWebEngine's sandbox cannot run for root; it is turned off only then.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The program keeps nothing on disk. Qt's file dialog keeps its folder history in the user's
    // settings and reads it back at the next start; user-scope settings are sent to a path that
    // no one can create, so they are neither written nor read. The web engine draws through
    // OpenGL, whose shader caches, Qt's and Mesa's, would otherwise go to the user's cache folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

} // namespace rt
