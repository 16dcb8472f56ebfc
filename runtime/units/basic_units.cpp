/*
 * Builds a window's simple units as Qt widgets and answers reads and writes of their numbered
 * properties. A constructor places the widget through prepare and takes its stored values from the
 * template; later, read and write handle the numbers the class knows and pass the rest on to Unit.
 * CaptionUnit and PicBoxUnit paint from their own members and ask for a repaint after a write,
 * while the edit box, button and check box leave their text to the Qt control. The setting numbers
 * written out here have to agree with the kinds' schema.
 */
#include "runtime/units/basic_units.h"

#include "runtime/drawing/fonts.h"
#include "runtime/system/encoding.h"
#include "runtime/templates/template_reader.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace rt {

namespace {

Text settingText(const UnitTemplate& t, int number) { return t.setting(number).text().value_or(Text()); }

// Works on a copy of the widget's palette, so roles that are not named keep their colours.
void setColours(QWidget& w, QPalette::ColorRole textRole, Colour text, QPalette::ColorRole backRole, Colour back)
{
    QPalette pal = w.palette();
    pal.setColor(textRole, toQColor(text, Qt::black));
    pal.setColor(backRole, toQColor(back));
    w.setPalette(pal);
}

// A negative stored size becomes 0: a width of -5 gives 0.
void placeWidget(QWidget& w, const UnitTemplate& t) { w.setGeometry(t.left, t.top, std::max(0, t.width), std::max(0, t.height)); }

// Creation leaves every unit hidden; the loader shows the visible ones.
void prepare(QWidget& w, const UnitTemplate& t, Qt::FocusPolicy untabbed)
{
    w.hide();
    placeWidget(w, t);
    // A tab stop takes focus by Tab and by click. Otherwise the caller decides: the edit box,
    // button and check box still accept a click, the remaining units take no focus.
    w.setFocusPolicy(t.tabStop ? Qt::StrongFocus : untabbed);
    if (t.disabled)
        w.setEnabled(false);
}

} // namespace

// EditBox ---------------------------------------------------------------------------------------

enum EditSetting { EditText = 8, EditBorder = 9, EditTextColour = 10, EditBackColour = 11, EditFont = 12,
                   EditMaxLength = 14, EditAlignment = 17 };

EditBoxUnit::EditBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent)
    : QLineEdit(parent), Unit(t, window)
{
    prepare(*this, t, Qt::ClickFocus);
    // The font has to be set before the resize at the end, because minimumBoxHeight measures it.
    setFont(makeFont(storedOrDefault(t.font(EditFont))));
    setText(toQt(settingText(t, EditText)));
    setFrame(t.setting(EditBorder, 1).toInt() != 0);
    // A maximum length of 0 means no limit: whatever the user types is kept, however long.
    const int maxLength = t.setting(EditMaxLength, 0).toInt();
    setMaxLength(maxLength > 0 ? maxLength : std::numeric_limits<int>::max());
    const int align = t.setting(EditAlignment, 0).toInt();
    // 1 centres the text, 2 puts it right and any other number puts it left.
    setAlignment((align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setColours(*this, QPalette::Text, t.setting(EditTextColour, 0u).toColour(), QPalette::Base,
               t.setting(EditBackColour, 0xFFFFFFu).toColour());
    // Raises a box that was stored too low and leaves a taller one alone; it needs the geometry
    // from prepare and the font set above.
    resize(width(), std::max(height(), minimumBoxHeight()));
}

int EditBoxUnit::minimumBoxHeight() const
{
    // At least the height of a CJK character in the box's font plus twice the edge height.
    constexpr int edgeHeight = 2;
    // A character 14 pixels high gives a minimum of 14 + 2 * 2 = 18.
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
    // A value that holds no text empties the box, and a read afterwards gives no value.
    if (property == EditText) {
        setText(toQt(value.text().value_or(Text())));
        return;
    }
    Unit::write(property, value);
}

void EditBoxUnit::move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height)
{
    // An absent height and -1 go on to Unit::move unchanged. Any other height is raised to the
    // minimum: with a minimum of 18, a height of 10 becomes 18 and 30 stays.
    if (height && *height != -1)
        height = std::max(*height, minimumBoxHeight());
    Unit::move(left, top, width, height);
}

// Label and TransLabel --------------------------------------------------------------------------

const CaptionUnit::Numbers& CaptionUnit::numbers() const
{
    // The entries are positional and follow the member order of Numbers. The transparent kind has
    // no number for the two members set to -1; paintEvent asks for border and background only when
    // the unit is not transparent.
    static const Numbers label{8, 9, 15, 16, 24, 25, 26, 10, 17};
    static const Numbers trans{8, 9, 10, 11, 12, 13, 14, -1, -1};
    return transparent() ? trans : label;
}

CaptionUnit::CaptionUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QWidget(parent), Unit(t, window)
{
    prepare(*this, t, Qt::NoFocus);
    // A copy, so that later writes change this unit and leave the template's stored settings as
    // they are.
    m_settings = t.settings;
    setFont(makeFont(storedOrDefault(t.font(numbers().font))));
}

Value CaptionUnit::read(int property)
{
    // The font is left to Unit because it is not kept in m_settings. A setting neither stored nor
    // written reads as no value, although paintEvent draws it with a fallback.
    if (kindHasSetting(tmpl().kind, property) && property != numbers().font) {
        auto it = m_settings.find(property);
        return it == m_settings.end() ? Value() : it->second;
    }
    return Unit::read(property);
}

void CaptionUnit::write(int property, const Value& value)
{
    if (kindHasSetting(tmpl().kind, property) && property != numbers().font) {
        // The value is kept whatever its type; conversion happens when paintEvent uses it.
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
    // Takes the current value, or the given fallback for a setting that was neither stored nor
    // written.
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
        // The caption is laid out inside the border: a border 2 wide shrinks an area of 100 by 20
        // to 96 by 16.
        area.adjust(borderWidth(border), borderWidth(border), -borderWidth(border), -borderWidth(border));
    }
    CaptionStyle style;
    style.font = font();
    style.colour = toQColor(setting(n.textColour, 0u).toColour(), Qt::black);
    style.effect = setting(n.effect, 0).toInt();
    style.horizontal = setting(n.horizontal, 0).toInt();
    style.vertical = setting(n.vertical, 1).toInt();
    // Without a value of its own, wrapping follows the kind: on for the transparent one, off for
    // the other.
    style.wordWrap = setting(n.wordWrap, transparent()).toBool();
    paintCaption(painter, area, toQt(setting(n.caption, Value("")).text().value_or(Text())), style);
}

// Button ----------------------------------------------------------------------------------------

enum ButtonSetting { ButtonType = 9, ButtonCaption = 10, ButtonFont = 13 };

ButtonUnit::ButtonUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QPushButton(parent), Unit(t, window)
{
    prepare(*this, t, Qt::ClickFocus);
    m_type = t.setting(ButtonType, 0).toInt();
    setText(toQt(settingText(t, ButtonCaption)));
    setFont(makeFont(storedOrDefault(t.font(ButtonFont))));
    // Inside a dialog, Qt would otherwise let a focused push button act as the default button and
    // take Enter.
    setAutoDefault(false);
    // Clicked: by the mouse, by the space key, or by Enter on a default button (the window does that).
    connect(this, &QPushButton::clicked, this, [this] { raiseEvent(0); });
}

Value ButtonUnit::read(int property)
{
    if (property == ButtonType)
        return m_type;
    if (property == ButtonCaption)
        return fromQt(text());
    return Unit::read(property);
}

void ButtonUnit::write(int property, const Value& value)
{
    // A write of the type changes the member alone; no call to the Qt button goes with it.
    if (property == ButtonType)
        m_type = value.toInt();
    else if (property == ButtonCaption)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

// CheckBox --------------------------------------------------------------------------------------

enum CheckSetting { CheckCaption = 11, CheckTextColour = 15, CheckBackColour = 16, CheckFont = 17, CheckChecked = 18 };

CheckBoxUnit::CheckBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QCheckBox(parent), Unit(t, window)
{
    prepare(*this, t, Qt::ClickFocus);
    setText(toQt(settingText(t, CheckCaption)));
    setFont(makeFont(storedOrDefault(t.font(CheckFont))));
    setChecked(t.setting(CheckChecked, false).toBool());
    setColours(*this, QPalette::WindowText, t.setting(CheckTextColour, 0u).toColour(), QPalette::Window,
               t.setting(CheckBackColour, DefaultColour).toColour());
    // Without this, Qt would not fill the check box with its Window colour, and the parent would
    // show through.
    setAutoFillBackground(true);
    // Qt emits clicked for a click but not for setChecked, so neither the stored state nor a write
    // of CheckChecked raises event 0.
    connect(this, &QCheckBox::clicked, this, [this] { raiseEvent(0); });
}

Value CheckBoxUnit::read(int property)
{
    if (property == CheckChecked)
        return isChecked();
    if (property == CheckCaption)
        return fromQt(text());
    return Unit::read(property);
}

void CheckBoxUnit::write(int property, const Value& value)
{
    if (property == CheckChecked)
        setChecked(value.toBool());
    else if (property == CheckCaption)
        setText(toQt(value.text().value_or(Text())));
    else
        Unit::write(property, value);
}

// PicBox ----------------------------------------------------------------------------------------

enum PicSetting { PicBorder = 8, PicBackColour = 9 };

PicBoxUnit::PicBoxUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QWidget(parent), Unit(t, window)
{
    prepare(*this, t, Qt::NoFocus);
    m_border = t.setting(PicBorder, 0).toInt();
    m_back = t.setting(PicBackColour, DefaultColour).toColour();
}

Value PicBoxUnit::read(int property)
{
    if (property == PicBorder)
        return m_border;
    if (property == PicBackColour)
        return m_back;
    return Unit::read(property);
}

void PicBoxUnit::write(int property, const Value& value)
{
    // The two properties painted here fall through to the repaint at the end; the last branch
    // returns before it, since Unit::write handles a property that paintEvent does not use.
    if (property == PicBorder)
        m_border = value.toInt();
    else if (property == PicBackColour)
        m_back = value.toColour();
    else
        return Unit::write(property, value);
    update();
}

void PicBoxUnit::paintEvent(QPaintEvent*)
{
    // An empty picture box covers whatever lies below it with its background colour.
    QPainter painter(this);
    // The fill comes first because it covers the whole area, and the border is then drawn over it.
    painter.fillRect(rect(), toQColor(m_back));
    paintBorder(painter, rect(), m_border);
}

// CommonDlg -------------------------------------------------------------------------------------

CommonDlgUnit::CommonDlgUnit(const UnitTemplate& t, WindowId window, QWidget* parent) : QWidget(parent), Unit(t, window)
{
    prepare(*this, t, Qt::NoFocus);
    m_settings = t.settings;
}

// Gives an empty value, not the schema's default, for a setting that was neither stored nor
// written, so callers have to allow for that.
Value CommonDlgUnit::setting(int number) const
{
    auto it = m_settings.find(number);
    return it == m_settings.end() ? Value() : it->second;
}

Value CommonDlgUnit::read(int property)
{
    if (kindHasSetting(UnitKind::CommonDlg, property))
        return setting(property);
    return Unit::read(property);
}

void CommonDlgUnit::write(int property, const Value& value)
{
    // The kind's own settings are taken first and kept unconverted. No repaint follows, as the
    // unit draws nothing.
    if (kindHasSetting(UnitKind::CommonDlg, property)) {
        m_settings[property] = value;
        return;
    }
    // prepare has hidden the widget, and dropping this write keeps a property change from showing
    // it.
    if (property == PropVisible)
        return; // never visible
    Unit::write(property, value);
}

} // namespace rt
