#pragma once
// The widget side of a unit kind: a Qt widget that is also the unit, made from its template record.

#include "runtime/units/unit.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace rt {

/// A unit whose widget is a QtWidget of its own. Creation leaves every unit hidden, at its place,
/// disabled when its template says so, and in the Tab sequence when it is a tab stop; the loader
/// shows the visible ones. untabbed is the focus policy of a unit that is no tab stop.
template <typename QtWidget> class UnitWidget : public QtWidget, public Unit {
public:
    UnitWidget(const UnitTemplate& tmpl, WindowId window, QWidget* parent, Qt::FocusPolicy untabbed)
        : QtWidget(parent)
        , Unit(tmpl, window)
    {
        this->hide();
        this->setGeometry(tmpl.left, tmpl.top, std::max(0, tmpl.width), std::max(0, tmpl.height));
        this->setFocusPolicy(tmpl.tabStop ? Qt::StrongFocus : untabbed);
        if (tmpl.disabled)
            this->setEnabled(false);
    }

    QWidget* widget() override { return this; }
};

/// Gives a unit's widget the text and background colours of its settings.
inline void setUnitColours(
    QWidget& w, QPalette::ColorRole textRole, Colour text, QPalette::ColorRole backRole, Colour back)
{
    QPalette pal = w.palette();
    pal.setColor(textRole, toQColor(text, Qt::black));
    pal.setColor(backRole, toQColor(back));
    w.setPalette(pal);
}

} // namespace rt
