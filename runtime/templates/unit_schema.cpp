/*
 * Looks up kinds, settings and events in the table schema::kinds. A UnitKind's value is its index
 * there, and the lookups return pointers to table entries, not copies.
 */
#include "runtime/templates/unit_schema.h"

#include <type_traits>

namespace rt {

Value SettingEntry::defaultValue() const
{
    // One number column serves three types: for Bool anything but 0 is on, for Colour the number
    // is converted.
    switch (type) {
    case SettingType::Text:
        return Value(Text(textDefault));
    case SettingType::Int:
        return Value(numberDefault);
    case SettingType::Bool:
        return Value(numberDefault != 0);
    case SettingType::Colour:
        return Value(Colour(numberDefault));
    case SettingType::Font:
    case SettingType::Icon:
        break;
    }
    return Value();
}

const KindSchema& kindSchema(UnitKind kind)
{
    // The table must keep the order of UnitKind; the index is not checked.
    return schema::kinds[std::size_t(kind)];
}

std::optional<UnitKind> kindNamed(std::string_view name)
{
    for (std::size_t i = 0; i < schema::kinds.size(); ++i)
        if (name == schema::kinds[i].name)
            return UnitKind(i);
    return std::nullopt;
}

namespace {

// An int key is compared with the numbers, any other with the names, by content since the key is a
// string_view. The first match wins.
template <typename Entry, typename Key> const Entry* findEntry(std::span<const Entry> entries, const Key& key)
{
    for (const Entry& entry : entries) {
        if constexpr (std::is_same_v<Key, int>) {
            if (entry.number == key)
                return &entry;
        } else if (key == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

const SettingEntry* findSetting(UnitKind kind, int number)
{
    return findEntry(kindSchema(kind).settings, number);
}
const SettingEntry* findSetting(UnitKind kind, std::string_view name)
{
    return findEntry(kindSchema(kind).settings, name);
}
const EventEntry* findEvent(UnitKind kind, int number)
{
    return findEntry(kindSchema(kind).events, number);
}
const EventEntry* findEvent(UnitKind kind, std::string_view name)
{
    return findEntry(kindSchema(kind).events, name);
}

} // namespace rt
