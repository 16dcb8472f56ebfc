#pragma once

#include "platform/program.h"
#include "runtime/templates/template_model.h"

#include <optional>
#include <string>
#include <string_view>

namespace rt {

/// Reads and checks one window template: known kinds and settings, valid identifiers and
/// parents, and every event binding naming one of the handlers. On failure, error says why.
std::optional<WindowTemplate> readWindowTemplate(
    std::string_view data, const std::vector<HandlerEntry>& handlers, std::string* error);

} // namespace rt
