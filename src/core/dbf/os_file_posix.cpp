#include "core/dbf/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/dbf/errors.h"
#include "core/dbf/system.h"
#include "core/error.h"

namespace rvm::dbf {
namespace {

constexpr int kIoRetries = 3;
constexpr auto kIoRetryPause = std::chrono::milliseconds(50);

bool SetLock(int fd, short type, std::int64_t offset, std::int64_t length = 1) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        return false;
    }
    return true;
}

// Why opening `path` failed with `error`, as the user is told.
Error OpenFailed(const std::string& path, int error) {
    if (error == EISDIR || error == ENXIO) return NotAFile(path);
    if (error == EROFS) return ReadOnlyFileSystem(path);
    return AccessDenied(path);
}

}  // namespace

OsFile OsFile::Open(const std::string& path, bool writable, Share share) {
    OsFile f;
    f.path_ = path;
    f.writable_ = writable;
    // An exclusive opening needs a write lock on the share byte, and that
    // needs a descriptor open for writing, even when the table is only read.
    // O_NONBLOCK: a FIFO put where a table belongs must not hang the opening
    // until some writer comes along.
    int flags =
        O_CLOEXEC | O_NONBLOCK | (writable || share == Share::Exclusive ? O_RDWR : O_RDONLY);
    f.fd_ = ::open(path.c_str(), flags);
    if (f.fd_ < 0 && !writable && share == Share::Exclusive)
        f.fd_ = ::open(path.c_str(), O_CLOEXEC | O_NONBLOCK | O_RDONLY);
    if (f.fd_ < 0) {
        if (errno == ENOENT) throw FileNotFound(path);
        throw OpenFailed(path, errno);
    }
    f.RequireRegularFile();
    if (!f.TakeShareLock(share)) {
        f.Close();
        throw AccessDenied(path);
    }
    return f;
}

void OsFile::RequireRegularFile() {
    // Checked on the descriptor, not the name, so that nothing can be swapped
    // in between. A directory, FIFO or device holds no table.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        throw NotAFile(path_);
    }
    // Reads and writes of a regular file never block anyway; clear the flag
    // so that nothing depends on it.
    int fl = ::fcntl(fd_, F_GETFL);
    if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
}

bool OsFile::TakeShareLock(Share share) {
    if (share == Share::Shared) return SetLock(fd_, F_RDLCK, kShareByte);
    if (SetLock(fd_, F_WRLCK, kShareByte)) return true;
    if (errno != EBADF) return false;
    // Read-only descriptor: no write lock possible. Ask whether anybody holds
    // the byte and take a read lock so that no exclusive opener comes in.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareByte;
    fl.l_len = 1;
    if (fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK) return false;
    return SetLock(fd_, F_RDLCK, kShareByte);
}

OsFile OsFile::Create(const std::string& path, bool overwrite) {
    OsFile f;
    f.path_ = path;
    f.writable_ = true;
    // Truncate only once the file is ours: another opener may still hold it.
    int flags = O_CLOEXEC | O_RDWR | O_CREAT | (overwrite ? 0 : O_EXCL);
    f.fd_ = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (f.fd_ < 0) throw OpenFailed(path, errno);
    f.RequireRegularFile();
    if (!SetLock(f.fd_, F_WRLCK, kShareByte)) {
        f.Close();
        throw AccessDenied(path);
    }
    if (overwrite) f.Truncate(0);
    return f;
}

OsFile OsFile::OpenOrCreate(const std::string& path) {
    OsFile f;
    f.path_ = path;
    f.writable_ = true;
    f.fd_ = ::open(path.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (f.fd_ < 0) throw OpenFailed(path, errno);
    f.RequireRegularFile();
    return f;
}

std::size_t OsFile::ReadAt(std::int64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    int attempts = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, buffer + done, size - done, off_t(offset + std::int64_t(done)));
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (++attempts > kIoRetries)
            throw Error(Format("Error %d in Read of file %s at block %d", errno, path_,
                               offset + std::int64_t(done)));
        std::this_thread::sleep_for(kIoRetryPause);
    }
    return done;
}

void OsFile::WriteAt(std::int64_t offset, const char* data, std::size_t size) {
    std::size_t done = 0;
    int attempts = 0;
    while (done < size) {
        BeforeFileChange(FileChange::Write);
        ssize_t n = ::pwrite(fd_, data + done, size - done, off_t(offset + std::int64_t(done)));
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        int err = n < 0 ? errno : EIO;
        if (++attempts > kIoRetries)
            throw WriteFailed(err, path_,
                               offset + std::int64_t(done));
        std::this_thread::sleep_for(kIoRetryPause);
    }
}

std::int64_t OsFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Error(Format("Error %d in FileSeek of file %s at block %d", errno, path_, 0));
    return st.st_size;
}

namespace {

FileDescription FromStat(const struct stat& st) {
    FileDescription d;
    d.device = std::uint64_t(st.st_dev);
    d.inode = std::uint64_t(st.st_ino);
    d.size = std::int64_t(st.st_size);
    d.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    d.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return d;
}

}  // namespace

bool OsFile::Describe(FileDescription& out) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    out = FromStat(st);
    return true;
}

FileRead ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
        // A pipe without a writer opens at once; a device may refuse.
        return errno == EISDIR || errno == ENXIO ? FileRead::NotAFile : FileRead::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::NotAFile;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        ::close(fd);
        if (n < 0) {
            bytes.clear();
            return FileRead::Unreadable;
        }
        return FileRead::Read;
    }
}

bool ThereButNotAFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool DescribeFile(const std::string& path, FileDescription& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    out = FromStat(st);
    return true;
}

void OsFile::Truncate(std::int64_t size) {
    BeforeFileChange(FileChange::Truncate);
    if (::ftruncate(fd_, off_t(size)) != 0)
        throw WriteFailed(errno, path_, size);
}

void OsFile::Sync() {
    BeforeFileChange(FileChange::Flush);
    if (::fdatasync(fd_) != 0) throw Error(Format("Error on Flush for file %s", path_));
}

void OsFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool OsFile::TryLock(std::int64_t offset) { return SetLock(fd_, F_WRLCK, offset); }

void OsFile::Unlock(std::int64_t offset) { SetLock(fd_, F_UNLCK, offset); }

bool OsFile::TryLockRange(std::int64_t offset, std::int64_t length) {
    return SetLock(fd_, F_WRLCK, offset, length);
}

void OsFile::UnlockRange(std::int64_t offset, std::int64_t length) {
    SetLock(fd_, F_UNLCK, offset, length);
}

}  // namespace rvm::dbf
