/*
 * Draws the caption units from a map of settings held by each unit. The constructor fills the map
 * from the template, write replaces entries in it, and both read and paintEvent look values up
 * there, so a written value shows at the next paint. The font is the exception: the constructor
 * sets it on the widget, and painting takes it from there.
 */
#include "runtime/units/label.h"

#include "runtime/drawing/captions.h"
#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

#include <QPainter>

namespace rt {

const CaptionUnit::Settings& CaptionUnit::settings() const
{
    namespace l = schema::Label;
    namespace t = schema::TransLabel;
    static const Settings label { l::caption, l::effect, l::font, l::textColour, l::horizontalAlignment, l::wordWrap,
        l::verticalAlignment, &l::border, &l::backgroundColour };
    // The two null entries may be dereferenced only when transparent() is false, as paintEvent
    // takes care to do.
    static const Settings trans { t::caption, t::effect, t::font, t::textColour, t::horizontalAlignment, t::wordWrap,
        t::verticalAlignment, nullptr, nullptr };
    return transparent() ? trans : label;
}

Value CaptionUnit::setting(const SettingEntry& entry) const
{
    return settingIn(m_settings, entry);
}

bool CaptionUnit::keeps(int property) const
{
    // Leaving the font out sends a read or write of it on to Unit instead of the map, which
    // painting would not consult for it.
    return kindHasSetting(tmpl().kind, property) && property != settings().font.number;
}

CaptionUnit::CaptionUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::NoFocus)
{
    m_settings = t.settings;
    setFont(makeFont(storedOrDefault(t.font(settings().font))));
}

Value CaptionUnit::read(int property)
{
    if (keeps(property))
        return setting(*findSetting(tmpl().kind, property));
    return Unit::read(property);
}

void CaptionUnit::write(int property, const Value& value)
{
    if (keeps(property)) {
        m_settings[property] = value;
        // Qt repaints whatever lies beneath a widget without a background before it draws again.
        update();
        return;
    }
    Unit::write(property, value);
}

void CaptionUnit::paintEvent(QPaintEvent*)
{
    const Settings& n = settings();
    QPainter painter(this);
    QRect area = rect();
    if (!transparent()) {
        painter.fillRect(area, toQColor(setting(*n.backColour).toColour()));
        const int border = setting(*n.border).toInt();
        paintBorder(painter, area, border);
        // The caption gets only what the border leaves: a border 2 wide turns an area of 100 by 20
        // into 96 by 16.
        area.adjust(borderWidth(border), borderWidth(border), -borderWidth(border), -borderWidth(border));
    }
    CaptionStyle style;
    style.font = font();
    // The default colour means black for text, but the button face for the background above.
    style.colour = toQColor(setting(n.textColour).toColour(), Qt::black);
    style.effect = setting(n.effect).toInt();
    style.horizontal = setting(n.horizontal).toInt();
    style.vertical = setting(n.vertical).toInt();
    style.wordWrap = setting(n.wordWrap).toBool();
    paintCaption(painter, area, toQt(setting(n.caption).text().value_or(Text())), style);
}

} // namespace rt
