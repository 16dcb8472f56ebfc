#pragma once
// Caption painting shared by Label and TransLabel, and unit borders.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace rt {

struct CaptionStyle {
    QFont font;
    QColor colour;
    int effect = 0;
    int horizontal = 0; // 0 left, 1 centre, 2 right
    int vertical = 1; // 0 top, 1 centre, 2 bottom; not applied with word wrap
    bool wordWrap = false;
};

/// Stored captions break lines with CR LF; a lone CR or LF breaks a line too.
QString normaliseLineBreaks(const QString& caption);
/// Paints a caption without filling behind it: the effect copy first, then the text.
void paintCaption(QPainter& painter, const QRect& rect, const QString& caption, const CaptionStyle& style);

/// The width of a unit border on each side: 0 none, 1 sunken edge, 2 raised frame, 3 thin
/// sunken edge, 4 sunken edge inside a raised frame, 5 single line.
int borderWidth(int border);
void paintBorder(QPainter& painter, const QRect& rect, int border);

} // namespace rt
