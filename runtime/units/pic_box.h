#pragma once
// The picture box: without a picture, a rectangle in its background colour inside its border.

#include "runtime/units/unit_widget.h"

#include <QWidget>

namespace rt {

class PicBoxUnit : public UnitWidget<QWidget> {
public:
    PicBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_border = 0;
    Colour m_back = DefaultColour;
};

} // namespace rt
