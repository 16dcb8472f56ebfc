#include "runtime/units/pic_box.h"

#include "runtime/drawing/captions.h"

#include <QPainter>

namespace rt {

enum PicSetting { PicBorder = 8, PicBackColour = 9 };

PicBoxUnit::PicBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    m_border = t.setting(PicBorder, 0).toInt();
    m_back = t.setting(PicBackColour, DefaultColour).toColour();
}

Value PicBoxUnit::read(int property)
{
    if (property == PicBorder)
        return m_border;
    if (property == PicBackColour)
        return m_back;
    return Unit::read(property);
}

void PicBoxUnit::write(int property, const Value& value)
{
    if (property == PicBorder)
        m_border = value.toInt();
    else if (property == PicBackColour)
        m_back = value.toColour();
    else
        return Unit::write(property, value);
    update();
}

void PicBoxUnit::paintEvent(QPaintEvent*)
{
    // An empty picture box covers whatever lies below it with its background colour.
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(m_back));
    paintBorder(painter, rect(), m_border);
}

} // namespace rt
