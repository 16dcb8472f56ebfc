/*
 * Sets up a push button from its template and maps its type and caption to property numbers. The
 * caption is held by the Qt button alone, while the type is held in m_type, where
 * isDefaultButton() looks it up. Other properties go on to Unit.
 */
#include "runtime/units/button.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

namespace rt {

namespace settings = schema::Button;

ButtonUnit::ButtonUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    m_type = t.setting(settings::type).toInt();
    setText(toQt(t.setting(settings::caption).text().value_or(Text())));
    setFont(makeFont(storedOrDefault(t.font(settings::font))));
    // In a dialog Qt makes push buttons auto-default, and Enter would then click the focused one
    // whatever its type.
    setAutoDefault(false);
    // Clicked: by the mouse, by the space key, or by Enter on a default button (the window does that).
    connect(this, &QPushButton::clicked, this, [this] { raiseEvent(schema::Button::clicked); });
}

Value ButtonUnit::read(int property)
{
    if (property == settings::type.number)
        return m_type;
    if (property == settings::caption.number)
        return fromQt(text());
    return Unit::read(property);
}

void ButtonUnit::write(int property, const Value& value)
{
    if (property == settings::type.number)
        m_type = value.toInt();
    else if (property == settings::caption.number)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

} // namespace rt
