// Arithmetic, file writing and the desktop's opener.

#include "platform/system.h"
#include "runtime/core/runtime.h"
#include "runtime/errors/fatal.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"

#include <QDesktopServices>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool syncToDisk(QSaveFile& file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

double Remainder(double a, std::initializer_list<double> divisors)
{
    for (double b : divisors) {
        if (b == 0.0)
            rt::reportFatal(0, QString::fromUtf8(rt::messages::RemainderByZero));
        // a - b * trunc(a / b): the sign is that of a.
        a = a - b * std::trunc(a / b);
    }
    return a;
}

bool WriteToFile(const Text& path, std::initializer_list<ByteSet> contents)
{
    if (path.empty())
        return false;
    // The new bytes go to a temporary file that replaces the old one only once it is complete,
    // so a failed write leaves an existing file as it was.
    QSaveFile file(rt::toQt(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const ByteSet& bytes : contents) {
        if (bytes.empty())
            continue;
        if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
            file.cancelWriting();
            return false;
        }
    }
    // QSaveFile ignores a failed sync; the old file is replaced only once the new bytes are on disk.
    if (!file.flush() || !syncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void OpenWebAddress(const Text& address)
{
    // The address goes to the desktop's URL opener as one URL; no command line is ever built
    // from it. There is no owner window to give the opener on this platform.
    const QUrl url(rt::toQt(address), QUrl::StrictMode);
    if (rt::seams::urlOpener)
        rt::seams::urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}
