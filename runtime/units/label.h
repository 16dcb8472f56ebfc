#pragma once
// The caption units: Label paints its background and its border, TransLabel paints neither and
// lets whatever lies beneath it show. Both draw their caption the same way.

#include "runtime/units/unit_widget.h"

#include <QWidget>

#include <map>

namespace rt {

class CaptionUnit : public UnitWidget<QWidget> {
public:
    CaptionUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Numbers {
        int caption, effect, font, textColour, horizontal, wordWrap, vertical, border, backColour;
    };
    const Numbers& numbers() const;
    bool transparent() const { return tmpl().kind == UnitKind::TransLabel; }
    std::map<int, Value> m_settings;
};

} // namespace rt
