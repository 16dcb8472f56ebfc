// The calls of platform/system.h: the common dialog, file writing, arithmetic and the desktop's
// opener.

#include "platform/system.h"

#include "runtime/core/runtime.h"
#include "runtime/errors/fatal.h"
#include "runtime/seams.h"
#include "runtime/system/encoding.h"
#include "runtime/system/file_dialog.h"
#include "runtime/system/file_writer.h"
#include "runtime/units/common_dialog.h"

#include <QDesktopServices>
#include <QUrl>

#include <cmath>

bool DialogOpen(UnitRef dialog)
{
    return rt::openFileDialog(rt::commonDialog(dialog));
}

bool WriteToFile(const Text& path, std::initializer_list<ByteView> contents)
{
    if (path.empty())
        return false;
    return rt::writeWholeFile(rt::toQt(path), contents);
}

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
