// Fuzz target: any filter text splits into a well-formed list of pairs, never into a crash.
// Well-formed means: both halves of every pair are non-empty and hold no "|", and the pairs,
// joined again, are the start of the text up to a "|" or its (trimmed) end.

#include "runtime/system/dialog_filter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<rt::FilterPair> pairs = rt::splitFilter(text);

    QString joined;
    for (const rt::FilterPair& pair : pairs) {
        for (const QString* half : { &pair.description, &pair.pattern }) {
            if (half->isEmpty() || half->contains(QLatin1Char('|')))
                std::abort();
        }
        if (!joined.isEmpty())
            joined += QLatin1Char('|');
        joined += pair.description + QLatin1Char('|') + pair.pattern;
    }

    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const QString trimmed = text.left(end);
    if (!trimmed.startsWith(joined))
        std::abort();
    if (!pairs.empty() && trimmed.size() > joined.size() && trimmed.at(joined.size()) != QLatin1Char('|'))
        std::abort();

    // The list ends only where the text runs out of parts or a part is empty.
    if (trimmed.size() > joined.size() + 1) {
        const QString rest = trimmed.mid(pairs.empty() ? 0 : joined.size() + 1);
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        const bool endsHere = bar <= 0 || bar + 1 >= rest.size() || rest.at(bar + 1) == QLatin1Char('|');
        if (!endsHere)
            std::abort();
    }
    return 0;
}
