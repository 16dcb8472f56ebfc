#pragma once
// Plain value types shared by the program and the form runtime.

#include "platform/property_numbers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

/// Identifier of a window template.
using WindowId = std::uint32_t;
/// Identifier of a unit within a window; a window's own unit has one of the form 0x06xxxxxx.
using UnitId = std::uint32_t;

/// Names one unit of one window.
struct UnitRef {
    WindowId window = 0;
    UnitId unit = 0;
    friend bool operator==(const UnitRef&, const UnitRef&) = default;
};

/// Text inside the program is UTF-8; limits stated in code page 936 bytes are measured on its
/// code page 936 encoding by the runtime.
using Text = std::string;
/// A length-counted block of bytes (a bitmap file image, file contents).
using ByteSet = std::vector<std::uint8_t>;
/// Bytes that belong to someone else, such as a ByteSet handed on without being copied.
using ByteView = std::span<const std::uint8_t>;
/// 0x00BBGGRR; DefaultColour means the system default colour (transparent as a text background).
using Colour = std::uint32_t;
inline constexpr Colour DefaultColour = 0xFF000000u;

/// An argument that may be omitted; omitting is not the same as passing 0.
template <typename T> using Arg = std::optional<T>;
inline constexpr std::nullopt_t Omitted = std::nullopt;

/// Members of a font property, written one at a time.
enum FontMember : int {
    FontAngle = 0,
    FontBold = 1,
    FontItalic = 2,
    FontStrikeOut = 3,
    FontUnderline = 4,
    FontSize = 5,
    FontFace = 6,
};

/// A property value as read from or written to a unit; "none" is the absent value.
class Value {
public:
    Value() = default;
    Value(bool b)
        : m_v(b)
    {
    }
    Value(int i)
        : m_v(std::int64_t(i))
    {
    }
    Value(std::int64_t i)
        : m_v(i)
    {
    }
    Value(std::uint32_t c)
        : m_v(std::int64_t(c))
    {
    }
    Value(double d)
        : m_v(d)
    {
    }
    Value(Text t)
        : m_v(std::move(t))
    {
    }
    Value(const char* t)
        : m_v(Text(t))
    {
    }
    Value(std::optional<Text> t)
    {
        if (t)
            m_v = std::move(*t);
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isText() const { return std::holds_alternative<Text>(m_v); }
    /// The value as a number; a text or none gives 0.
    std::int64_t toInt64() const
    {
        if (auto* b = std::get_if<bool>(&m_v))
            return *b ? 1 : 0;
        if (auto* i = std::get_if<std::int64_t>(&m_v))
            return *i;
        if (auto* d = std::get_if<double>(&m_v))
            return std::int64_t(*d);
        return 0;
    }
    std::int32_t toInt() const { return std::int32_t(toInt64()); }
    Colour toColour() const { return Colour(std::uint64_t(toInt64()) & 0xFFFFFFFFu); }
    bool toBool() const
    {
        return toInt64() != 0 || (std::holds_alternative<double>(m_v) && std::get<double>(m_v) != 0.0);
    }
    double toDouble() const
    {
        if (auto* d = std::get_if<double>(&m_v))
            return *d;
        return double(toInt64());
    }
    /// The value as a text; none gives no text.
    std::optional<Text> text() const
    {
        if (auto* t = std::get_if<Text>(&m_v))
            return *t;
        return std::nullopt;
    }

private:
    std::variant<std::monostate, bool, std::int64_t, double, Text> m_v;
};
