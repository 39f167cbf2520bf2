#pragma once

#include <cstdint>
#include <string>

namespace rvm::dbf {

// Which file this is and when its contents last changed, as the system
// keeps it. Times in nanoseconds, as fine as the file system records them.
struct FileDescription {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;  // also moves when the file is replaced in place
    bool operator==(const FileDescription&) const = default;
};

// The description of the file at `path`; false when it cannot be had.
bool DescribeFile(const std::string& path, FileDescription& out);

// What reading a whole file by name found.
enum class FileRead { Read, Missing, NotAFile, Unreadable };

// Reads the whole file at `path` into `bytes`. The file is opened without
// waiting, so that a pipe or a device put under the name of one of the
// program's files cannot hold the program up, and anything but a regular
// file (a folder, a pipe, a device) is NotAFile, left unread.
FileRead ReadRegularFile(const std::string& path, std::string& bytes);

// True when something is under `path` that is not a regular file: such a
// thing is never handed to a reader that would wait on it.
bool ThereButNotAFile(const std::string& path);

// One open table file and the operating system's locks on it.
//
// Sharing. A table opened without sharing must keep every other opener out,
// in this process and in others, and a shared opening must fail while the
// file is held without sharing. POSIX has no share modes, so they are
// emulated with an open-file-description lock (F_OFD_SETLK) on one byte far
// beyond any data: kShareByte, past the record locks (from 2^30), the append
// lock (2^31 - 2) and the whole-file lock (0 .. 2^31 - 2). Every shared
// opener holds a read lock on that byte; an exclusive opener needs a write
// lock on it, which the system grants only when nobody else holds it.
// Open-file-description locks belong to the descriptor, not to the process,
// so two openings inside one process exclude each other just as two
// processes do, and closing one descriptor never drops the locks of another.
// Windows has share modes of its own, which do all of this; there the share
// byte is not used, and every opening lets others rename or delete the file
// (as POSIX always does), so that a file held open can be renamed into place.
//
// Record and append locks are write locks on single bytes, taken without
// waiting; the caller decides about retries.
class OsFile {
public:
    static constexpr std::int64_t kShareByte = std::int64_t(1) << 31;

    enum class Share { Shared, Exclusive };

    OsFile() = default;
    ~OsFile();
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;

    // Opens an existing file. Throws "File %s could not be found" when it
    // does not exist, NotAFile when a directory, FIFO or device is under the
    // name, ReadOnlyFileSystem when it is to be written on a file system
    // mounted read-only, and "Access denied to file %s" when it cannot be
    // opened otherwise or is held by another opener in a conflicting way.
    static OsFile Open(const std::string& path, bool writable, Share share);
    // Creates a new file for writing without sharing; fails when it exists
    // unless `overwrite`.
    static OsFile Create(const std::string& path, bool overwrite);
    // Opens `path` for reading and writing, creating it empty when it is
    // missing, without a share lock: for a file that only carries locks. A
    // symbolic link under the name is not followed (nothing is created
    // elsewhere through it). Throws as Open does.
    static OsFile OpenOrCreate(const std::string& path);

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // After the file was renamed.
    void SetPath(const std::string& path) { path_ = path; }
    bool Writable() const { return writable_; }

    // Reads up to `size` bytes at `offset`; returns how many were read (fewer
    // only at the end of the file). A failing system call is retried three
    // times, 50 ms apart, then "Error %d in Read of file %s at block %d".
    std::size_t ReadAt(std::int64_t offset, char* buffer, std::size_t size) const;
    // Writes all bytes or throws "Error %d in Write of file %s at block %d"
    // after the same retries.
    void WriteAt(std::int64_t offset, const char* data, std::size_t size);
    std::int64_t Size() const;
    // The file as the system describes it, for telling whether anyone
    // changed it since; false when the system cannot say.
    bool Describe(FileDescription& out) const;
    void Truncate(std::int64_t size);
    // Flushes the file's data to disk: "Error on Flush for file %s".
    void Sync();
    void Close();

    // Single-byte write locks; true when granted at once.
    bool TryLock(std::int64_t offset);
    void Unlock(std::int64_t offset);
    // One write lock over `length` bytes from `offset`, granted whole or not
    // at all.
    bool TryLockRange(std::int64_t offset, std::int64_t length);
    void UnlockRange(std::int64_t offset, std::int64_t length);

private:
    bool TakeShareLock(Share share);
    void RequireRegularFile();

    // The system's handle: a descriptor, or a Windows HANDLE (whose invalid
    // value is -1 as well).
    std::intptr_t fd_ = -1;
    std::string path_;
    bool writable_ = false;
};

// The path of an existing file, found without regard to the case of its name
// when the exact name does not exist (tables often come from systems where
// "TABLE.DBF" and "table.dbf" name the same file). Returns `path`
// unchanged when nothing matches.
std::string ResolveFileName(const std::string& path);

}  // namespace rvm::dbf
