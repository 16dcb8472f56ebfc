#include "runtime/units/draw_panel.h"

#include "runtime/core/runtime.h"
#include "runtime/drawing/captions.h"
#include "runtime/drawing/fonts.h"
#include "runtime/errors/fatal.h"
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

namespace settings = schema::DrawPanel;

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

// Drawings kept for the display surface past this many since the last blank surface are not kept:
// the display surface is then made from the memory surface's pixels when its ratio changes.
constexpr std::size_t MaxKeptDrawings = 256;

// A blank display surface for a drawing area of the given logical size.
QImage blankDisplay(const QSize& size, qreal ratio, const QColor& colour)
{
    QImage display(
        QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))), QImage::Format_RGB32);
    display.setDevicePixelRatio(ratio);
    display.fill(colour);
    return display;
}

// Whether a window may be painted at more device pixels than logical ones: Qt's own scaling is
// on, or a screen has finer pixels of its own.
bool finerScreens()
{
    return surfaceFontsApart() || qGuiApp->devicePixelRatio() > 1;
}

template <typename... Kinds> struct Overloaded : Kinds... {
    using Kinds::operator()...;
};
template <typename... Kinds> Overloaded(Kinds...) -> Overloaded<Kinds...>;

} // namespace

DrawPanelUnit& drawPanel(UnitRef ref)
{
    auto* panel = dynamic_cast<DrawPanelUnit*>(&Runtime::instance().unit(ref));
    if (!panel)
        reportMisuse(messages::NotADrawPanel, ref.unit);
    return *panel;
}

DrawPanelUnit::DrawPanelUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    // The widget is repainted from the memory surface, never erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_border = t.setting(settings::border).toInt();
    m_back = t.setting(settings::backgroundColour).toColour();
    m_autoRedraw = t.setting(settings::autoRedraw).toBool();
    m_drawingUnit = t.setting(settings::drawingUnit).toInt();
    m_textColour = t.setting(settings::textColour).toColour();
    m_textBack = t.setting(settings::textBackground).toColour();
    m_logFont = storedOrDefault(t.font(settings::font));
    makeSurface(false);
}

QRect DrawPanelUnit::drawingArea() const
{
    const int b = borderWidth(m_border);
    return rect().adjusted(b, b, -b, -b);
}

QColor DrawPanelUnit::fillColour() const
{
    return toQColor(m_back);
}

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
    // The display surface follows: blank anew, or at the new size with its old drawing kept.
    if (keepContents)
        addDrawing(Resize { m_surface.size(), fillColour() });
    else
        beginDrawings(fillColour());
}

void DrawPanelUnit::beginDrawings(const QColor& blank)
{
    m_drawings.clear();
    m_blankSize = m_surface.size();
    m_blankColour = blank;
    // Only a screen of more device pixels than logical ones needs a display surface.
    m_drawingsKept = finerScreens();
    if (!m_display.isNull())
        m_display = blankDisplay(m_blankSize, m_display.devicePixelRatio(), blank);
}

void DrawPanelUnit::addDrawing(Drawing drawing)
{
    if (!m_display.isNull())
        draw(m_display, drawing);
    if (!m_drawingsKept)
        return;
    if (m_drawings.size() >= MaxKeptDrawings) {
        stopKeepingDrawings();
        return;
    }
    m_drawings.push_back(std::move(drawing));
}

void DrawPanelUnit::stopKeepingDrawings()
{
    m_drawings.clear();
    m_drawingsKept = false;
}

void DrawPanelUnit::surfaceChanged(const QRect& changed)
{
    const QRect area = changed & m_surface.rect();
    // A panel that is not shown keeps no copy of its pixels: shown later, its display surface is
    // made from the memory surface.
    if (m_drawingsKept && !isVisible())
        stopKeepingDrawings();
    if (!area.isEmpty() && (m_drawingsKept || !m_display.isNull()))
        addDrawing(Pixels { area.topLeft(), m_surface.copy(area) });
    update();
}

void DrawPanelUnit::makeDisplay(qreal ratio)
{
    m_display = blankDisplay(
        m_drawingsKept ? m_blankSize : m_surface.size(), ratio, m_drawingsKept ? m_blankColour : fillColour());
    // A display surface too large to allocate stays null: the window shows the memory surface.
    if (m_display.isNull())
        return;
    if (!m_drawingsKept) {
        draw(m_display, Pixels { QPoint(0, 0), m_surface });
        return;
    }
    for (const Drawing& drawing : m_drawings) {
        draw(m_display, drawing);
        if (m_display.isNull())
            return;
    }
}

// Draws on a display surface in logical pixels, as the drawing was made on the memory surface;
// text in the same surface fonts, at the display's resolution.
void DrawPanelUnit::draw(QImage& display, const Drawing& drawing)
{
    const QRect whole(QPoint(0, 0), display.deviceIndependentSize().toSize());
    std::visit(Overloaded {
                   [&](const Fill& fill) {
                       if (fill.area.contains(whole))
                           display.fill(fill.colour);
                       else
                           QPainter(&display).fillRect(fill.area, fill.colour);
                   },
                   [&](const TextLine& line) {
                       const SurfaceFontScope fonts;
                       QPainter p(&display);
                       if (!line.opaqueArea.isEmpty())
                           p.fillRect(line.opaqueArea, line.opaqueColour);
                       p.setFont(line.font);
                       p.setPen(line.colour);
                       if (line.shaped)
                           line.shaped->lineAt(0).draw(&p, line.laidOutAt);
                       else
                           p.drawText(line.baseline, line.text);
                   },
                   [&](const Pixels& pixels) {
                       // Each memory-surface pixel becomes a block of device pixels.
                       QPainter(&display).drawImage(QRect(pixels.at, pixels.pixels.size()), pixels.pixels);
                   },
                   [&](const Resize& resize) {
                       QImage fresh = blankDisplay(resize.size, display.devicePixelRatio(), resize.colour);
                       if (!fresh.isNull())
                           QPainter(&fresh).drawImage(0, 0, display);
                       display = std::move(fresh);
                   },
               },
        drawing);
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
    // The ratio is known for certain only once the window is on a screen, and it changes when the
    // window goes to a screen of another ratio: the display surface is made for the ratio that
    // the window is painted at.
    const qreal ratio = devicePixelRatioF();
    if (ratio > 1 && !m_surface.isNull() && (m_display.isNull() || m_display.devicePixelRatio() != ratio))
        makeDisplay(ratio);
    else if (ratio <= 1)
        m_display = QImage();
    if (m_display.isNull()) {
        painter.drawImage(area.topLeft(), m_surface);
        return;
    }
    painter.setClipRect(area, Qt::IntersectClip);
    painter.drawImage(area.topLeft(), m_display);
}

Value DrawPanelUnit::read(int property)
{
    switch (property) {
    case settings::border.number:
        return m_border;
    case settings::backgroundColour.number:
        return m_back;
    case settings::autoRedraw.number:
        return m_autoRedraw;
    case settings::drawingUnit.number:
        return m_drawingUnit;
    case settings::textColour.number:
        return m_textColour;
    case settings::textBackground.number:
        return m_textBack;
    case settings::font.number:
        return fromQt(currentFont().family());
    default:
        return Unit::read(property);
    }
}

void DrawPanelUnit::write(int property, const Value& value)
{
    switch (property) {
    case settings::border.number:
        m_border = value.toInt();
        makeSurface(true);
        update();
        break;
    case settings::backgroundColour.number: {
        const Colour colour = value.toColour();
        if (colour == m_back)
            return;
        m_back = colour;
        // A new background colour drops whatever was drawn: the surface is made anew, blank.
        makeSurface(false);
        update();
        break;
    }
    case settings::autoRedraw.number:
        m_autoRedraw = value.toBool();
        break;
    case settings::drawingUnit.number:
        m_drawingUnit = value.toInt();
        break;
    case settings::textColour.number:
        m_textColour = value.toColour();
        break;
    case settings::textBackground.number:
        m_textBack = value.toColour();
        break;
    default:
        Unit::write(property, value);
    }
}

void DrawPanelUnit::writeFontMember(int property, FontMember member, const Value& value)
{
    if (property != settings::font.number) {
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
    const QFont surface = surfaceFont(font);
    const SurfaceFontScope fonts;
    const QFontMetrics metrics(surface, &m_surface);
    m_font = MadeFont { m_logFont, font, surface, metrics.ascent(), metrics.descent() };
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
const std::shared_ptr<const QTextLayout>& DrawPanelUnit::shapedLine(const QString& text, bool layOut) const
{
    static const std::shared_ptr<const QTextLayout> plain;
    const QFont& font = currentFont();
    if (m_shaped && m_shaped->text() == text)
        return m_shaped;
    if (!layOut || text.isEmpty() || !layoutMatchesPainter(font, text))
        return plain;
    const SurfaceFontScope fonts;
    auto layout = std::make_shared<QTextLayout>(text, m_font->surface, &m_surface);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    // A painter on an image takes the direction of a text from the text itself.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout->setTextOption(option);
    // The glyphs are kept after the layout, for the drawing.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine().setLineWidth(std::numeric_limits<qreal>::max());
    layout->endLayout();
    m_shaped = std::move(layout);
    return m_shaped;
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
        const QRect area = QRect(l, t, r - l, b - t);
        const QColor colour = fillColour();
        if (area.contains(m_surface.rect())) {
            m_surface.fill(colour);
            beginDrawings(colour);
        } else {
            QPainter(&m_surface).fillRect(area, colour);
            addDrawing(Fill { area, colour });
        }
        update();
    }
    m_textPosition = QPoint(l, t);
}

int DrawPanelUnit::textWidth(const QString& text) const
{
    if (const auto& shaped = shapedLine(text, true)) {
        // The advance is a whole number of 64ths of a pixel, rounded as the font metrics round it:
        // halves upward.
        const auto advance = std::lround(shaped->lineAt(0).horizontalAdvance() * 64);
        return int((advance + 32) >> 6);
    }
    currentFont();
    const SurfaceFontScope fonts;
    return QFontMetrics(m_font->surface, &m_surface).horizontalAdvance(text);
}

int DrawPanelUnit::textHeight() const
{
    // The extent's height is the font's ascent plus descent, whatever the text: measuring it
    // needs no shaping.
    currentFont();
    return m_font->ascent + m_font->descent;
}

QSize DrawPanelUnit::textExtent(const QString& text) const
{
    return QSize(textWidth(text), textHeight());
}

namespace {

// Splits at CR and at LF; an LF that directly follows the character ending a line belongs to
// that line end, so CR LF and LF LF each end one line, while CR CR ends two.
std::vector<QString> splitLines(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return { text };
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
    const int lineHeight = textHeight();
    const QFont font = m_font->surface;
    const QColor colour = toQColor(m_textColour, Qt::black);
    // The lines as the display surface is to show them, when it needs them.
    const bool shown = m_drawingsKept || !m_display.isNull();
    std::vector<TextLine> shownLines;
    {
        const SurfaceFontScope fonts;
        QPainter p(&m_surface);
        p.setFont(font);
        p.setPen(colour);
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
                    QRect opaqueArea;
                    if (m_textBack != DefaultColour) {
                        opaqueArea = QRect(point, QSize(textWidth(line), lineHeight));
                        p.fillRect(opaqueArea, toQColor(m_textBack));
                    }
                    const QPoint baseline(point.x(), point.y() + m_font->ascent);
                    QPointF laidOutAt;
                    const auto& shaped = shapedLine(line, false);
                    if (shaped) {
                        // The line's ascent is that of every font it uses; the baseline stays the
                        // panel font's.
                        const QTextLine laidOut = shaped->lineAt(0);
                        laidOutAt = QPointF(baseline.x(), baseline.y() - laidOut.ascent());
                        laidOut.draw(&p, laidOutAt);
                    } else {
                        p.drawText(baseline, line);
                    }
                    if (shown)
                        shownLines.push_back(TextLine {
                            font, colour, opaqueArea, toQColor(m_textBack), baseline, laidOutAt, line, shaped });
                }
                // An empty line moves down by the height of "W": the same font height.
                if (i + 1 < lines.size())
                    point.ry() += lineHeight + 2;
            }
            lastLine = &lines.back();
        }
    }
    for (TextLine& line : shownLines)
        addDrawing(std::move(line));
    update();
}

} // namespace rt
