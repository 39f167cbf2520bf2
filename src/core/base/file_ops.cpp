#include "core/base/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "core/dbf/os_file.h"
#include "core/error.h"

namespace rvm {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(dbf::ResolveFileName(path), ec);
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string source = dbf::ResolveFileName(from);
    if (!FileExists(source)) return false;
    const std::string target = dbf::ResolveFileName(to);
    // A rename that only changes the letter case of the same file is allowed.
    if (FileExists(target) && target != source) return false;
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: the check above has to do.
    return std::rename(source.c_str(), to.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
    const std::string resolved = dbf::ResolveFileName(path);
    return ::unlink(resolved.c_str()) == 0;
}

std::string FreeFileName(const std::string& stem, const std::string& extension) {
    std::string name = stem + extension;
    for (int n = 2; FileExists(name); ++n) name = stem + "_" + std::to_string(n) + extension;
    return name;
}

Error CannotRename(const std::string& from, const std::string& to) {
    return Error(Format("Не мога да преименувам файла %s на %s", from, to));
}

void RenameFileOrThrow(const std::string& from, const std::string& to) {
    if (!RenameFile(from, to))
        throw CannotRename(from, to);
}

}  // namespace rvm
