#include "core/dbf/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/dbf/os_file.h"
#include "core/dbf/errors.h"
#include "core/error.h"

namespace rvm::dbf {
namespace {

constexpr std::string_view kPrefix = "~rvm";
constexpr std::string_view kSuffix = ".tmp";

std::string Base36(std::uint64_t v) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[v % 36]);
        v /= 36;
    } while (v);
    return out;
}

std::filesystem::path FolderOf(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

std::string NewTempPathBeside(const std::string& path) {
    static std::uint64_t sequence = 0;
    const std::filesystem::path dir = FolderOf(path);
    std::uint64_t seed =
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (std::uint64_t(::getpid()) << 40);
    std::error_code ec;
    std::string candidate;
    do {
        candidate =
            (dir / (std::string(kPrefix) + Base36(seed + sequence++) + std::string(kSuffix)))
                .string();
    } while (std::filesystem::exists(candidate, ec));
    return candidate;
}

bool IsTempFileName(std::string_view name) {
    if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    for (char c : name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

void SyncFolderOf(const std::string& path) {
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

namespace {

// A new temporary file beside `path` holding `bytes` on disk, with the
// permissions of `path` when it exists; still open, held without sharing.
OsFile WriteTemp(const std::string& path, std::string_view bytes, std::string& temp) {
    temp = NewTempPathBeside(path);
    try {
        OsFile file = OsFile::Create(temp, false);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);
        file.WriteAt(0, bytes.data(), bytes.size());
        file.Sync();
        return file;
    } catch (const Error&) {
        ::unlink(temp.c_str());
        throw CouldNotCreate(path);
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replace) {
    std::string temp;
    // Held until it has its final name, so that a clean-up run elsewhere
    // leaves it alone.
    OsFile file = WriteTemp(path, bytes, temp);
    int rc = replace ? std::rename(temp.c_str(), path.c_str())
                     : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(),
                                   RENAME_NOREPLACE);
    if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without the no-replace rename: a hard link fails just
        // as well when the name is taken.
        rc = ::link(temp.c_str(), path.c_str());
        if (rc == 0) ::unlink(temp.c_str());
    }
    if (rc != 0) {
        const bool taken = errno == EEXIST;
        ::unlink(temp.c_str());
        if (taken && !replace) return false;
        throw CouldNotCreate(path);
    }
    SyncFolderOf(path);
    return true;
}

std::string WriteTemporaryFileBeside(const std::string& path, std::string_view bytes) {
    std::string temp;
    WriteTemp(path, bytes, temp);
    SyncFolderOf(temp);
    return temp;
}

int RemoveLeftoverTempFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempFileName(name) || !it->is_regular_file(ec)) continue;
        try {
            // Whoever writes a temporary file holds it without sharing; an
            // exclusive opening succeeds only once nobody does.
            OsFile probe = OsFile::Open(it->path().string(), false, OsFile::Share::Exclusive);
            probe.Close();
        } catch (const Error&) {
            continue;
        }
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    if (removed > 0) SyncFolderOf(folder + "/x");
    return removed;
}

}  // namespace rvm::dbf
