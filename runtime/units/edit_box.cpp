#include "runtime/units/edit_box.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"

#include <QFontMetrics>

#include <algorithm>
#include <limits>

namespace rt {

enum EditSetting { EditText = 8, EditBorder = 9, EditTextColour = 10, EditBackColour = 11, EditFont = 12,
                   EditMaxLength = 14, EditAlignment = 17 };

EditBoxUnit::EditBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : UnitWidget(t, window, parent, Qt::ClickFocus)
{
    setFont(makeFont(storedOrDefault(t.font(EditFont))));
    setText(toQt(t.setting(EditText).text().value_or(Text())));
    setFrame(t.setting(EditBorder, 1).toInt() != 0);
    // A maximum length of 0 means no limit: whatever the user types is kept, however long.
    const int maxLength = t.setting(EditMaxLength, 0).toInt();
    setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
    const int align = t.setting(EditAlignment, 0).toInt();
    setAlignment((align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setUnitColours(*this, QPalette::Text, t.setting(EditTextColour, 0u).toColour(), QPalette::Base,
                   t.setting(EditBackColour, 0xFFFFFFu).toColour());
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
    if (property == EditText) {
        // An empty box gives no text at all.
        if (text().isEmpty())
            return Value();
        return fromQt(text());
    }
    return Unit::read(property);
}

void EditBoxUnit::write(int property, const Value& value)
{
    if (property == EditText) {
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
