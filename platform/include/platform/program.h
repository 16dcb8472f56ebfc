#pragma once
// What the program gives the form runtime: its entry routine and its description.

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

/// Everything the runtime needs to know of a program: main() hands it to the runtime, and
/// RuntimeStartup starts from it.
struct ProgramDescription {
    /// The program's name, as its own messages name it.
    std::string_view name;
    std::vector<TemplateSource> templates;
    std::vector<HandlerEntry> handlers;
    /// The program's own icon, in several sizes (image files, XPM); windows that store no icon show it.
    std::vector<std::string_view> icons = {};
};

/// The program's entry routine; main() calls it once the runtime has the description, and takes its
/// result as the exit code.
int ProgramEntry();
/// The program's description: its name, window templates, event handlers and icons.
const ProgramDescription& TheProgram();
