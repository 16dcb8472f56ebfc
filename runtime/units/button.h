#pragma once
// The push button: clicked by the mouse, by the space key, or by Enter when it is a default button.

#include "runtime/units/unit_widget.h"

#include <QPushButton>

namespace rt {

class ButtonUnit : public UnitWidget<QPushButton> {
public:
    ButtonUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;
    /// A default button is clicked by Enter in its window.
    bool isDefaultButton() const { return m_type == 1; }

private:
    int m_type = 0;
};

} // namespace rt
