#pragma once
// The common dialog: a unit that never shows a widget of its own; it keeps its settings, which are
// read and written by number, and the file dialogs take theirs from it (runtime/system/file_dialog.h).

#include "runtime/units/unit_widget.h"

#include <QWidget>

#include <map>

namespace rt {

class CommonDlgUnit : public UnitWidget<QWidget> {
public:
    CommonDlgUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;
    /// The value of a setting as last written, else as the template stores it, else its default.
    Value setting(const SettingEntry& entry) const;

private:
    std::map<int, Value> m_settings;
};

/// The common dialog that a reference names; naming a unit of another kind is a misuse.
CommonDlgUnit& commonDialog(UnitRef ref);

} // namespace rt
