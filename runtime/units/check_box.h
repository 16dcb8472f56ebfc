#pragma once
// The check box: a click toggles its tick by itself.

#include "runtime/units/unit_widget.h"

#include <QCheckBox>

namespace rt {

class CheckBoxUnit : public UnitWidget<QCheckBox> {
public:
    CheckBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;
};

} // namespace rt
