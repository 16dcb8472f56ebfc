/*
 * Draws captions and unit borders with the caller's painter, whose font, pen and brush changes are
 * left in place. A caption's style becomes alignment flags, then the text is drawn once, or twice
 * for an effect, the coloured pass last. Border codes go through two separate switches, one giving
 * the width and one painting it, and these must agree.
 */
#include "runtime/drawing/captions.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

namespace rt {

QString normaliseLineBreaks(const QString& caption)
{
    QString out = caption;
    // Pairs go first: replacing single CRs before them would turn one CR LF into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void paintCaption(QPainter& painter, const QRect& rect, const QString& caption, const CaptionStyle& style)
{
    if (caption.isEmpty())
        return;
    int flags = style.horizontal == 1 ? Qt::AlignHCenter : style.horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QString text = caption;
    if (style.wordWrap) {
        flags |= Qt::AlignTop | Qt::TextWordWrap;
        text = normaliseLineBreaks(caption);
    } else {
        flags |= style.vertical == 0 ? Qt::AlignTop : style.vertical == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
        flags |= Qt::TextSingleLine;
    }
    painter.setFont(style.font);
    auto draw = [&](QPoint offset, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(rect.translated(offset), flags, text);
    };
    switch (style.effect) {
    case 1:
        draw({ 1, 1 }, Qt::white);
        draw({ 0, 0 }, style.colour);
        break;
    case 2:
        // Here the coloured text itself moves one pixel right and down, and the white copy keeps
        // the original place.
        draw({ 0, 0 }, Qt::white);
        draw({ 1, 1 }, style.colour);
        break;
    case 3:
        draw({ 2, 2 }, Qt::black);
        draw({ 0, 0 }, style.colour);
        break;
    default:
        draw({ 0, 0 }, style.colour);
        break;
    }
}

int borderWidth(int border)
{
    switch (border) {
    case 1:
        return 2;
    case 2:
    case 3:
    case 5:
        return 1;
    case 4:
        // One pixel of raised frame plus the two-pixel sunken panel inside it.
        return 3;
    default:
        return 0;
    }
}

void paintBorder(QPainter& painter, const QRect& rect, int border)
{
    const QPalette pal(QColor(240, 240, 240));
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size, so a
    // 10-pixel side is passed as 9.
    const QRect r = rect.adjusted(0, 0, -1, -1);
    switch (border) {
    case 1:
        qDrawWinPanel(&painter, rect, pal, true);
        break;
    case 2:
        qDrawShadeRect(&painter, rect, pal, false, 1, 0);
        break;
    case 3:
        qDrawShadeRect(&painter, rect, pal, true, 1, 0);
        break;
    case 4:
        qDrawShadeRect(&painter, rect, pal, false, 1, 0);
        qDrawWinPanel(&painter, rect.adjusted(1, 1, -1, -1), pal, true);
        break;
    case 5:
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
    default:
        break;
    }
}

} // namespace rt
