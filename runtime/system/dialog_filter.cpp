// The filter text of the common dialog; kept apart from the dialog so that it can be checked
// without any widget.

#include "runtime/system/dialog_filter.h"

#include <QStringList>

namespace rt {

// The parts alternate, and the list ends at the first empty part, which the appended "||"
// guarantees. The texts are UTF-8, so every "|" is a separator of its own; no double-byte
// character can hide one.
std::vector<FilterPair> splitFilter(QString filter)
{
    qsizetype end = filter.size();
    while (end > 0 && filter.at(end - 1).isSpace())
        --end;
    filter.truncate(end);
    if (!filter.endsWith(QLatin1String("||")))
        filter += QLatin1String("||");
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<FilterPair> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty() || parts.at(i + 1).isEmpty())
            break;
        pairs.push_back({ parts.at(i), parts.at(i + 1) });
    }
    return pairs;
}

} // namespace rt
