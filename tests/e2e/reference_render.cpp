// Draws one text centred in a 180 by 100 picture, white on black, the way a signature panel centres
// its name: the typeface scenario compares the real program's panels with these pictures.
//
//   moji_reference_render FAMILY PIXELS TEXT OUTPUT.ppm
//
// It prints one JSON line with the family the font system gave, the metrics it centred with and the
// extent of the text's ink from the pen position on the baseline.
// It asks for the family by the name given and nothing else, so a picture is only a reference when
// the printed family is the one asked for.

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    const int pixels = args.size() == 5 ? args.at(2).toInt(&sizeOk) : 0;
    if (!sizeOk || pixels <= 0) {
        std::fprintf(stderr, "usage: moji_reference_render FAMILY PIXELS TEXT OUTPUT.ppm\n");
        return 2;
    }
    const QString text = args.at(3);

    QFont font(args.at(1));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);

    constexpr int Width = 180, Height = 100;
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QFontMetrics metrics(font, &image);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.ascent() + metrics.descent();
    // The division is in double precision and the result truncated toward zero.
    const int x = int((Width - textWidth) / 2.0);
    const int y = int((Height - textHeight) / 2.0);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(x, y + metrics.ascent(), text);
    }
    if (!image.save(args.at(4), "PPM")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(4)));
        return 1;
    }
    // Where the font's outlines put ink relative to the pen, from the metrics rather than the pixels.
    const QRect ink = metrics.tightBoundingRect(text);
    const QJsonObject report { { "family", QFontInfo(font).family() }, { "width", textWidth },
        { "inkLeft", ink.left() }, { "inkRight", ink.left() + ink.width() }, { "inkTop", ink.top() },
        { "inkBottom", ink.top() + ink.height() }, { "ascent", metrics.ascent() }, { "descent", metrics.descent() },
        { "x", x }, { "y", y } };
    std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    return 0;
}
