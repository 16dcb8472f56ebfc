/*
 * Handles the properties that the unit kinds share, most of them by way of the unit's widget.
 * Kinds override read and write for their own numbers and pass the rest here, where an unknown
 * number ends in a misuse report. Position and size writes all go through move, which changes the
 * geometry and then calls resized.
 */
#include "runtime/units/unit.h"

#include "runtime/core/runtime.h"
#include "runtime/errors/fatal.h"
#include "runtime/system/encoding.h"

#include <QWidget>

namespace rt {

QColor toQColor(Colour colour, const QColor& fallback)
{
    // This has to be tested first: the low 24 bits of the default colour are zero and would come
    // out as black.
    if (colour == DefaultColour)
        return fallback;
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

Value Unit::read(int property)
{
    QWidget* w = widget();
    switch (property) {
    case PropLeft:
        return w->x();
    case PropTop:
        return w->y();
    case PropWidth:
        return w->width();
    case PropHeight:
        return w->height();
    case PropTag:
        return m_tag;
    case PropVisible:
        // This is the widget's own flag, so a unit that is shown reads as visible even while its
        // window is hidden.
        return !w->isHidden();
    case PropDisabled:
        // The stored setting is returned because Qt also counts a widget as disabled when its
        // window is.
        return m_disabled;
    case PropMousePointer:
        return m_mousePointer;
    default:
        reportMisuse(messages::PropertyNotReadable, m_ref.unit, property);
    }
}

void Unit::write(int property, const Value& value)
{
    QWidget* w = widget();
    switch (property) {
    case PropLeft:
        // The call is virtual, so a kind's own limits, such as the edit box's least height, hold
        // for property writes too.
        move(value.toInt(), Omitted, Omitted, Omitted);
        break;
    case PropTop:
        move(Omitted, value.toInt(), Omitted, Omitted);
        break;
    case PropWidth:
        move(Omitted, Omitted, value.toInt(), Omitted);
        break;
    case PropHeight:
        move(Omitted, Omitted, Omitted, value.toInt());
        break;
    case PropTag:
        m_tag = value.text().value_or(Text());
        break;
    case PropVisible:
        w->setVisible(value.toBool());
        break;
    case PropDisabled:
        m_disabled = value.toBool();
        w->setEnabled(!m_disabled);
        break;
    case PropMousePointer:
        m_mousePointer = value.toInt();
        break;
    default:
        reportMisuse(messages::PropertyNotWritable, m_ref.unit, property);
    }
}

void Unit::writeFontMember(int property, FontMember, const Value&)
{
    // Only a kind whose font the program changes member by member takes this call.
    reportMisuse(messages::NoFontProperty, m_ref.unit, property);
}

void Unit::move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    QWidget* w = widget();
    const QRect current = w->geometry();
    QRect next = current;
    if (left)
        next.moveLeft(*left);
    if (top)
        next.moveTop(*top);
    // For a size, -1 means keep the current one; for left and top it is an ordinary coordinate.
    if (width && *width != -1)
        next.setWidth(*width);
    if (height && *height != -1)
        next.setHeight(*height);
    if (next == current)
        return;
    w->setGeometry(next);
    // This follows setGeometry so that an override finds the new size; a move that keeps the size
    // does not call it.
    if (next.size() != current.size())
        resized();
}

void Unit::raiseEvent(const EventEntry& event)
{
    Runtime::instance().raiseEvent(m_ref.window, m_ref.unit, event.number);
}

} // namespace rt
