/*
 * Carries out the system.h file operations with POSIX calls. Each call that changes the disk is
 * preceded by BeforeFileChange with its kind, so a set hook sees every rename, link, delete and
 * flush. Failures come back as bool or Renamed rather than exceptions. RenameNoReplace falls back
 * step by step, from an atomic no-replace rename to a hard link to a look followed by a plain
 * rename, as the file system allows.
 */
#include "core/dbf/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace rvm::dbf {

int ProcessId() { return int(::getpid()); }

bool RenameReplacing(const std::string& from, const std::string& to) {
    BeforeFileChange(FileChange::Rename);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

Renamed RenameNoReplace(const std::string& from, const std::string& to) {
    BeforeFileChange(FileChange::Rename);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Renamed::Done;
    if (errno == EEXIST) return Renamed::Taken;
    // EINVAL or ENOSYS means the kernel or file system lacks the no-replace rename; any other
    // error is final.
    if (errno != EINVAL && errno != ENOSYS) return Renamed::Failed;
    // File systems without the no-replace rename: a hard link fails just as
    // well when the name is taken.
    BeforeFileChange(FileChange::Link);
    // Between link and unlink both names lead to the same file, so a reader never finds the file
    // under neither name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        BeforeFileChange(FileChange::Delete);
        ::unlink(from.c_str());
        return Renamed::Done;
    }
    if (errno == EEXIST) return Renamed::Taken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return Renamed::Failed;
    // Nor hard links (FAT): a look first has to do.
    struct stat st {};
    // lstat, so that even a dangling symbolic link at `to` counts as taken.
    if (::lstat(to.c_str(), &st) == 0) return Renamed::Taken;
    BeforeFileChange(FileChange::Rename);
    return std::rename(from.c_str(), to.c_str()) == 0 ? Renamed::Done : Renamed::Failed;
}

bool RemoveFile(const std::string& path) {
    BeforeFileChange(FileChange::Delete);
    return ::unlink(path.c_str()) == 0;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        BeforeFileChange(FileChange::Flush);
        ::fsync(fd);
        ::close(fd);
    }
}

void CopyAccessRights(const std::string& from, const std::string& to) {
    struct stat st {};
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    if (::stat(from.c_str(), &st) == 0) ::chmod(to.c_str(), st.st_mode & 07777);
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

// Reads the /proc/self/exe link, which Linux provides.
std::string RunningProgramPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace rvm::dbf
