#include "runtime/units/draw_panel.h"

#include "runtime/drawing/captions.h"
#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace rt {

namespace {

enum PanelSetting { Border = 8, BackColour = 9, AutoRedraw = 12, DrawingUnit = 13, TextColour = 20, TextBack = 21,
                    Font = 22 };

// a * b / c in 64 bits, rounded to the nearest integer, halves away from zero; a result that
// does not fit 32 bits gives -1, as the system's MulDiv does.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = std::abs(std::int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t quotient = (std::abs(product) + half) / std::abs(std::int64_t(c));
    const std::int64_t result = negative ? -quotient : quotient;
    if (result > std::numeric_limits<std::int32_t>::max() || result < std::numeric_limits<std::int32_t>::min())
        return -1;
    return int(result);
}

// Font sizes in points become pixels at the screen's vertical resolution in whole dots per inch.
int screenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

} // namespace

DrawPanelUnit::DrawPanelUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QWidget(parent), Unit(t, window)
{
    hide();
    setGeometry(t.left, t.top, std::max(0, t.width), std::max(0, t.height));
    setFocusPolicy(t.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    if (t.disabled)
        setEnabled(false);
    // The widget is repainted from the memory surface, never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_border = t.setting(Border, 0).toInt();
    m_back = t.setting(BackColour, DefaultColour).toColour();
    m_autoRedraw = t.setting(AutoRedraw, true).toBool();
    m_drawingUnit = t.setting(DrawingUnit, 0).toInt();
    m_textColour = t.setting(TextColour, 0u).toColour();
    m_textBack = t.setting(TextBack, DefaultColour).toColour();
    m_logFont = storedOrDefault(t.font(Font));
    makeSurface(false);
}

QRect DrawPanelUnit::drawingArea() const
{
    const int b = borderWidth(m_border);
    return rect().adjusted(b, b, -b, -b);
}

QColor DrawPanelUnit::fillColour() const { return toQColor(m_back); }

void DrawPanelUnit::makeSurface(bool keepContents)
{
    const QSize size = drawingArea().size().expandedTo(QSize(1, 1));
    QImage fresh(size, QImage::Format_RGB32);
    fresh.fill(fillColour());
    // A surface too large to allocate stays null; nothing can be kept on it.
    if (keepContents && !m_surface.isNull() && !fresh.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, m_surface);
    }
    m_surface = std::move(fresh);
    // Fonts and laid-out lines are measured on the surface.
    m_shaped.reset();
    m_font.reset();
    m_previousFont.reset();
    m_fontStale = true;
}

void DrawPanelUnit::resized()
{
    // A new size keeps as much of the old picture as fits, at the top-left corner.
    makeSurface(true);
    update();
}

void DrawPanelUnit::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = drawingArea();
    painter.setClipRegion(event->region());
    if (m_border != 0)
        paintBorder(painter, rect(), m_border);
    painter.drawImage(area.topLeft(), m_surface);
}

Value DrawPanelUnit::read(int property)
{
    switch (property) {
    case Border:
        return m_border;
    case BackColour:
        return m_back;
    case AutoRedraw:
        return m_autoRedraw;
    case DrawingUnit:
        return m_drawingUnit;
    case TextColour:
        return m_textColour;
    case TextBack:
        return m_textBack;
    case Font:
        return fromQt(currentFont().family());
    default:
        return Unit::read(property);
    }
}

void DrawPanelUnit::write(int property, const Value& value)
{
    switch (property) {
    case Border:
        m_border = value.toInt();
        makeSurface(true);
        update();
        break;
    case BackColour: {
        const Colour colour = value.toColour();
        if (colour == m_back)
            return;
        m_back = colour;
        // A new background colour drops whatever was drawn: the surface is made anew, blank.
        makeSurface(false);
        update();
        break;
    }
    case AutoRedraw:
        m_autoRedraw = value.toBool();
        break;
    case DrawingUnit:
        m_drawingUnit = value.toInt();
        break;
    case TextColour:
        m_textColour = value.toColour();
        break;
    case TextBack:
        m_textBack = value.toColour();
        break;
    default:
        Unit::write(property, value);
    }
}

void DrawPanelUnit::writeFontMember(int property, FontMember member, const Value& value)
{
    if (property != Font) {
        Unit::writeFontMember(property, member, value);
        return;
    }
    switch (member) {
    case FontAngle:
        m_logFont.escapement = value.toInt();
        m_logFont.orientation = value.toInt();
        break;
    case FontBold:
        // True gives bold (700); false gives 0, the font system's default weight.
        m_logFont.weight = value.toBool() ? 700 : 0;
        break;
    case FontItalic:
        m_logFont.italic = value.toBool() ? 1 : 0;
        break;
    case FontStrikeOut:
        m_logFont.strikeOut = value.toBool() ? 1 : 0;
        break;
    case FontUnderline:
        m_logFont.underline = value.toBool() ? 1 : 0;
        break;
    case FontSize: {
        const int size = value.toInt();
        // A negative size gives height 0, the font system's default height.
        m_logFont.height = size < 0 ? 0 : -mulDiv(size, screenDpiY(), 72);
        break;
    }
    case FontFace: {
        const Text face = value.text().value_or(Text());
        // A text never takes more bytes in code page 936 than in UTF-8, so a short face needs no count.
        const bool tooLong = face.size() >= 32 && cp936ByteCount(face) >= 32;
        m_logFont.face = face.empty() || tooLong ? Text("宋体") : face;
        break;
    }
    }
    // The drawing font is made from the changed description when it is next used; a render
    // writes several members in a row.
    m_fontStale = true;
}

namespace {

// The members that a drawing font is made from.
bool sameFont(const LogFont& a, const LogFont& b)
{
    return a.height == b.height && a.weight == b.weight && a.italic == b.italic && a.underline == b.underline
           && a.strikeOut == b.strikeOut && a.face == b.face;
}

} // namespace

const QFont& DrawPanelUnit::currentFont() const
{
    if (!m_fontStale)
        return m_font->font;
    m_fontStale = false;
    if (m_font && sameFont(m_logFont, m_font->from))
        return m_font->font;
    m_shaped.reset();
    if (m_previousFont && sameFont(m_logFont, m_previousFont->from)) {
        std::swap(m_font, m_previousFont);
        return m_font->font;
    }
    m_previousFont = std::move(m_font);
    const QFont font = makeFont(m_logFont);
    const QFontMetrics metrics(font, &m_surface);
    m_font = MadeFont { m_logFont, font, metrics.ascent(), metrics.descent() };
    return m_font->font;
}

namespace {

// A line layout measures and draws a text as the font metrics and the painter do, but for a soft
// hyphen (shown at the end of a line, counted in a line of mixed directions), U+009C (where the
// metrics stop measuring) and the line separator (where a layout begins a new line); and an
// underline or a strike-out is drawn along a line's items rather than along each item alone.
bool layoutMatchesPainter(const QFont& font, const QString& text)
{
    return !font.underline() && !font.strikeOut() && !text.contains(QChar::SoftHyphen) && !text.contains(QChar(0x9C))
           && !text.contains(QChar::LineSeparator);
}

} // namespace

// The text laid out as one line, kept until the font, the surface or the text changes; null for a
// text that is measured the plain way. A text written without being measured first is drawn the
// plain way, which shapes it once too.
const QTextLayout* DrawPanelUnit::shapedLine(const QString& text, bool layOut) const
{
    const QFont& font = currentFont();
    if (m_shaped && m_shaped->text() == text)
        return &*m_shaped;
    if (!layOut || text.isEmpty() || !layoutMatchesPainter(font, text))
        return nullptr;
    m_shaped.emplace(text, font, &m_surface);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    // A painter on an image takes the direction of a text from the text itself.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    m_shaped->setTextOption(option);
    // The glyphs are kept after the layout, for the drawing.
    m_shaped->setCacheEnabled(true);
    m_shaped->beginLayout();
    m_shaped->createLine().setLineWidth(std::numeric_limits<qreal>::max());
    m_shaped->endLayout();
    return &*m_shaped;
}

void DrawPanelUnit::clear(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    const QSize area = drawingArea().size();
    const int l = left.value_or(0);
    const int t = top.value_or(0);
    const int r = width ? l + *width : area.width();
    const int b = height ? t + *height : area.height();
    // The right and bottom edges are exclusive; a rectangle whose right or bottom edge does not
    // lie past its left or top edge fills nothing, it is not turned round.
    if (r > l && b > t) {
        paintSurface([&](QImage& s) {
            const QRect area = QRect(l, t, r - l, b - t);
            if (area.contains(s.rect()))
                s.fill(fillColour());
            else
                QPainter(&s).fillRect(area, fillColour());
        });
    }
    m_textPosition = QPoint(l, t);
}

int DrawPanelUnit::textWidth(const QString& text) const
{
    if (const QTextLayout* shaped = shapedLine(text, true)) {
        // The advance is a whole number of 64ths of a pixel, rounded as the font metrics round it:
        // halves upward.
        const auto advance = std::lround(shaped->lineAt(0).horizontalAdvance() * 64);
        return int((advance + 32) >> 6);
    }
    return QFontMetrics(currentFont(), &m_surface).horizontalAdvance(text);
}

int DrawPanelUnit::textHeight() const
{
    // The extent's height is the font's ascent plus descent, whatever the text: measuring it
    // needs no shaping.
    currentFont();
    return m_font->ascent + m_font->descent;
}

QSize DrawPanelUnit::textExtent(const QString& text) const { return QSize(textWidth(text), textHeight()); }

namespace {

// Splits at CR and at LF; an LF that directly follows the character ending a line belongs to
// that line end, so CR LF and LF LF each end one line, while CR CR ends two.
std::vector<QString> splitLines(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return {text};
    std::vector<QString> lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.push_back(current);
            current.clear();
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

} // namespace

void DrawPanelUnit::writeAt(Arg<int> x, Arg<int> y, const std::vector<QString>& values)
{
    QPoint point(x.value_or(m_textPosition.x()), y.value_or(m_textPosition.y()));
    paintSurface([&](QImage& s) {
        QPainter p(&s);
        p.setFont(currentFont());
        p.setPen(toQColor(m_textColour, Qt::black));
        const int lineHeight = textHeight();
        // The last line of a value moves the point right by its width, where the next value
        // goes on; it is measured only when a value follows, since the text position stays.
        const QString* lastLine = nullptr;
        std::vector<QString> lines;
        for (const QString& value : values) {
            if (value.isEmpty())
                continue;
            if (lastLine)
                point.rx() += textWidth(*lastLine);
            lines = splitLines(value);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const QString& line = lines[i];
                if (!line.isEmpty()) {
                    if (m_textBack != DefaultColour)
                        p.fillRect(QRect(point, QSize(textWidth(line), lineHeight)), toQColor(m_textBack));
                    if (const QTextLayout* shaped = shapedLine(line, false)) {
                        // The line's ascent is that of every font it uses; the baseline stays the
                        // panel font's.
                        const QTextLine laidOut = shaped->lineAt(0);
                        laidOut.draw(&p, QPointF(point.x(), point.y() + m_font->ascent - laidOut.ascent()));
                    } else {
                        p.drawText(point.x(), point.y() + m_font->ascent, line);
                    }
                }
                // An empty line moves down by the height of "W": the same font height.
                if (i + 1 < lines.size())
                    point.ry() += lineHeight + 2;
            }
            lastLine = &lines.back();
        }
    });
}

} // namespace rt
