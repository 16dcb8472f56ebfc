#pragma once
// Window templates as plain structs, read from the program's embedded template data.

#include "platform/types.h"
#include "runtime/templates/unit_schema.h"

#include <map>
#include <string>
#include <vector>

namespace rt {

/// A stored font record with the members of a LOGFONT; the face is kept as UTF-8.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    Text face;
};

/// The value that values hold for a setting, or the setting's default when they hold none.
inline Value settingIn(const std::map<int, Value>& values, const SettingEntry& entry)
{
    auto it = values.find(entry.number);
    return it == values.end() ? entry.defaultValue() : it->second;
}

struct UnitTemplate {
    Text name;
    UnitKind kind = UnitKind::PicBox;
    UnitId id = 0;
    UnitId parent = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    bool disabled = false;
    bool tabStop = false;
    int tabOrder = 0;
    Text tag;
    /// Stored settings by number.
    std::map<int, Value> settings;
    /// Stored fonts by setting number; a record that does not fit the 60-byte form is left out.
    std::map<int, LogFont> fonts;
    /// Event number to handler name.
    std::map<int, std::string> events;

    /// The value that the template stores for a setting of the unit's kind, or the setting's default.
    Value setting(const SettingEntry& entry) const { return settingIn(settings, entry); }
    /// The font that the template stores for a font setting, or null for the system's default font.
    const LogFont* font(const SettingEntry& entry) const
    {
        auto it = fonts.find(entry.number);
        return it == fonts.end() ? nullptr : &it->second;
    }
};

struct WindowTemplate {
    WindowId id = 0;
    UnitTemplate window;
    /// The units in stored order: the first stored lies on top and is created last.
    std::vector<UnitTemplate> units;

    const UnitTemplate* findUnit(UnitId unit) const;
};

} // namespace rt
