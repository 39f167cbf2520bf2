// Where the program keeps its data: beside a portable program file, in the
// per-user folder made from the templates of an installed copy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/base/program_place.h"
#include "core/error.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The XDG rule is the POSIX systems' own (its folders are POSIX paths);
// Windows takes %APPDATA%, checked below.
#ifndef _WIN32
TEST(ProgramPlace, PerUserFolderFollowsTheXdgRule) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;  // nullptr: refused
    };
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/rvm"},
        {nullptr, "/home/u", "/home/u/.local/share/rvm"},
        {"", "/home/u", "/home/u/.local/share/rvm"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"rel/data", "/home/u", "/home/u/.local/share/rvm"},
        {"/x/data", nullptr, "/x/data/rvm"},
        {nullptr, nullptr, nullptr},
        {"", "rel", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        if (c.folder) {
            EXPECT_EQ(PerUserFolder(c.xdg, c.home), fs::path(c.folder));
        } else {
            try {
                PerUserFolder(c.xdg, c.home);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Не е зададена домашна папка (HOME)");
            }
        }
    }
}
#endif

// Only a templates folder with the package's marker makes a copy installed;
// a portable folder stays portable wherever it lies.
TEST(ProgramPlace, InstalledOnlyWithTheMarker) {
    test::TempDir dir;
    const fs::path prefix = dir.Path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/rvm/data");
    EXPECT_EQ(InstalledTemplates(prefix / "bin"), fs::path());
    WriteFileBytes((prefix / "share/rvm" / InstalledMarkerName).string(), "");
    EXPECT_EQ(InstalledTemplates(prefix / "bin"), prefix / "share/rvm");
    EXPECT_EQ(InstalledTemplates(prefix / "bin/"), prefix / "share/rvm");
    EXPECT_EQ(InstalledTemplates(dir.Path() / "dist"), fs::path());
}

// The first start copies every template; later starts copy only what the user
// removed, and never replace the user's files.
TEST(ProgramPlace, CopiesOnlyMissingTemplates) {
    test::TempDir dir;
    const fs::path templates = dir.Path() / "share/rvm";
    fs::create_directories(templates / "data/classifiers");
    for (const char* name : {"qm.rav", "help.html", "data/NKPD2006.db", "data/a.xsd",
                             "data/classifiers/nkpd.csv"})
        WriteFileBytes((templates / name).string(), std::string("template ") + name);
    WriteFileBytes((templates / InstalledMarkerName).string(), "");

    const fs::path user = dir.Path() / "home/.local/share/rvm";
    EXPECT_EQ(CopyMissingTemplates(templates, user),
              (std::vector<std::string>{"data/NKPD2006.db", "data/a.xsd", "data/classifiers/nkpd.csv",
                                        "help.html", "qm.rav"}));
    EXPECT_EQ(ReadFileBytes((user / "data/NKPD2006.db").string()), "template data/NKPD2006.db");
    EXPECT_FALSE(fs::exists(user / InstalledMarkerName));

    // The user rewords the letter, keeps tables and settings, and removes the
    // help page.
    WriteFileBytes((user / "qm.rav").string(), "mine");
    WriteFileBytes((user / "qm.ini").string(), "[Owner]\r\n");
    WriteFileBytes((user / "data/UTD62_2025.DBF").string(), "table");
    fs::remove(user / "help.html");
    EXPECT_EQ(CopyMissingTemplates(templates, user), (std::vector<std::string>{"help.html"}));
    EXPECT_EQ(ReadFileBytes((user / "qm.rav").string()), "mine");
    EXPECT_EQ(ReadFileBytes((user / "qm.ini").string()), "[Owner]\r\n");
    EXPECT_EQ(ReadFileBytes((user / "data/UTD62_2025.DBF").string()), "table");
    EXPECT_EQ(CopyMissingTemplates(templates, user), std::vector<std::string>{});

    // No temporary copy is left behind.
    for (const auto& e : fs::recursive_directory_iterator(user))
        EXPECT_EQ(e.path().filename().string().find(".copying"), std::string::npos) << e.path();
}

TEST(ProgramPlace, UnwritableUserFolderIsReported) {
    test::TempDir dir;
    const fs::path templates = dir.Path() / "share/rvm";
    fs::create_directories(templates);
    WriteFileBytes((templates / "qm.rav").string(), "x");
    // A file where the folder should be.
    WriteFileBytes(dir.File("rvm"), "");
    try {
        CopyMissingTemplates(templates, dir.Path() / "rvm/inner");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Не мога да създам папката " + dir.File("rvm/inner"));
    }
}

// Sets an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(name, value.c_str());
    }
    ~EnvValue() { Set(name_, old_ ? old_->c_str() : nullptr); }

private:
#ifdef _WIN32
    static void Set(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }
#else
    static void Set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
#endif
    const char* name_;
    std::optional<std::string> old_;
};

// Where the system keeps a user's program data.
#ifdef _WIN32
constexpr const char* kPerUserVariable = "APPDATA";
#else
constexpr const char* kPerUserVariable = "XDG_DATA_HOME";
#endif

TEST(ProgramPlace, FoldersOfInstalledAndPortableCopies) {
    test::TempDir dir;
    const EnvValue xdg(kPerUserVariable, (dir.Path() / "xdg").string());
    const fs::path prefix = dir.Path() / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/rvm/data");
    WriteFileBytes((prefix / "share/rvm/qm.rav").string(), "letter");

    // Without the marker the program's own folder, and nothing is made.
    EXPECT_EQ(FoldersForProgramIn(prefix / "bin").AppDir(), (prefix / "bin" / "").string());
    EXPECT_FALSE(fs::exists(dir.Path() / "xdg"));

    WriteFileBytes((prefix / "share/rvm" / InstalledMarkerName).string(), "");
    const AppFolders installed = FoldersForProgramIn(prefix / "bin");
    EXPECT_EQ(installed.AppDir(), (dir.Path() / "xdg" / "rvm" / "").string());
    EXPECT_EQ(installed.DataDir(), (dir.Path() / "xdg" / "rvm" / "data" / "").string());
    EXPECT_EQ(ReadFileBytes(installed.AppDir() + "qm.rav"), "letter");
    EXPECT_TRUE(fs::is_directory(installed.DataDir()));
}

}  // namespace
}  // namespace rvm
