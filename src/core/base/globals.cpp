/*
 * Turns the program folder into a text ending in a separator, derives the data folder as its
 * "data" subfolder the same way, and keeps one program-wide AppFolders for the running program.
 */
#include "core/base/globals.h"

#include "core/file_path.h"

namespace rvm {
namespace {

std::string WithSeparator(std::string path) {
    constexpr char separator = char(std::filesystem::path::preferred_separator);
    // An empty path becomes just the separator; a trailing '/' is accepted even where the
    // preferred separator is '\\'.
    if (path.empty() || (path.back() != separator && path.back() != '/')) path += separator;
    return path;
}

AppFolders& MutableProgramFolders() {
    static AppFolders folders;
    return folders;
}

}  // namespace

AppFolders::AppFolders(const std::filesystem::path& appDir) : AppFolders(TextOf(appDir)) {}

// dataDir_ is built from appDir_, which it may read because appDir_ is declared first; for example
// "/opt/rvm" gives "/opt/rvm/" and "/opt/rvm/data/".
AppFolders::AppFolders(const std::string& appDir)
    : appDir_(WithSeparator(appDir)), dataDir_(WithSeparator(appDir_ + "data")) {}

std::string AppFolders::DataDirNoSlash() const {
    // Dropping one character is enough because the constructor always ends dataDir_ with a
    // separator; a default AppFolders gives "".
    return dataDir_.empty() ? dataDir_ : dataDir_.substr(0, dataDir_.size() - 1);
}

const AppFolders& ProgramFolders() { return MutableProgramFolders(); }

void SetProgramFolders(const AppFolders& folders) { MutableProgramFolders() = folders; }

}  // namespace rvm
