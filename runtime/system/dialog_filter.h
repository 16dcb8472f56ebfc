#pragma once
// The common dialog's filter text, split into its description and pattern pairs.

#include <QString>

#include <vector>

namespace rt {

struct FilterPair {
    QString description;
    QString pattern;
};

/// "Description|pattern|Description|pattern" as pairs, in order; the list ends at the first empty
/// part, and trailing white space is ignored.
std::vector<FilterPair> splitFilter(QString filter);

} // namespace rt
