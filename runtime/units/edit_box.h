/*
 * A Qt line edit that is its own unit: the content property is the widget's text, and move raises
 * a requested height to minimumBoxHeight.
 */
#pragma once
// The edit box: a single-line text box.

#include "runtime/units/unit_widget.h"

#include <QLineEdit>

namespace rt {

class EditBoxUnit : public UnitWidget<QLineEdit> {
public:
    EditBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;
    void move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height) override;

private:
    int minimumBoxHeight() const;
};

} // namespace rt
