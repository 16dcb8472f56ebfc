// Writing a file whole, with POSIX calls.
//
// The new contents go to a complete temporary file beside the old one, which replaces it only
// once its bytes are on disk. Qt's QSaveFile works that way too but cannot do all of it here: its
// commit syncs the file a second time and ignores a failed sync, it cannot give the new file the
// old one's owner, and nothing in Qt tells how many names a file has. Where a replacement would
// change more than the contents (the file has other names, or its owner cannot be kept), or the
// folder takes no new file, the file itself is emptied and written instead.

#include "runtime/system/file_writer.h"
#include "runtime/system/file_access.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    // A failed close may mean that written bytes were lost, so its result counts.
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

bool writeAll(int fd, std::initializer_list<ByteView> contents)
{
    for (ByteView bytes : contents) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes = bytes.subspan(std::size_t(written));
        }
    }
    return true;
}

// The file itself is emptied and written, so every name of it, and every program that has it
// open, sees the new contents.
bool writeInPlace(const std::string& path, std::initializer_list<ByteView> contents)
{
    // A FIFO put at the path since it was looked at would block an open without O_NONBLOCK; on a
    // regular file the flag changes nothing.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st { };
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::ftruncate(file.get(), 0) == 0 && writeAll(file.get(), contents) && ::fsync(file.get()) == 0
        && file.close();
}

// A new, empty, hidden file in the target's folder, with the permission bits that any new file of
// the user gets; -1 with errno set when the folder takes none.
int createBeside(const std::string& target, std::string& name)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary name must fit the file system's limit of 255 bytes.
    base.resize(std::min<std::size_t>(base.size(), 200));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix)
            c = Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))];
        name = folder + '.' + base + '.' + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The new file gets the old one's owner, group and permission bits; false when the owner or the
// group cannot be kept.
bool takeOver(int fd, const struct stat& old)
{
    struct stat now { };
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner, whose change clears the set-user-id and set-group-id bits.
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

} // namespace

bool writeWholeFile(const QString& target, std::initializer_list<ByteView> contents)
{
    std::string path = QFile::encodeName(target).toStdString();
    if (path.empty())
        return false;
    struct stat old { };
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        // A folder, FIFO, device or socket is never written or replaced, nor is a file that the
        // user may not write.
        if (!S_ISREG(old.st_mode) || !mayWriteFile(target))
            return false;
        // A symbolic link stays a link: the file it leads to is written.
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return false;
        path = real;
        std::free(real);
        if (old.st_nlink > 1)
            return writeInPlace(path, contents);
    }

    std::string temporary;
    Descriptor file(createBeside(path, temporary));
    if (file.get() < 0) {
        // A folder that takes no new file may still let the file itself be written.
        const int why = errno;
        return exists && (why == EACCES || why == EPERM) && writeInPlace(path, contents);
    }
    if (exists && !takeOver(file.get(), old)) {
        ::unlink(temporary.c_str());
        return writeInPlace(path, contents);
    }
    // The one sync of the save: the old file is replaced only once the new bytes are on disk. The
    // folder is not synced; after a crash it holds the old file or the new one, each whole.
    const bool complete = writeAll(file.get(), contents) && ::fsync(file.get()) == 0 && file.close();
    if (!complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace rt
