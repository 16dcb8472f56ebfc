// What a path names and what the user may do there, asked of the kernel.
//
// Qt's QFileInfo answers "writable" through access(2), which checks the real user id. Whether an
// open or a new file would succeed is decided by the effective (file-system) ids, so the rights
// are asked with faccessat(AT_EACCESS) instead; the kernel then applies ACLs and read-only
// mounts as an open would.

#include "runtime/system/file_access.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

bool allowed(const QString& path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

} // namespace

PathKind pathKind(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    if (S_ISREG(st.st_mode))
        return PathKind::File;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    return PathKind::Other;
}

bool mayWriteFile(const QString& path)
{
    return allowed(path, W_OK);
}

bool mayCreateIn(const QString& folder)
{
    return allowed(folder, W_OK | X_OK);
}

} // namespace rt
