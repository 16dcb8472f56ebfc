#pragma once
// The three window templates, embedded in the executable from app/windows/ at build time.

#include <string_view>

namespace windowdata {
extern const std::string_view Main;
extern const std::string_view About;
extern const std::string_view Font;
} // namespace windowdata
