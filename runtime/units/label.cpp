#include "runtime/units/label.h"

#include "runtime/drawing/captions.h"
#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"
#include "runtime/templates/template_reader.h"

#include <QPainter>

namespace rt {

const CaptionUnit::Numbers& CaptionUnit::numbers() const
{
    static const Numbers label{8, 9, 15, 16, 24, 25, 26, 10, 17};
    static const Numbers trans{8, 9, 10, 11, 12, 13, 14, -1, -1};
    return transparent() ? trans : label;
}

CaptionUnit::CaptionUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    m_settings = t.settings;
    setFont(makeFont(storedOrDefault(t.font(numbers().font))));
}

Value CaptionUnit::read(int property)
{
    if (kindHasSetting(tmpl().kind, property) && property != numbers().font) {
        auto it = m_settings.find(property);
        return it == m_settings.end() ? Value() : it->second;
    }
    return Unit::read(property);
}

void CaptionUnit::write(int property, const Value& value)
{
    if (kindHasSetting(tmpl().kind, property) && property != numbers().font) {
        m_settings[property] = value;
        // Qt repaints whatever lies beneath a widget without a background before it draws again.
        update();
        return;
    }
    Unit::write(property, value);
}

void CaptionUnit::paintEvent(QPaintEvent*)
{
    const Numbers& n = numbers();
    auto setting = [&](int number, Value fallback) {
        auto it = m_settings.find(number);
        return it == m_settings.end() ? fallback : it->second;
    };
    QPainter painter(this);
    QRect area = rect();
    if (!transparent()) {
        painter.fillRect(area, toQColor(setting(n.backColour, DefaultColour).toColour()));
        const int border = setting(n.border, 0).toInt();
        paintBorder(painter, area, border);
        area.adjust(borderWidth(border), borderWidth(border), -borderWidth(border), -borderWidth(border));
    }
    CaptionStyle style;
    style.font = font();
    style.colour = toQColor(setting(n.textColour, 0u).toColour(), Qt::black);
    style.effect = setting(n.effect, 0).toInt();
    style.horizontal = setting(n.horizontal, 0).toInt();
    style.vertical = setting(n.vertical, 1).toInt();
    style.wordWrap = setting(n.wordWrap, transparent()).toBool();
    paintCaption(painter, area, toQt(setting(n.caption, Value("")).text().value_or(Text())), style);
}

} // namespace rt
