// A table another dBase program made with columns narrower than the layout,
// or without one of them, is refused before anything is read or written:
// marks would be cut ("000" for a file number) and sent rows taken for
// pending ones.

#include <gtest/gtest.h>

#include <strings.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/art123/export.h"
#include "core/art62/export.h"
#include "core/base/table_layout.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_register.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/program_folder.h"
#include "support/tables.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;
using test::ReadFileBytes;

// `specs` with the column `name` given `width`, or left out for width 0.
std::vector<std::string> Altered(const std::vector<std::string>& specs, const std::string& name,
                                 int width) {
    std::vector<std::string> out;
    for (const std::string& spec : specs) {
        if (strncasecmp(spec.c_str(), (name + ";").c_str(), name.size() + 1) != 0) {
            out.push_back(spec);
        } else if (width > 0) {
            out.push_back(name + ";C;" + std::to_string(width) + ";0");
        }
    }
    return out;
}

// A program folder whose active employer is 121759222, with the counter at
// 7, where `table` has been made anew in `specs` with one pending row.
struct Folder {
    Folder(const std::string& table, const std::vector<std::string>& specs) {
        RunBootstrap(p.folders, nullptr);
        SaveParameters(p.folders, ParameterMode::New,
                       test::CompleteEmployer("Фирма", "121759222", 1), true, false, nullptr);
        SetFileCounter(p.folders, 7);
        fs::remove(p.Data(table));
        test::CreateTable(p.Data(table), specs);
        if (table != EmployerTableName) test::AddRow(p.Data(table), {{"F1", "01"}});
    }
    std::string State() const {
        std::string all = ReadFileBytes(p.App("qm.ini"));
        for (const auto& e : fs::directory_iterator(p.folders.DataDir()))
            all += e.path().filename().string() + ReadFileBytes(e.path().string());
        return all;
    }
    ProgramFolder p;
};

TEST(TableLayout, ATableNotInTheLayoutIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        std::string table;
        std::vector<std::string> specs;
        std::function<void(const AppFolders&)> operation;
        const char* names;  // what the message must name
    } cases[] = {
        {"Art. 62 export, file number 3 wide", Art62TableName,
         Altered(Art62FieldSpecs(), "INTID", 3),
         [](const AppFolders& f) { ExportArt62(f, "121759222", "121759222"); }, "INTID"},
        {"Art. 62 export, no sent mark", Art62TableName, Altered(Art62FieldSpecs(), "EXPORTED", 0),
         [](const AppFolders& f) { ExportArt62(f, "121759222", "121759222"); }, "EXPORTED"},
        {"Art. 123 export, file name cut", Art123TableName,
         Altered(Art123FieldSpecs(), "FILENAME", 10),
         [](const AppFolders& f) {
             ExportArt123(f, {"01", "0", "5", "121759222", "01.03.2025", ""}, "121759222");
         },
         "FILENAME"},
        {"the register's counter", EmployerTableName, Altered(EmployerFieldSpecs(), "INTCNT", 2),
         [](const AppFolders& f) {
             StoreCounterTextToRegister(f, "121759222", "1", "00123", nullptr);
         },
         "INTCNT"},
    };
    for (const auto& c : cases) {
        Folder f(c.table, c.specs);
        const std::string before = f.State();
        try {
            c.operation(f.p.folders);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << c.what << ": "
                                                                               << e.what();
            EXPECT_NE(std::string(e.what()).find("не е във формата на програмата"),
                      std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_TRUE(f.State() == before) << c.what << ": the folder changed";
    }
}

TEST(TableLayout, TheProgramsOwnTablesPass) {
    ProgramFolder p;
    RunBootstrap(p.folders, nullptr);
    EXPECT_NO_THROW(RequireNotificationLayout(p.folders, NotificationKind::Art62));
    EXPECT_NO_THROW(RequireNotificationLayout(p.folders, NotificationKind::Art123));
    EXPECT_NO_THROW(RequireLayout(p.Data(EmployerTableName), EmployerFieldSpecs()));
}

}  // namespace
}  // namespace rvm
