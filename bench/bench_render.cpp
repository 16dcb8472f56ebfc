// RenderSignatures on the six panels against plain QPainter drawing of the same texts in the
// same fonts on six images; and one render with a 10,000-character name.

#include "bench_common.h"

#include "app/globals.h"
#include "app/handlers.h"
#include "app/ids.h"
#include "platform/runtime.h"
#include "platform/units.h"
#include "runtime/core/process.h"
#include "runtime/drawing/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <array>

namespace {

struct FloorPanel {
    QImage image{180, 100, QImage::Format_RGB32};
    QFont nameFont;
    QString name;
    QString caption;
};

QFont fontOf(const char* face, int pixels)
{
    rt::LogFont f;
    f.face = face;
    f.height = -pixels;
    return rt::makeFont(f);
}

void drawFloor(std::array<FloorPanel, 6>& panels, const QFont& captionFont)
{
    for (FloorPanel& p : panels) {
        p.image.fill(Qt::black);
        QPainter painter(&p.image);
        painter.setPen(Qt::white);
        painter.setFont(captionFont);
        painter.drawText(5, 5 + QFontMetrics(captionFont).ascent(), p.caption);
        painter.setFont(p.nameFont);
        const QFontMetrics m(p.nameFont);
        const int x = (180 - m.horizontalAdvance(p.name)) / 2;
        const int y = (100 - (m.ascent() + m.descent())) / 2;
        painter.drawText(x, y + m.ascent(), p.name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramUnderTest program(argc, argv);

    const char* faces[6] = {"方正小篆体", "方正黄草简体", "方正硬笔行书简体", "云墨签名体", "华文行楷", "华文隶书"};
    const char* captions[6] = {"篆体签", "草书签", "行书签", "艺术签", "英文签", "英文签"};
    std::array<FloorPanel, 6> floor;
    for (int i = 0; i < 6; ++i) {
        floor[i].nameFont = fontOf(faces[i], i < 4 ? 48 : 37);
        floor[i].name = QString::fromUtf8(i < 4 ? "江月" : "Lumen");
        floor[i].caption = QString::fromUtf8(captions[i]);
    }
    const QFont captionFont = fontOf("宋体", 12);

    bench::compare("render six panels", [] { RenderSignatures(); }, [&] { drawFloor(floor, captionFont); }, 1.5);

    {
        std::string longName;
        for (int i = 0; i < 10000; ++i)
            longName += (i % 2) ? "月" : "江";
        WriteUnitProperty(ids::mainUnit(ids::MainChineseName), 8, longName);
    }
    const double longRender = bench::medianMicros([] { RenderSignatures(); }, 15, 1);
    std::printf("%-28s %10.1f us   (goal < 16000 us, one frame)\n", "render 10,000-char name", longRender);
    return 0;
}
