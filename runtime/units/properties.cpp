// The program's property and drawing-panel calls, handed to the unit they name.

#include "platform/drawing.h"
#include "platform/units.h"
#include "runtime/core/runtime.h"
#include "runtime/system/encoding.h"
#include "runtime/units/draw_panel.h"

namespace rt {

DrawPanelUnit& drawPanel(UnitRef ref)
{
    Unit& unit = Runtime::instance().unit(ref);
    auto* p = dynamic_cast<DrawPanelUnit*>(&unit);
    Q_ASSERT_X(p, "panel", "the unit is not a drawing panel");
    return *p;
}

namespace {

// The texts last handed to drawing panels, converted: a render writes a caption and a name on
// every panel, measuring the name first, and the name is the same on several panels.
const QString& panelText(const Text& text)
{
    struct Converted {
        Text text;
        QString qt;
    };
    static Converted recent[2];
    static int last = 0;
    for (int i : { last, 1 - last })
        if (recent[i].text == text) {
            last = i;
            return recent[i].qt;
        }
    last = 1 - last;
    recent[last] = { text, toQt(text) };
    return recent[last].qt;
}

} // namespace

} // namespace rt

Value ReadUnitProperty(UnitRef unit, int property) { return rt::Runtime::instance().unit(unit).read(property); }

void WriteUnitProperty(UnitRef unit, int property, const Value& value)
{
    rt::Runtime::instance().unit(unit).write(property, value);
}

void WriteUnitProperty(UnitRef unit, int property, FontMember member, const Value& value)
{
    rt::Runtime::instance().unit(unit).writeFontMember(property, member, value);
}

void UnitMove(UnitRef unit, Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    rt::Runtime::instance().unit(unit).move(left, top, width, height);
}

void PanelClear(UnitRef panel, Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    rt::drawPanel(panel).clear(left, top, width, height);
}

void PanelWriteAt(UnitRef panel, Arg<int> x, Arg<int> y, std::initializer_list<Text> values)
{
    std::vector<QString> texts;
    for (const Text& v : values)
        texts.push_back(rt::panelText(v));
    rt::drawPanel(panel).writeAt(x, y, texts);
}

int PanelTextWidth(UnitRef panel, const std::optional<Text>& value)
{
    if (!value)
        return 0;
    return rt::drawPanel(panel).textWidth(rt::panelText(*value));
}

int PanelTextHeight(UnitRef panel, const std::optional<Text>& value)
{
    if (!value)
        return 0;
    return rt::drawPanel(panel).textHeight();
}
