// Any file the program opens by name may have a pipe or a folder put in its
// place: opening it never waits for a writer, and the user is told what is
// wrong. Each opening runs apart from the test (test::OutcomeApart), so that
// one that waits cannot hold the tests up.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/app/bootstrap.h"
#include "core/art62/art62_file.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/notifications/export_outcome.h"
#include "core/reports/report_project.h"
#include "core/validation/classifier_db.h"
#include "core/validation/pick_list.h"
#include "core/xml/notification_document.h"
#include "support/apart.h"
#include "support/program_folder.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;

TEST(NamedFiles, APipeOrFolderInAFilesPlaceIsRefusedAtOnce) {
    const struct {
        const char* what;
        const char* name;  // in the program folder
        bool byNameOnly;   // the program finds it by its name, not by a path given
        std::function<std::string(const AppFolders&, const std::string& path)> open;
        const char* says;
    } cases[] = {
        {"the settings at start-up", "qm.ini", true,
         [](const AppFolders& folders, const std::string&) {
             RunBootstrap(folders, nullptr);
             return std::string("started");
         },
         "това не е обикновен файл"},
        {"the journal of an unfinished operation", "rvm.journal", true,
         [](const AppFolders& folders, const std::string&) {
             FolderLock lock(folders);
             ReadJournal(folders);
             return std::string("read");
         },
         "е повреден"},
        {"the report project", "qm.rav", false,
         [](const AppFolders&, const std::string& path) {
             report::ReportProject::Open(path);
             return std::string("opened");
         },
         "това не е обикновен файл"},
        {"the classifiers for a lookup", "data/NKPD2006.db", false,
         [](const AppFolders&, const std::string& path) {
             ClassifierDb classifiers(path);
             return classifiers.LookupNkpd("24116004");
         },
         "папка, канал или устройство"},
        {"the classifiers for a pick list", "data/NKPD2006.db", false,
         [](const AppFolders&, const std::string& path) {
             PickListRows::Read(path, PickListKind::Occupations);
             return std::string("read");
         },
         "папка, канал или устройство"},
        {"a file to check", "data/RVM1_00001.xml", false,
         [](const AppFolders&, const std::string& path) {
             ReadNotificationFile(Art62Format(), path);
             return std::string("read");
         },
         "не може да бъде прочетен"},
        {"a file to copy", "data/RVM1_00001.xml", false,
         [](const AppFolders& folders, const std::string& path) {
             return std::string(CopyIntoFolder(path, folders.AppDir()) ? "copied" : "not copied");
         },
         "not copied"},
    };
    for (const auto& c : cases) {
        for (const bool pipe : {true, false}) {
            test::ProgramFolder p;
            std::string path = p.App(c.name);
            std::optional<test::IdlePipe> idle;
            if (pipe) {
                idle.emplace(path);
                ASSERT_TRUE(idle->Made()) << c.what;
                // Windows has no pipe in a folder: a file found by its name
                // alone cannot be one there, and the folder row covers it.
                if (idle->Path() != path && c.byNameOnly) continue;
                path = idle->Path();
            } else {
                fs::create_directory(path);
            }
            const std::string said = test::OutcomeApart([&] { return c.open(p.folders, path); });
            EXPECT_NE(said.find(c.says), std::string::npos)
                << c.what << (pipe ? ", a pipe: " : ", a folder: ") << said;
        }
    }
}

}  // namespace
}  // namespace rvm
