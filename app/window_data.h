#pragma once
// The three window templates and the program's icon images (XPM), embedded in the executable
// from app/windows/ at build time.

#include <string_view>

namespace windowdata {
extern const std::string_view Main;
extern const std::string_view About;
extern const std::string_view Font;
extern const std::string_view Icon16;
extern const std::string_view Icon32;
extern const std::string_view Icon48;
} // namespace windowdata
