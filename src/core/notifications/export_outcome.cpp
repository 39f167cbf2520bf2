/*
 * Copies a file into a chosen folder under its own name by reading it whole and writing the copy
 * atomically; any exception thrown on the way becomes false.
 */
#include "core/notifications/export_outcome.h"

#include <filesystem>

#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/file_path.h"

namespace rvm {

bool CopyIntoFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    try {
        std::string bytes;
        if (dbf::ReadRegularFile(path, bytes) != dbf::FileRead::Read) return false;
        std::error_code ec;
        if (!fs::is_directory(PathOf(folder), ec)) return false;
        const std::string target = TextOf(PathOf(folder) / PathOf(path).filename());
        // When the folder is the one the file already lies in, the target is the same file, and
        // nothing is written.
        if (fs::equivalent(PathOf(path), PathOf(target), ec)) return true;
        // A copy killed half way left its temporary file here: it goes now.
        dbf::RemoveLeftoverTempFiles(folder);
        dbf::WriteFileAtomically(target, bytes, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace rvm
