/*
 * Resolves each name to the existing file in any letter case before acting on it, and renames
 * through RenameNoReplace so that an existing target is never overwritten.
 */
#include "core/base/file_ops.h"

#include <filesystem>

#include "core/dbf/os_file.h"
#include "core/dbf/system.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathOf(dbf::ResolveFileName(path)), ec);
}

bool RenameFile(const std::string& from, const std::string& to) {
    const std::string source = dbf::ResolveFileName(from);
    // A missing source returns false before the target is looked at.
    if (!FileExists(source)) return false;
    const std::string target = dbf::ResolveFileName(to);
    // A rename that only changes the letter case of the same file is allowed.
    if (FileExists(target) && target != source) return false;
    // The target goes in as the caller wrote it, not resolved, so the new name keeps the caller's
    // letter case.
    return dbf::RenameNoReplace(source, to) == dbf::Renamed::Done;
}

bool DeleteFile(const std::string& path) {
    return dbf::RemoveFile(dbf::ResolveFileName(path));
}

std::string FreeFileName(const std::string& stem, const std::string& extension) {
    std::string name = stem + extension;
    // Counting starts at 2: with "a.bak" and "a_2.bak" present, stem "a" yields "a_3.bak".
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
