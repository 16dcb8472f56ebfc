#pragma once
// What the program gives the form runtime: its entry routine, templates and handlers.

#include <string_view>
#include <vector>

/// An event handler: no arguments, no result.
using Handler = void (*)();

struct HandlerEntry {
    std::string_view name;
    Handler handler;
};

struct TemplateSource {
    std::string_view name;
    std::string_view data;
};

struct ProgramDescription {
    std::vector<TemplateSource> templates;
    std::vector<HandlerEntry> handlers;
    /// The program's own icon, in several sizes (image files, XPM); windows that store no icon show it.
    std::vector<std::string_view> icons = {};
};

/// The program's entry routine; the runtime calls it once and takes its result as the exit code.
int ProgramEntry();
/// The program's window templates and event handlers, read by RuntimeStartup.
const ProgramDescription& TheProgram();
