#pragma once
// The schema of the unit kinds: each kind's settings by number, name, type and default, and its
// events by number and name. The table is generated from runtime/templates/unit_kinds.json, the one
// place that holds the numbers; the template reader, the units and the tests name the entries.

#include "platform/types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rt {

enum class SettingType { Text, Int, Bool, Colour, Font, Icon };

/// One setting of a unit kind: the property number it is read and written by, the name that
/// templates store it under, its type, and the value a unit takes when its template stores none.
/// Fonts and icons have no default value: a unit without one uses the system's.
struct SettingEntry {
    int number;
    const char* name;
    SettingType type;
    std::int64_t numberDefault;
    const char* textDefault;

    /// The default as a property value: a text, a whole number, on or off, a colour; none for a
    /// font or an icon.
    Value defaultValue() const;
};

/// One event of a unit kind: the number a unit raises it by and the name templates bind it under.
struct EventEntry {
    int number;
    const char* name;
};

struct KindSchema {
    const char* name;
    std::span<const SettingEntry> settings;
    std::span<const EventEntry> events;
};

} // namespace rt

#include "runtime/templates/unit_kinds_data.h"

namespace rt {

/// The schema of a kind.
const KindSchema& kindSchema(UnitKind kind);
/// The kind of a name as templates store it, or none.
std::optional<UnitKind> kindNamed(std::string_view name);
/// A kind's setting by number or by name; null when the kind has none such.
const SettingEntry* findSetting(UnitKind kind, int number);
const SettingEntry* findSetting(UnitKind kind, std::string_view name);
/// A kind's event by number or by name; null when the kind has none such.
const EventEntry* findEvent(UnitKind kind, int number);
const EventEntry* findEvent(UnitKind kind, std::string_view name);

inline bool kindHasSetting(UnitKind kind, int number)
{
    return findSetting(kind, number) != nullptr;
}
inline bool kindHasEvent(UnitKind kind, int number)
{
    return findEvent(kind, number) != nullptr;
}

} // namespace rt
