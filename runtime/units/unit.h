#pragma once
// The base of every unit kind: the template record and the properties common to all units.

#include "platform/types.h"
#include "runtime/templates/template_model.h"

#include <QColor>

class QWidget;

namespace rt {

/// The system's button-face colour, painted for the default colour 0xFF000000.
inline const QColor ButtonFace(240, 240, 240);

/// The colour of a stored Colour value (0x00BBGGRR); the default colour gives fallback.
QColor toQColor(Colour colour, const QColor& fallback = ButtonFace);

class Unit {
public:
    Unit(const UnitTemplate& tmpl, WindowId window)
        : m_tmpl(tmpl)
        , m_ref { window, tmpl.id }
    {
    }
    virtual ~Unit() = default;
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    /// The unit's widget; every unit has one, a never-visible unit a hidden one.
    virtual QWidget* widget() = 0;

    /// Reads a property by number; common numbers 0 to 7 are handled here. A number that the unit
    /// cannot read is a misuse, reported as a fatal error.
    virtual Value read(int property);
    /// Writes a whole property value; a number that the unit cannot write is a misuse.
    virtual void write(int property, const Value& value);
    /// Writes one member of a font property; a property that is no font of the unit is a misuse.
    virtual void writeFontMember(int property, FontMember member, const Value& value);
    /// Moves and resizes the unit within its parent; omitted or -1 sizes keep the current ones.
    virtual void move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height);

    const UnitTemplate& tmpl() const { return m_tmpl; }
    UnitRef ref() const { return m_ref; }
    bool tabStop() const { return m_tmpl.tabStop; }
    int tabOrder() const { return m_tmpl.tabOrder; }
    /// The unit's own disabled setting, whatever its window's state.
    bool disabledSetting() const { return m_disabled; }

protected:
    /// Raises one of the unit's events through the runtime's dispatcher.
    void raiseEvent(const EventEntry& event);
    /// The unit's geometry changed; kinds with a memory surface follow it.
    virtual void resized() { }

private:
    const UnitTemplate& m_tmpl;
    UnitRef m_ref;
    Text m_tag = m_tmpl.tag;
    bool m_disabled = m_tmpl.disabled;
    int m_mousePointer = 0;
};

/// Creates the unit of a template record as a hidden child of parent; null when the unit's
/// control cannot be created.
Unit* createUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);

} // namespace rt
