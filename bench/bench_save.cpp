// The save road without the dialog (compose the six panels on the canvas, take the picture,
// write the file) against a floor that shares no code with the program: six images painted into
// one with QPainter, encoded by a plain loop and written with the program's guarantee, the new
// bytes on disk before they replace the old file.

#include "bench_common.h"

#include "app/globals.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "platform/units.h"
#include "runtime/core/process.h"
#include "runtime/core/runtime.h"
#include "runtime/units/draw_panel.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <cstring>

#include <cstdio>

#include <unistd.h>

namespace {

void put16(QByteArray& b, int at, quint16 v)
{
    std::memcpy(b.data() + at, &v, 2);
}
void put32(QByteArray& b, int at, quint32 v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// The floor's own bitmap writer: the same 54-byte header and bottom-up BGR rows.
QByteArray encodeBmp(const QImage& image)
{
    const int w = image.width(), h = image.height();
    const int stride = ((24 * w + 31) / 32) * 4;
    QByteArray b(54 + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, quint32(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, quint32(w));
    put32(b, 22, quint32(h));
    put16(b, 26, 1);
    put16(b, 28, 24);
    put32(b, 34, quint32(stride * h));
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        char* dst = b.data() + 54 + y * stride;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = char(qBlue(src[x]));
            dst[3 * x + 1] = char(qGreen(src[x]));
            dst[3 * x + 2] = char(qRed(src[x]));
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramUnderTest program(argc, argv);

    QTemporaryDir dir;
    const Text projectPath = (dir.path() + QStringLiteral("/project.bmp")).toStdString();
    const QString floorPath = dir.path() + QStringLiteral("/floor.bmp");
    const UnitRef canvas = ids::main::保存图片;

    std::array<QImage, 6> images;
    for (int i = 0; i < 6; ++i)
        images[i] = dynamic_cast<rt::DrawPanelUnit&>(rt::Runtime::instance().unit(panels.at(i + 1))).surface();

    // The steps of the save handler after the dialog.
    auto compose = [&] {
        UnitMove(canvas, Omitted, Omitted, 360, 300);
        int y = 0;
        for (int i = 1; i <= panels.count(); ++i) {
            const int x = (i % 2 == 0) ? 180 : 0;
            PanelCopy(panels.at(i), Omitted, Omitted, Omitted, Omitted, canvas, x, y, CopyPlain);
            if (x > 0)
                y += 100;
        }
        return PanelGetPicture(canvas);
    };
    auto project = [&] {
        const auto picture = compose();
        if (picture)
            WriteToFile(projectPath, { *picture });
    };
    auto floorCompose = [&] {
        QImage composed(360, 300, QImage::Format_RGB32);
        QPainter painter(&composed);
        for (int i = 0; i < 6; ++i)
            painter.drawImage((i % 2) * 180, (i / 2) * 100, images[i]);
        painter.end();
        return encodeBmp(composed);
    };
    const QByteArray floorNew = QFile::encodeName(floorPath + QStringLiteral(".new"));
    const QByteArray floorFinal = QFile::encodeName(floorPath);
    auto floor = [&] {
        const QByteArray bytes = floorCompose();
        QFile file(QString::fromLocal8Bit(floorNew));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
            && ::fsync(file.handle()) == 0) {
            file.close();
            ::rename(floorNew.constData(), floorFinal.constData());
        }
    };
    bench::compare("save road", project, floor, 1.2);
    // The same without the file, to tell the composition from the writing.
    bench::compare(
        "  composition alone", [&] { compose(); }, [&] { floorCompose(); }, 1.2);
    std::printf("%-28s project file %lld bytes, floor file %lld bytes\n", "",
        QFile(QString::fromStdString(projectPath)).size(), QFile(floorPath).size());
    return 0;
}
