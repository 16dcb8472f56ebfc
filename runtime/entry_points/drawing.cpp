// The calls of platform/drawing.h, handed to the drawing panels they name.

#include "platform/drawing.h"

#include "runtime/drawing/panel_transfer.h"
#include "runtime/system/encoding.h"
#include "runtime/units/draw_panel.h"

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
    recent[last] = { text, rt::toQt(text) };
    return recent[last].qt;
}

} // namespace

void PanelClear(UnitRef panel, Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    rt::drawPanel(panel).clear(left, top, width, height);
}

void PanelWriteAt(UnitRef panel, Arg<int> x, Arg<int> y, std::initializer_list<Text> values)
{
    std::vector<QString> texts;
    for (const Text& v : values)
        texts.push_back(panelText(v));
    rt::drawPanel(panel).writeAt(x, y, texts);
}

int PanelTextWidth(UnitRef panel, const std::optional<Text>& value)
{
    if (!value)
        return 0;
    return rt::drawPanel(panel).textWidth(panelText(*value));
}

int PanelTextHeight(UnitRef panel, const std::optional<Text>& value)
{
    if (!value)
        return 0;
    return rt::drawPanel(panel).textHeight();
}

void PanelCopy(UnitRef source, Arg<int> sourceLeft, Arg<int> sourceTop, Arg<int> width, Arg<int> height,
    Arg<UnitRef> destination, Arg<int> destLeft, Arg<int> destTop, Arg<int> mode)
{
    rt::DrawPanelUnit& from = rt::drawPanel(source);
    rt::DrawPanelUnit& to = rt::drawPanel(destination.value_or(source));
    rt::copyPanel(from, sourceLeft, sourceTop, width, height, to, destLeft, destTop, mode);
}

std::optional<ByteSet> PanelGetPicture(UnitRef panel, Arg<int> width, Arg<int> height)
{
    return rt::panelPicture(rt::drawPanel(panel), width, height);
}
