#pragma once
// The drawing panel: a memory surface that every drawing operation paints, shown by the widget;
// on a screen of finer pixels, shown through a display surface drawn at the screen's resolution.

#include "runtime/units/unit_widget.h"

#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class DrawPanelUnit : public UnitWidget<QWidget> {
public:
    DrawPanelUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;
    void writeFontMember(int property, FontMember member, const Value& value) override;

    /// Fills a rectangle with the background colour and moves the text position to its corner.
    void clear(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height);
    /// Writes texts, the first at (x, y) or the text position; see PanelWriteAt.
    void writeAt(Arg<int> x, Arg<int> y, const std::vector<QString>& values);
    /// The extent of a text taken as one line in the panel's font.
    QSize textExtent(const QString& text) const;
    int textWidth(const QString& text) const;
    int textHeight() const;

    /// The memory surface, at the size of the drawing area.
    const QImage& surface() const { return m_surface; }
    /// What the window shows on a screen of more device pixels than logical ones: the drawing of
    /// the memory surface made at the screen's resolution, as last painted. Null at a device pixel
    /// ratio of 1, where the window shows the memory surface itself.
    const QImage& displaySurface() const { return m_display; }
    /// Paints onto the memory surface within a rectangle, then asks for the window to be
    /// repainted from it; the window shows the rectangle's new pixels.
    template <typename Paint> void paintSurface(const QRect& changed, Paint&& paint)
    {
        paint(m_surface);
        surfaceChanged(changed);
    }
    /// Paints anywhere on the memory surface.
    template <typename Paint> void paintSurface(Paint&& paint)
    {
        paintSurface(m_surface.rect(), std::forward<Paint>(paint));
    }
    /// The drawing area within the widget, inside the border.
    QRect drawingArea() const;
    const LogFont& logFont() const { return m_logFont; }
    const QFont& drawingFont() const { return currentFont(); }
    QPoint textPosition() const { return m_textPosition; }
    /// The colour that fills the surface: the background, or the button face for the default colour.
    QColor fillColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resized() override;

private:
    void makeSurface(bool keepContents);
    void surfaceChanged(const QRect& changed);

    int m_border = 0;
    Colour m_back = DefaultColour;
    Colour m_textColour = 0;
    Colour m_textBack = DefaultColour;
    bool m_autoRedraw = true;
    int m_drawingUnit = 0;
    LogFont m_logFont;
    // A drawing font with the description it was made from and the ascent and descent that every
    // text written or measured needs.
    struct MadeFont {
        LogFont from;
        QFont font;
        QFont surface; // the font that draws it on the surfaces
        int ascent = 0;
        int descent = 0;
    };
    const QFont& currentFont() const;
    const std::shared_ptr<const QTextLayout>& shapedLine(const QString& text, bool layOut) const;
    mutable bool m_fontStale = true;
    // The font in use and the one before it: a render alternates between a caption's and a name's.
    mutable std::optional<MadeFont> m_font;
    mutable std::optional<MadeFont> m_previousFont;
    // The last line laid out in the drawing font: a text measured and then written is shaped once.
    mutable std::shared_ptr<const QTextLayout> m_shaped;
    QImage m_surface;
    QPoint m_textPosition;

    // The display surface. While the screen may have more device pixels than logical ones, the
    // panel keeps what it drew since its memory surface was last blank, each drawing as it was made
    // there, so that the display surface can be made at any device pixel ratio: when the window is
    // first painted, and whenever its ratio changes. Once the display surface exists, each drawing
    // is made on it too, as on the memory surface.
    struct Fill {
        QRect area;
        QColor colour;
    };
    struct TextLine {
        QFont font;
        QColor colour;
        QRect opaqueArea; // empty when the text is written transparently
        QColor opaqueColour;
        QPoint baseline; // where the plain way draws the line
        QPointF laidOutAt; // where the laid-out line is drawn
        QString text;
        std::shared_ptr<const QTextLayout> shaped;
    };
    struct Pixels {
        QPoint at;
        QImage pixels; // memory-surface pixels, shown enlarged
    };
    struct Resize {
        QSize size;
        QColor colour;
    };
    using Drawing = std::variant<Fill, TextLine, Pixels, Resize>;
    void beginDrawings(const QColor& blank);
    void addDrawing(Drawing drawing);
    void stopKeepingDrawings();
    void makeDisplay(qreal ratio);
    static void draw(QImage& display, const Drawing& drawing);

    // The blank surface that the kept drawings start from.
    QSize m_blankSize;
    QColor m_blankColour;
    std::vector<Drawing> m_drawings;
    // False while drawings are not kept: no screen has finer pixels, or a drawing was not kept (one
    // too many, or pixels copied onto a panel not shown). A display surface made meanwhile is made
    // from the memory surface's pixels, until the surface is next blank.
    bool m_drawingsKept = false;
    QImage m_display;
};

/// The drawing panel that a reference names; naming a unit of another kind is a misuse.
DrawPanelUnit& drawPanel(UnitRef ref);

} // namespace rt
