#pragma once
// The drawing panel: a memory surface that every drawing operation paints, shown by the widget.

#include "runtime/units/unit.h"

#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QWidget>

#include <optional>

namespace rt {

class DrawPanelUnit : public QWidget, public Unit {
public:
    DrawPanelUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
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
    /// Paints onto the memory surface, then asks for the window to be repainted from it.
    template <typename Paint>
    void paintSurface(Paint&& paint)
    {
        paint(m_surface);
        update();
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
        int ascent = 0;
        int descent = 0;
    };
    const QFont& currentFont() const;
    const QTextLayout* shapedLine(const QString& text, bool layOut) const;
    mutable bool m_fontStale = true;
    // The font in use and the one before it: a render alternates between a caption's and a name's.
    mutable std::optional<MadeFont> m_font;
    mutable std::optional<MadeFont> m_previousFont;
    // The last line laid out in the drawing font: a text measured and then written is shaped once.
    mutable std::optional<QTextLayout> m_shaped;
    QImage m_surface;
    QPoint m_textPosition;
};

/// The drawing panel that a reference names; naming a unit of another kind is a misuse.
DrawPanelUnit& drawPanel(UnitRef ref);

} // namespace rt
