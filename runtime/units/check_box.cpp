#include "runtime/units/check_box.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

namespace rt {

enum CheckSetting { CheckCaption = 11, CheckTextColour = 15, CheckBackColour = 16, CheckFont = 17, CheckChecked = 18 };

CheckBoxUnit::CheckBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    setText(toQt(t.setting(CheckCaption).text().value_or(Text())));
    setFont(makeFont(storedOrDefault(t.font(CheckFont))));
    setChecked(t.setting(CheckChecked, false).toBool());
    setUnitColours(*this, QPalette::WindowText, t.setting(CheckTextColour, 0u).toColour(), QPalette::Window,
                   t.setting(CheckBackColour, DefaultColour).toColour());
    setAutoFillBackground(true);
    connect(this, &QCheckBox::clicked, this, [this] { raiseEvent(0); });
}

Value CheckBoxUnit::read(int property)
{
    if (property == CheckChecked)
        return isChecked();
    if (property == CheckCaption)
        return fromQt(text());
    return Unit::read(property);
}

void CheckBoxUnit::write(int property, const Value& value)
{
    if (property == CheckChecked)
        setChecked(value.toBool());
    else if (property == CheckCaption)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

} // namespace rt
