#include "runtime/units/button.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

namespace rt {

enum ButtonSetting { ButtonType = 9, ButtonCaption = 10, ButtonFont = 13 };

ButtonUnit::ButtonUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    m_type = t.setting(ButtonType, 0).toInt();
    setText(toQt(t.setting(ButtonCaption).text().value_or(Text())));
    setFont(makeFont(storedOrDefault(t.font(ButtonFont))));
    setAutoDefault(false);
    // Clicked: by the mouse, by the space key, or by Enter on a default button (the window does that).
    connect(this, &QPushButton::clicked, this, [this] { raiseEvent(0); });
}

Value ButtonUnit::read(int property)
{
    if (property == ButtonType)
        return m_type;
    if (property == ButtonCaption)
        return fromQt(text());
    return Unit::read(property);
}

void ButtonUnit::write(int property, const Value& value)
{
    if (property == ButtonType)
        m_type = value.toInt();
    else if (property == ButtonCaption)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

} // namespace rt
