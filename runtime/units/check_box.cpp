/*
 * Sets up a check box from its template and raises the unit's event when it is clicked. Tick and
 * caption have no copy here: read() and write() go straight to the Qt widget, and other properties
 * go on to Unit.
 */
#include "runtime/units/check_box.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

namespace rt {

namespace settings = schema::CheckBox;

CheckBoxUnit::CheckBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    setText(toQt(t.setting(settings::caption).text().value_or(Text())));
    setFont(makeFont(storedOrDefault(t.font(settings::font))));
    setChecked(t.setting(settings::checked).toBool());
    setUnitColours(*this, QPalette::WindowText, t.setting(settings::textColour).toColour(), QPalette::Window,
        t.setting(settings::backgroundColour).toColour());
    setAutoFillBackground(true);
    // Qt emits clicked for a user's click but not for setChecked(), so a tick set through write()
    // raises no event; the tick has already changed when the event is raised.
    connect(this, &QCheckBox::clicked, this, [this] { raiseEvent(schema::CheckBox::clicked); });
}

Value CheckBoxUnit::read(int property)
{
    if (property == settings::checked.number)
        return isChecked();
    if (property == settings::caption.number)
        return fromQt(text());
    return Unit::read(property);
}

void CheckBoxUnit::write(int property, const Value& value)
{
    if (property == settings::checked.number)
        setChecked(value.toBool());
    else if (property == settings::caption.number)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

} // namespace rt
