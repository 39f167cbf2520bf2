// Any file the program opens by name may have a pipe or a folder put in its
// place: opening it never waits for a writer, and the user is told what is
// wrong.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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
#include "support/program_folder.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;

// What `operation` says, run in a child process so that an opening that
// waits cannot hold the tests up: its text, "error: " and the message of what
// it threw, or "hung" when it has not ended within five seconds.
std::string OutcomeOf(const std::function<std::string()>& operation) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string said;
        try {
            said = operation();
        } catch (const std::exception& e) {
            said = std::string("error: ") + e.what();
        }
        const ssize_t written = ::write(out[1], said.data(), said.size());
        ::_exit(written == ssize_t(said.size()) ? 0 : 1);
    }
    ::close(out[1]);
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::string said;
            char buffer[4096];
            for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, std::size_t(n));
            ::close(out[0]);
            return said;
        }
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
    return "hung";
}

TEST(NamedFiles, APipeOrFolderInAFilesPlaceIsRefusedAtOnce) {
    const struct {
        const char* what;
        const char* name;  // in the program folder
        std::function<std::string(const AppFolders&, const std::string& path)> open;
        const char* says;
    } cases[] = {
        {"the settings at start-up", "qm.ini",
         [](const AppFolders& folders, const std::string&) {
             RunBootstrap(folders, nullptr);
             return std::string("started");
         },
         "това не е обикновен файл"},
        {"the journal of an unfinished operation", "rvm.journal",
         [](const AppFolders& folders, const std::string&) {
             FolderLock lock(folders);
             ReadJournal(folders);
             return std::string("read");
         },
         "е повреден"},
        {"the report project", "qm.rav",
         [](const AppFolders&, const std::string& path) {
             report::ReportProject::Open(path);
             return std::string("opened");
         },
         "това не е обикновен файл"},
        {"the classifiers for a lookup", "data/NKPD2006.db",
         [](const AppFolders&, const std::string& path) {
             ClassifierDb classifiers(path);
             return classifiers.LookupNkpd("24116004");
         },
         "папка, канал или устройство"},
        {"the classifiers for a pick list", "data/NKPD2006.db",
         [](const AppFolders&, const std::string& path) {
             PickListRows::Read(path, PickListKind::Occupations);
             return std::string("read");
         },
         "папка, канал или устройство"},
        {"a file to check", "data/RVM1_00001.xml",
         [](const AppFolders&, const std::string& path) {
             ReadNotificationFile(Art62Format(), path);
             return std::string("read");
         },
         "не може да бъде прочетен"},
        {"a file to copy", "data/RVM1_00001.xml",
         [](const AppFolders& folders, const std::string& path) {
             return std::string(CopyIntoFolder(path, folders.AppDir()) ? "copied" : "not copied");
         },
         "not copied"},
    };
    for (const auto& c : cases) {
        for (const bool pipe : {true, false}) {
            test::ProgramFolder p;
            const std::string path = p.App(c.name);
            if (pipe)
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << c.what;
            else
                fs::create_directory(path);
            const std::string said = OutcomeOf([&] { return c.open(p.folders, path); });
            EXPECT_NE(said.find(c.says), std::string::npos)
                << c.what << (pipe ? ", a pipe: " : ", a folder: ") << said;
        }
    }
}

}  // namespace
}  // namespace rvm
