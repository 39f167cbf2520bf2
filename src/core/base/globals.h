#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rvm {

inline constexpr std::string_view VersionText = "version 1.02";

// Number of values of one notification as the record validator takes them.
inline constexpr int Art62ValueCount = 36;
inline constexpr int Art123ValueCount = 15;

// The program folder and its data folder. Core code receives one of these as
// a value; the desktop program makes it from its own executable's folder and
// tests from a temporary folder. Both texts end with a path separator, so a
// relative name is simply appended ("qm.ini", "UTD62_2025.DBF").
class AppFolders {
public:
    AppFolders() = default;
    explicit AppFolders(const std::filesystem::path& appDir);
    explicit AppFolders(const std::string& appDirUtf8);

    const std::string& AppDir() const { return appDir_; }
    const std::string& DataDir() const { return dataDir_; }
    // The data folder without its trailing separator, the form a data set's
    // DatabaseName takes.
    std::string DataDirNoSlash() const;

private:
    std::string appDir_;
    std::string dataDir_;
};

// The folders of the running program; set once at start-up.
const AppFolders& ProgramFolders();
void SetProgramFolders(const AppFolders& folders);

}  // namespace rvm
