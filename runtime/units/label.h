#pragma once
// The caption units: Label paints its background and its border, TransLabel paints neither and
// lets whatever lies beneath it show. Both draw their caption the same way.

#include "runtime/units/unit_widget.h"

#include <QWidget>

#include <map>

namespace rt {

class CaptionUnit : public UnitWidget<QWidget> {
public:
    CaptionUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    Value read(int property) override;
    void write(int property, const Value& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The kind's settings that the caption is drawn from; a TransLabel has no border and no
    // background colour.
    struct Settings {
        const SettingEntry &caption, &effect, &font, &textColour, &horizontal, &wordWrap, &vertical;
        const SettingEntry *border, *backColour;
    };
    const Settings& settings() const;
    // The value of a setting as last written, else as the template stores it, else its default.
    Value setting(const SettingEntry& entry) const;
    // A setting of the kind kept here, by number: every one but the font, which the widget keeps.
    bool keeps(int property) const;
    bool transparent() const { return tmpl().kind == UnitKind::TransLabel; }
    std::map<int, Value> m_settings;
};

} // namespace rt
