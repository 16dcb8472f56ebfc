// RenderSignatures on the six panels against a floor that shares no code with the program: the
// same captions and names in the same fonts, drawn with plain QPainter on six images, each name
// laid out once, measured from that layout and centred; at two characters and at 10,000.
//
// Run with QT_SCALE_FACTOR above 1, the panels are shown at that device pixel ratio: each render
// draws on their display surfaces as well, and the floor draws the same again on six images of
// the screen's resolution.

#include "bench_common.h"

#include "app/globals.h"
#include "app/handlers.h"
#include "ids.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/units/draw_panel.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <string>

namespace {

struct FloorPanel {
    QImage image { 180, 100, QImage::Format_RGB32 };
    QImage display; // at device pixel ratios above 1
    QFont nameFont;
    QString name;
    QString caption;
};

std::array<FloorPanel, 6> g_floor;
QFont g_captionFont;

QFont fontOf(const QString& face, int pixels)
{
    QFont font;
    font.setFamilies({ face });
    font.setPixelSize(pixels);
    return font;
}

void setUpFloor(const QString& chineseName)
{
    const char* faces[6] = { "方正小篆体", "方正黄草简体", "方正硬笔行书简体", "云墨签名体", "华文行楷", "华文隶书" };
    const char* captions[6] = { "篆体签", "草书签", "行书签", "艺术签", "英文签", "英文签" };
    for (int i = 0; i < 6; ++i) {
        g_floor[i].nameFont = fontOf(QString::fromUtf8(faces[i]), i < 4 ? 48 : 37);
        g_floor[i].name = i < 4 ? chineseName : QStringLiteral("Lumen");
        g_floor[i].caption = QString::fromUtf8(captions[i]);
    }
    g_captionFont = fontOf(QStringLiteral("宋体"), 12);
    const qreal ratio = qApp->devicePixelRatio();
    if (ratio > 1) {
        for (FloorPanel& p : g_floor) {
            p.display = QImage(int(180 * ratio), int(100 * ratio), QImage::Format_RGB32);
            p.display.setDevicePixelRatio(ratio);
        }
    }
}

void drawFloor()
{
    for (FloorPanel& p : g_floor) {
        p.image.fill(Qt::black);
        QPainter painter(&p.image);
        painter.setPen(Qt::white);
        painter.setFont(g_captionFont);
        painter.drawText(5, 5 + QFontMetrics(g_captionFont).ascent(), p.caption);
        QTextLayout layout(p.name, p.nameFont, &p.image);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QFontMetrics metrics(p.nameFont, &p.image);
        const int x = (180 - qRound(line.horizontalAdvance())) / 2;
        const int y = (100 - (metrics.ascent() + metrics.descent())) / 2;
        line.draw(&painter, QPointF(x, y));
        if (p.display.isNull())
            continue;
        // The same again at the screen's resolution.
        p.display.fill(Qt::black);
        QPainter display(&p.display);
        display.setPen(Qt::white);
        display.setFont(g_captionFont);
        display.drawText(5, 5 + QFontMetrics(g_captionFont).ascent(), p.caption);
        line.draw(&display, QPointF(x, y));
    }
}

// Each panel painted once, as the window's first paint paints it: at a device pixel ratio above
// 1 it then has the display surface that every render draws on.
void paintPanels()
{
    for (int i = 1; i <= panels.count(); ++i)
        rt::Runtime::instance().unit(panels.at(i)).widget()->grab();
}

// The measured loops, by name, for callgrind's --toggle-collect.
__attribute__((noinline)) void projectRenders(int times)
{
    for (int i = 0; i < times; ++i)
        RenderSignatures();
}

__attribute__((noinline)) void floorRenders(int times)
{
    for (int i = 0; i < times; ++i)
        drawFloor();
}

void setLongName()
{
    std::string longName;
    for (int i = 0; i < 10000; ++i)
        longName += (i % 2) ? "月" : "江";
    WriteUnitProperty(ids::main::编辑框1, 8, longName);
    QString floorName;
    for (int i = 0; i < 10000; ++i)
        floorName += QString::fromUtf8((i % 2) ? "月" : "江");
    setUpFloor(floorName);
}

} // namespace

int main(int argc, char** argv)
{
    bench::ProgramUnderTest program(argc, argv);
    paintPanels();
    setUpFloor(QStringLiteral("江月"));
    const bool longName = argc > 1 && std::strcmp(argv[argc - 1], "--long") == 0;
    if (longName)
        setLongName();
    if (bench::runOneSide(argc, argv, projectRenders, floorRenders))
        return 0;

    bench::compare(
        "render, 2 characters", [] { RenderSignatures(); }, [] { drawFloor(); }, 1.1);
    setLongName();
    bench::compare(
        "render, 10,000 characters", [] { RenderSignatures(); }, [] { drawFloor(); }, 1.0, 15, 1);
    return 0;
}
