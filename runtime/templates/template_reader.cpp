/*
 * Turns the JSON text of one window template into a WindowTemplate, or into no value and a reason.
 * Control runs from readWindowTemplate into a Reader, whose read method parses the document, reads
 * the window's own unit and then the entries of "units" through the same readUnit, which looks
 * settings and events up in the kind's schema. The checks on parents come last, because a unit may
 * name a parent that is stored after it. The helpers report a bad value through fail and return
 * false, and that stops the whole reading.
 */
#include "runtime/templates/template_reader.h"

#include "runtime/system/encoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <set>

namespace rt {

// The result points into this template, so it holds until units is changed or the template goes
// away. An id that belongs to neither the window nor a unit gives null.
const UnitTemplate* WindowTemplate::findUnit(UnitId unit) const
{
    if (window.id == unit)
        return &window;
    for (const auto& u : units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

namespace {

class Reader {
public:
    Reader(const std::vector<HandlerEntry>& handlers, std::string* error)
        : m_handlers(handlers)
        , m_error(error)
    {
    }

    // Returns false in every case, so a failed check can record its reason and leave in one
    // statement; read pairs it with std::nullopt through the comma operator.
    bool fail(const std::string& why)
    {
        // The first reason wins: when readId has already recorded "missing window id", the later
        // "bad window id" from read does not replace it. The caller's string must therefore start
        // out empty, and a null pointer simply drops the reason.
        if (m_error && m_error->empty())
            *m_error = why;
        return false;
    }

    // Identifiers are written as hexadecimal texts ("0x16010002") or as numbers.
    bool readId(const QJsonValue& v, std::uint32_t* out, const char* what)
    {
        if (v.isDouble()) {
            const double d = v.toDouble();
            // The range is tested before the cast, so the cast sees a number that fits 32 bits.
            // The comparison then refuses fractions: 1.5 becomes 1, which differs from 1.5.
            if (d < 0 || d > 4294967295.0 || d != double(std::uint32_t(d)))
                return fail(std::string("bad ") + what);
            *out = std::uint32_t(d);
            return true;
        }
        if (v.isString()) {
            bool ok = false;
            // Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is octal 8. The
            // 64-bit result allows values above 32 bits to be refused below instead of being cut.
            const qulonglong n = v.toString().toULongLong(&ok, 0);
            if (!ok || n > 0xFFFFFFFFull)
                return fail(std::string("bad ") + what);
            *out = std::uint32_t(n);
            return true;
        }
        return fail(std::string("missing ") + what);
    }

    // An absent key that is not required leaves *out as it was, so the caller's initial value
    // serves as the default; a unit without "tabOrder" keeps 0.
    bool readInt(const QJsonObject& o, const char* key, int* out, bool required = true)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return true;
        // The round trip through int refuses fractions: 2.5 becomes 2, which is not equal to 2.5.
        // A required key that is absent is not a double and fails here too.
        if (!v.isDouble() || v.toDouble() != double(int(v.toDouble())))
            return fail(std::string("bad ") + key);
        *out = int(v.toDouble());
        return true;
    }

    // An absent flag keeps the default of the struct member, so a unit without "visible" stays
    // visible. A null is not absent and fails.
    bool readBool(const QJsonObject& o, const char* key, bool* out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(std::string("bad ") + key);
        *out = v.toBool();
        return true;
    }

    // Keeps two outcomes apart: false means a malformed record and ends the reading, while a
    // well-formed record with too long a face returns true with *fits set to false.
    bool readFont(const QJsonValue& v, LogFont* font, bool* fits)
    {
        if (!v.isObject())
            return fail("a font setting is not a font record");
        const QJsonObject o = v.toObject();
        // The zeros are the values of absent numbers, since readInt is called with required false.
        // The order of names is the order of the assignments below; change them together.
        int fields[13] = {};
        const char* names[13] = { "height", "width", "escapement", "orientation", "weight", "italic", "underline",
            "strikeOut", "charSet", "outPrecision", "clipPrecision", "quality", "pitchAndFamily" };
        for (int i = 0; i < 13; ++i)
            if (!readInt(o, names[i], &fields[i], false))
                return false;
        // From index 5 on, the numbers end up in single bytes, so they are checked before
        // narrowing: 256 would otherwise turn into 0.
        for (int i = 5; i < 13; ++i)
            if (fields[i] < 0 || fields[i] > 255)
                return fail(std::string("bad ") + names[i]);
        const QJsonValue face = o.value(QLatin1String("face"));
        if (!face.isUndefined() && !face.isString())
            return fail("bad face");
        font->height = fields[0];
        font->width = fields[1];
        font->escapement = fields[2];
        font->orientation = fields[3];
        font->weight = fields[4];
        font->italic = std::uint8_t(fields[5]);
        font->underline = std::uint8_t(fields[6]);
        font->strikeOut = std::uint8_t(fields[7]);
        font->charSet = std::uint8_t(fields[8]);
        font->outPrecision = std::uint8_t(fields[9]);
        font->clipPrecision = std::uint8_t(fields[10]);
        font->quality = std::uint8_t(fields[11]);
        font->pitchAndFamily = std::uint8_t(fields[12]);
        font->face = face.toString().toStdString();
        // The record holds the face in 32 bytes, terminator included: a longer face makes a
        // record of another length, which a unit ignores.
        *fits = cp936ByteCount(font->face) <= 31;
        return true;
    }

    // The JSON type must match the type in the schema entry and nothing is converted, so the text
    // "1" fails for a whole number. Fonts go into unit.fonts and the other stored values into
    // unit.settings, both keyed by the setting's number.
    bool readSetting(UnitTemplate& unit, const SettingEntry& entry, const QJsonValue& v)
    {
        using T = SettingType;
        const int number = entry.number;
        const std::string name = entry.name;
        switch (entry.type) {
        case T::Text:
            if (!v.isString())
                return fail("setting " + name + " is not a text");
            unit.settings[number] = Value(v.toString().toStdString());
            return true;
        case T::Int:
            if (!v.isDouble() || v.toDouble() != double(int(v.toDouble())))
                return fail("setting " + name + " is not a whole number");
            unit.settings[number] = Value(int(v.toDouble()));
            return true;
        case T::Bool:
            if (!v.isBool())
                return fail("setting " + name + " is not on or off");
            unit.settings[number] = Value(v.toBool());
            return true;
        case T::Colour: {
            std::uint32_t c = 0;
            // Colours share the form of identifiers: a whole number or a text such as "0xFF".
            if (!readId(v, &c, "colour"))
                return false;
            unit.settings[number] = Value(c);
            return true;
        }
        case T::Font: {
            LogFont font;
            bool fits = false;
            if (!readFont(v, &font, &fits))
                return false;
            // A font that does not fit is dropped without failing the template; the unit's font()
            // then gives null, as if none had been stored.
            if (fits)
                unit.fonts[number] = font;
            return true;
        }
        case T::Icon:
            if (!v.isNull())
                return fail("icons are not stored in templates");
            return true;
        }
        return false;
    }

    // For the window's own unit the kind is fixed, and neither name nor parent is read, so these
    // keep the empty text and 0.
    bool readUnit(const QJsonValue& value, UnitTemplate* unit, bool isWindow)
    {
        if (!value.isObject())
            return fail("a unit is not an object");
        const QJsonObject o = value.toObject();
        if (isWindow) {
            unit->kind = UnitKind::Window;
        } else {
            const std::string kind = o.value(QLatin1String("kind")).toString().toStdString();
            const std::optional<UnitKind> known = kindNamed(kind);
            // The window's own unit is the only one of its kind.
            if (!known || *known == UnitKind::Window)
                return fail("unknown unit kind '" + kind + "'");
            unit->kind = *known;
            unit->name = o.value(QLatin1String("name")).toString().toStdString();
        }
        if (!readId(o.value(QLatin1String("id")), &unit->id, "unit id"))
            return false;
        // The top byte must suit the unit: 0x16010002 shifted right by 24 gives 0x16, which passes
        // for a unit and fails for the window, where 0x06 is expected.
        const bool idOk = isWindow ? (unit->id >> 24) == 0x06 : (unit->id >> 24) == 0x16;
        if (!idOk)
            return fail("unit id of the wrong form");
        if (!isWindow && !readId(o.value(QLatin1String("parent")), &unit->parent, "parent"))
            return false;
        // Position and size are required; the flags, the tab order and the tag after them may be
        // absent.
        if (!readInt(o, "left", &unit->left) || !readInt(o, "top", &unit->top) || !readInt(o, "width", &unit->width)
            || !readInt(o, "height", &unit->height))
            return false;
        if (!readBool(o, "visible", &unit->visible) || !readBool(o, "disabled", &unit->disabled)
            || !readBool(o, "tabStop", &unit->tabStop) || !readInt(o, "tabOrder", &unit->tabOrder, false))
            return false;
        unit->tag = o.value(QLatin1String("tag")).toString().toStdString();

        // Settings and events are stored by their names in the kind's schema.
        const char* kindName = kindSchema(unit->kind).name;
        const QJsonObject settings = o.value(QLatin1String("settings")).toObject();
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            const SettingEntry* entry = findSetting(unit->kind, it.key().toStdString());
            if (!entry)
                return fail("unknown setting " + it.key().toStdString() + " of " + kindName);
            if (!readSetting(*unit, *entry, it.value()))
                return false;
        }
        const QJsonObject events = o.value(QLatin1String("events")).toObject();
        for (auto it = events.begin(); it != events.end(); ++it) {
            const EventEntry* entry = findEvent(unit->kind, it.key().toStdString());
            if (!entry)
                return fail("unknown event " + it.key().toStdString() + " of " + kindName);
            const int event = entry->number;
            // A null binds no handler, yet its event name has already been checked against the
            // schema.
            if (it.value().isNull())
                continue;
            const std::string handler = it.value().toString().toStdString();
            bool known = false;
            for (const auto& h : m_handlers)
                known = known || h.name == handler;
            if (!known)
                return fail("event bound to unknown handler '" + handler + "'");
            unit->events[event] = handler;
        }
        return true;
    }

    std::optional<WindowTemplate> read(std::string_view data)
    {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(data.data(), qsizetype(data.size())), &parseError);
        if (doc.isNull() || !doc.isObject()) {
            fail("not a template: " + parseError.errorString().toStdString());
            return std::nullopt;
        }
        const QJsonObject root = doc.object();
        WindowTemplate t;
        if (!readId(root.value(QLatin1String("windowId")), &t.id, "window id") || (t.id >> 24) != 0x52)
            return fail("bad window id"), std::nullopt;
        if (!readUnit(root.value(QLatin1String("window")), &t.window, true))
            return std::nullopt;
        const QJsonValue units = root.value(QLatin1String("units"));
        if (!units.isArray())
            return fail("no units"), std::nullopt;
        // Holds the ids met so far, starting with the window's own, and later answers whether a
        // parent exists.
        std::set<UnitId> seen { t.window.id };
        for (const QJsonValue& v : units.toArray()) {
            UnitTemplate u;
            if (!readUnit(v, &u, false))
                return std::nullopt;
            if (!seen.insert(u.id).second)
                return fail("unit id used twice"), std::nullopt;
            t.units.push_back(std::move(u));
        }
        // Runs after all units are read, so the order of parents and children in the data does not
        // matter. The window's id is in seen and has to be refused separately: a unit lying
        // directly in the window stores parent 0.
        for (const auto& u : t.units)
            if (u.parent != 0 && (u.parent == u.id || !seen.count(u.parent) || u.parent == t.window.id))
                return fail("unit parent is not another unit of the window"), std::nullopt;
        // A parent chain must end at the window.
        for (const auto& u : t.units) {
            UnitId p = u.parent;
            // A chain without a loop passes each unit at most once, so more steps than units prove
            // a loop. With two units A and B as each other's parents, the walk from A visits B, A,
            // B, and the fourth pass fails with steps 3 above 2.
            for (std::size_t steps = 0; p != 0; ++steps) {
                if (steps > t.units.size())
                    return fail("units are parents of each other"), std::nullopt;
                // findUnit cannot give null here, because the loop above has shown that every
                // nonzero parent is the id of a stored unit.
                p = t.findUnit(p)->parent;
            }
        }
        return t;
    }

private:
    // A reference to the caller's list; the Reader is a temporary inside readWindowTemplate and
    // does not outlive it.
    const std::vector<HandlerEntry>& m_handlers;
    std::string* m_error;
};

} // namespace

std::optional<WindowTemplate> readWindowTemplate(
    std::string_view data, const std::vector<HandlerEntry>& handlers, std::string* error)
{
    return Reader(handlers, error).read(data);
}

} // namespace rt
