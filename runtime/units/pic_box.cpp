/*
 * Paints a plain rectangle from two values, border and background colour, which start from the
 * template and change through write. Other properties go to Unit.
 */
#include "runtime/units/pic_box.h"

#include "runtime/drawing/captions.h"

#include <QPainter>

namespace rt {

namespace settings = schema::PicBox;

PicBoxUnit::PicBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    m_border = t.setting(settings::border).toInt();
    m_back = t.setting(settings::backgroundColour).toColour();
}

Value PicBoxUnit::read(int property)
{
    if (property == settings::border.number)
        return m_border;
    if (property == settings::backgroundColour.number)
        return m_back;
    return Unit::read(property);
}

void PicBoxUnit::write(int property, const Value& value)
{
    if (property == settings::border.number)
        m_border = value.toInt();
    else if (property == settings::backgroundColour.number)
        m_back = value.toColour();
    else
        return Unit::write(property, value);
    // Reached only when one of the two painted values was set, since the last branch returns.
    update();
}

void PicBoxUnit::paintEvent(QPaintEvent*)
{
    // An empty picture box covers whatever lies below it with its background colour.
    QPainter painter(this);
    // The fill covers the whole widget, so it has to come before the border, which it would
    // otherwise paint over.
    painter.fillRect(rect(), toQColor(m_back));
    paintBorder(painter, rect(), m_border);
}

} // namespace rt
