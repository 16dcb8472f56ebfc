#include "runtime/units/edit_box.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

#include <QFontMetrics>

#include <algorithm>
#include <limits>

namespace rt {

namespace settings = schema::EditBox;

EditBoxUnit::EditBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    setFont(makeFont(storedOrDefault(t.font(settings::font))));
    setText(toQt(t.setting(settings::content).text().value_or(Text())));
    setFrame(t.setting(settings::border).toInt() != 0);
    // A maximum length of 0 means no limit: whatever the user types is kept, however long.
    const int maxLength = t.setting(settings::maxLength).toInt();
    setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
    const int align = t.setting(settings::alignment).toInt();
    setAlignment((align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setUnitColours(*this, QPalette::Text, t.setting(settings::textColour).toColour(), QPalette::Base,
        t.setting(settings::backgroundColour).toColour());
    resize(width(), std::max(height(), minimumBoxHeight()));
}

int EditBoxUnit::minimumBoxHeight() const
{
    // At least the height of a CJK character in the box's font plus twice the edge height.
    constexpr int edgeHeight = 2;
    return QFontMetrics(font()).boundingRect(QStringLiteral("吴")).height() + 2 * edgeHeight;
}

Value EditBoxUnit::read(int property)
{
    if (property == settings::content.number) {
        // An empty box gives no text at all.
        if (text().isEmpty())
            return Value();
        return fromQt(text());
    }
    return Unit::read(property);
}

void EditBoxUnit::write(int property, const Value& value)
{
    if (property == settings::content.number) {
        setText(toQt(value.text().value_or(Text())));
        return;
    }
    Unit::write(property, value);
}

void EditBoxUnit::move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    if (height && *height != -1)
        height = std::max(*height, minimumBoxHeight());
    Unit::move(left, top, width, height);
}

} // namespace rt
