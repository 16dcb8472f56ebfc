/*
 * Keeps a dialog's settings in a map that starts as the template's and is then changed by number;
 * commonDialog() finds the unit behind a reference.
 */
#include "runtime/units/common_dialog.h"

#include "runtime/core/runtime.h"
#include "runtime/errors/fatal.h"

namespace rt {

CommonDlgUnit::CommonDlgUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    // A copy, so later writes change this unit and leave the template as it was.
    m_settings = t.settings;
}

Value CommonDlgUnit::setting(const SettingEntry& entry) const
{
    return settingIn(m_settings, entry);
}

Value CommonDlgUnit::read(int property)
{
    if (const SettingEntry* entry = findSetting(UnitKind::CommonDlg, property))
        return setting(*entry);
    return Unit::read(property);
}

void CommonDlgUnit::write(int property, const Value& value)
{
    if (kindHasSetting(UnitKind::CommonDlg, property)) {
        m_settings[property] = value;
        return;
    }
    // Dropped here so that Unit::write() never gets to act on it.
    if (property == PropVisible)
        return; // never visible
    Unit::write(property, value);
}

CommonDlgUnit& commonDialog(UnitRef ref)
{
    // The pointer form of the cast gives null for a unit of another kind, where the reference form
    // would throw.
    auto* unit = dynamic_cast<CommonDlgUnit*>(&Runtime::instance().unit(ref));
    if (!unit)
        reportMisuse(messages::NotACommonDialog, ref.unit);
    return *unit;
}

} // namespace rt
