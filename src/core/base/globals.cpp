#include "core/base/globals.h"

namespace rvm {
namespace {

std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != std::filesystem::path::preferred_separator)
        path += std::filesystem::path::preferred_separator;
    return path;
}

AppFolders& MutableProgramFolders() {
    static AppFolders folders;
    return folders;
}

}  // namespace

bool FileCheckMode = false;

AppFolders::AppFolders(const std::filesystem::path& appDir)
    : appDir_(WithSeparator(appDir.string())), dataDir_(WithSeparator(appDir_ + "data")) {}

std::string AppFolders::DataDirNoSlash() const {
    return dataDir_.empty() ? dataDir_ : dataDir_.substr(0, dataDir_.size() - 1);
}

const AppFolders& ProgramFolders() { return MutableProgramFolders(); }

void SetProgramFolders(const AppFolders& folders) { MutableProgramFolders() = folders; }

}  // namespace rvm
