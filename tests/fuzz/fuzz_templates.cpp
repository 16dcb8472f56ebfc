// Fuzz target: any bytes given to the template reader end in a valid template or a refusal
// with a reason (which start-up turns into the fatal box), never in a crash.

#include "runtime/templates/template_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void handler()
{
}
const std::vector<HandlerEntry> kHandlers { { "OnMainWindowCreated", &handler }, { "RenderSignatures", &handler } };
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string why;
    const auto t = rt::readWindowTemplate(std::string_view(reinterpret_cast<const char*>(data), size), kHandlers, &why);
    // A refusal always says why; an accepted template has a window and well-formed parents.
    if (!t && why.empty())
        std::abort();
    if (t) {
        for (const auto& unit : t->units)
            if (unit.parent != 0 && !t->findUnit(unit.parent))
                std::abort();
    }
    return 0;
}
