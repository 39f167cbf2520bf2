/*
 * Wraps a Win32 file handle in OsFile, storing the HANDLE in the integer fd_ through FdOf and
 * HandleOf, so the rest of the program sees the same open, read, write, lock and describe calls on
 * both systems. Every opening goes through OpenHandle and then RequireRegular, which keeps the
 * handle only for a non-folder disk file and otherwise closes it and throws. Exclusion between
 * openers comes from the share mode passed at open time, not from a lock byte. Reads and writes
 * name their own offset in an OVERLAPPED, move at most kIoChunk per call and retry failures a few
 * times after a pause. The free functions at the end each open a short-lived handle of their own
 * and close it before returning.
 */
#include "core/dbf/os_file.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "core/dbf/errors.h"
#include "core/dbf/system.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm::dbf {
namespace {

// A failed read or write is tried again after each pause; attempts count over the whole call, so
// the fourth failure throws.
constexpr int kIoRetries = 3;
constexpr auto kIoRetryPause = std::chrono::milliseconds(50);
// One read or write call moves at most this much.
constexpr std::size_t kIoChunk = std::size_t(1) << 30;

// Every opening lets others rename and delete the file, as POSIX always
// does, so that a file held open can be renamed into place or over.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Leaves out read and write sharing, so while this handle is open any other opening that asks for
// read or write access fails; delete sharing is kept so renames still work.
constexpr DWORD kShareNone = FILE_SHARE_DELETE;

// The closed state is fd_ == -1, which Close and Describe test; an invalid handle never reaches
// fd_.
HANDLE HandleOf(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }
std::intptr_t FdOf(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// The W calls need UTF-16, so each UTF-8 path is converted through PathOf.
std::wstring Wide(const std::string& path) { return PathOf(path).wstring(); }

// False also when the attributes cannot be read, as for a missing path.
bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file on a disk, not a device name ("NUL", "COM1"), a console or a pipe.
bool RegularFile(HANDLE h) {
    // GetFileType sorts out devices, consoles and pipes; the directory attribute then rules out a
    // folder handle.
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(h, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// No security attributes and no template; on failure the result is INVALID_HANDLE_VALUE, with the
// reason in GetLastError.
HANDLE OpenHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Why opening `path` failed with `error`, as the user is told.
Error OpenFailed(const std::string& path, DWORD error) {
    // Opening a folder fails without an error code that says so, so the folder is recognised by
    // its attributes first.
    if (IsFolder(path)) return NotAFile(path);
    if (error == ERROR_WRITE_PROTECT) return ReadOnlyFileSystem(path);
    return AccessDenied(path);
}

// The handle, or NotAFile (the handle closed) when it is not a regular file.
HANDLE RequireRegular(HANDLE h, const std::string& path) {
    // On refusal the handle is closed here, so the caller never owns a handle that is not a
    // regular file.
    if (RegularFile(h)) return h;
    CloseHandle(h);
    throw NotAFile(path);
}

// Splits the offset into its two 32-bit halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED o{};
    o.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    o.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    return o;
}

// 100-nanosecond ticks since 1601 as nanoseconds since 1970.
std::int64_t UnixNs(LARGE_INTEGER ticks) {
    // One tick is 100 ns, hence the factor; a tick count equal to the constant maps to 0.
    constexpr std::int64_t kEpochDifference = 116444736000000000LL;
    return (ticks.QuadPart - kEpochDifference) * 100;
}

bool DescribeHandle(HANDLE h, FileDescription& out) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return false;
    // Volume serial and file index fill the same fields st_dev and st_ino fill on POSIX, so a pair
    // of them tells whether two openings reach the same file.
    out.device = info.dwVolumeSerialNumber;
    out.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.size = std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.modifiedNs = UnixNs(basic.LastWriteTime);
    out.changedNs = UnixNs(basic.ChangeTime);
    return true;
}

// Always an exclusive lock, and LOCKFILE_FAIL_IMMEDIATELY makes it return false at once rather
// than wait while another handle holds any byte of the range.
bool SetLock(HANDLE h, std::int64_t offset, std::int64_t length) {
    OVERLAPPED o = At(offset);
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      DWORD(std::uint64_t(length) & 0xFFFFFFFFu), DWORD(std::uint64_t(length) >> 32),
                      &o) != 0;
}

// The result is ignored, so unlocking a range that is not locked does nothing visible.
void ClearLock(HANDLE h, std::int64_t offset, std::int64_t length) {
    OVERLAPPED o = At(offset);
    UnlockFileEx(h, 0, DWORD(std::uint64_t(length) & 0xFFFFFFFFu),
                 DWORD(std::uint64_t(length) >> 32), &o);
}

}  // namespace

OsFile OsFile::Open(const std::string& path, bool writable, Share share) {
    OsFile f;
    f.path_ = path;
    f.writable_ = writable;
    // The system's share modes keep an exclusive opener alone and keep
    // shared openers out while one holds the file.
    // A file another program is replacing by a rename is "delete pending"
    // for a moment, and refuses every opening with access denied meanwhile:
    // that is tried again for a while before it counts.
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // At most 26 tries, 20 ms apart: about half a second of waiting before access denied is final.
    for (int attempt = 0; attempt <= 25; ++attempt) {
        h = OpenHandle(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0),
                       share == Share::Shared ? kShareAll : kShareNone, OPEN_EXISTING);
        if (h != INVALID_HANDLE_VALUE) break;
        error = GetLastError();
        // A folder also answers access denied, but waiting would not change that.
        if (error != ERROR_ACCESS_DENIED || IsFolder(path)) break;
        Sleep(20);
    }
    // error holds the code of the last failed try.
    if (h == INVALID_HANDLE_VALUE) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw FileNotFound(path);
        throw OpenFailed(path, error);
    }
    // The handle is stored in f only once it is known to be a regular file.
    f.fd_ = FdOf(RequireRegular(h, path));
    return f;
}

OsFile OsFile::Create(const std::string& path, bool overwrite) {
    OsFile f;
    f.path_ = path;
    f.writable_ = true;
    // OPEN_ALWAYS opens an existing file without emptying it; CREATE_NEW fails when the name
    // exists, which OpenFailed then reports.
    const HANDLE h = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, kShareNone,
                                overwrite ? OPEN_ALWAYS : CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE) throw OpenFailed(path, GetLastError());
    f.fd_ = FdOf(RequireRegular(h, path));
    // Truncated only once the file is ours.
    if (overwrite) f.Truncate(0);
    return f;
}

OsFile OsFile::OpenOrCreate(const std::string& path) {
    OsFile f;
    f.path_ = path;
    f.writable_ = true;
    // Shares everything and takes no lock.
    const HANDLE h = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE) throw OpenFailed(path, GetLastError());
    f.fd_ = FdOf(RequireRegular(h, path));
    return f;
}

std::size_t OsFile::ReadAt(std::int64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    int attempts = 0;
    while (done < size) {
        OVERLAPPED o = At(offset + std::int64_t(done));
        DWORD got = 0;
        // Keeps the length within a DWORD: a 3 GiB read is issued as three 1 GiB calls.
        const DWORD want = DWORD(std::min(size - done, kIoChunk));
        if (ReadFile(HandleOf(fd_), buffer + done, want, &got, &o)) {
            // A successful read of zero bytes means end of file; the short count goes back to the
            // caller, who compares it with what was asked.
            if (got == 0) break;
            done += got;
            continue;
        }
        const DWORD error = GetLastError();
        // A read that starts past the end fails with this code instead of returning zero bytes.
        if (error == ERROR_HANDLE_EOF) break;
        if (++attempts > kIoRetries)
            throw Error(Format("Error %d in Read of file %s at block %d", int(error), path_,
                               offset + std::int64_t(done)));
        std::this_thread::sleep_for(kIoRetryPause);
    }
    return done;
}

void OsFile::WriteAt(std::int64_t offset, const char* data, std::size_t size) {
    std::size_t done = 0;
    int attempts = 0;
    while (done < size) {
        OVERLAPPED o = At(offset + std::int64_t(done));
        DWORD put = 0;
        const DWORD want = DWORD(std::min(size - done, kIoChunk));
        // Called before each attempt, so the hook can stop the process ahead of any single write
        // call.
        BeforeFileChange(FileChange::Write);
        // A call that succeeds but writes nothing is counted as a failure and retried.
        if (WriteFile(HandleOf(fd_), data + done, want, &put, &o) && put > 0) {
            done += put;
            continue;
        }
        const DWORD error = GetLastError();
        if (++attempts > kIoRetries)
            throw WriteFailed(int(error), path_, offset + std::int64_t(done));
        std::this_thread::sleep_for(kIoRetryPause);
    }
}

std::int64_t OsFile::Size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(HandleOf(fd_), &size))
        throw Error(Format("Error %d in FileSeek of file %s at block %d", int(GetLastError()),
                           path_, 0));
    return size.QuadPart;
}

bool OsFile::Describe(FileDescription& out) const {
    return fd_ != -1 && DescribeHandle(HandleOf(fd_), out);
}

void OsFile::Truncate(std::int64_t size) {
    // Setting the end of file either cuts the file short or extends it.
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = size;
    BeforeFileChange(FileChange::Truncate);
    if (!SetFileInformationByHandle(HandleOf(fd_), FileEndOfFileInfo, &end, sizeof end))
        throw WriteFailed(int(GetLastError()), path_, size);
}

void OsFile::Sync() {
    BeforeFileChange(FileChange::Flush);
    // FlushFileBuffers takes the place of fdatasync; any failure throws the same text as on POSIX.
    if (!FlushFileBuffers(HandleOf(fd_))) throw Error(Format("Error on Flush for file %s", path_));
}

void OsFile::Close() {
    if (fd_ != -1) {
        CloseHandle(HandleOf(fd_));
        fd_ = -1;
    }
}

// A record lock is a single byte at the given offset.
bool OsFile::TryLock(std::int64_t offset) { return SetLock(HandleOf(fd_), offset, 1); }

void OsFile::Unlock(std::int64_t offset) { ClearLock(HandleOf(fd_), offset, 1); }

bool OsFile::TryLockRange(std::int64_t offset, std::int64_t length) {
    return SetLock(HandleOf(fd_), offset, length);
}

void OsFile::UnlockRange(std::int64_t offset, std::int64_t length) {
    ClearLock(HandleOf(fd_), offset, length);
}

FileRead ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Shares everything, so other programs may go on writing, renaming or deleting while this one
    // reads.
    const HANDLE h = OpenHandle(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileRead::Missing;
        return IsFolder(path) ? FileRead::NotAFile : FileRead::Unreadable;
    }
    if (!RegularFile(h)) {
        CloseHandle(h);
        return FileRead::NotAFile;
    }
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        // Without an OVERLAPPED the read goes on from the handle's own position; zero bytes read
        // ends the loop.
        if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
            CloseHandle(h);
            // A failed read never leaves part of the file in bytes.
            bytes.clear();
            return FileRead::Unreadable;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    CloseHandle(h);
    return FileRead::Read;
}

bool ThereButNotAFile(const std::string& path) {
    // A folder is recognised without opening a handle.
    if (IsFolder(path)) return true;
    // A pipe (\\.\pipe\...) has no attributes to read: only opening it
    // tells that it is there, or that all its instances are taken.
    const HANDLE h = OpenHandle(path, GENERIC_READ, kShareAll, OPEN_EXISTING);
    // Any other failure, a missing path included, counts as nothing being there.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_PIPE_BUSY;
    const bool regular = RegularFile(h);
    CloseHandle(h);
    return !regular;
}

bool DescribeFile(const std::string& path, FileDescription& out) {
    // Asks only for attribute access, which is what the two queries in DescribeHandle use.
    const HANDLE h = OpenHandle(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool described = DescribeHandle(h, out);
    CloseHandle(h);
    return described;
}

}  // namespace rvm::dbf
