#pragma once
// What a path names, and what the user may do there, as the file system itself decides.

#include <QString>

namespace rt {

/// What a path names once symbolic links are followed.
enum class PathKind {
    Missing, // nothing, or nothing that can be looked at
    File, // a regular file
    Folder,
    Other, // a FIFO, a device or a socket
};

PathKind pathKind(const QString& path);
/// Whether the user may open the existing file at the path for writing.
bool mayWriteFile(const QString& path);
/// Whether the user may make a new file in the folder.
bool mayCreateIn(const QString& folder);

} // namespace rt
