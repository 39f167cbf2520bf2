// Two programs on one program folder: the window and the command-line tool,
// or two copies of the program on a shared drive. Every operation that
// changes several files holds the folder; the other waits a moment and is
// refused without having changed anything, and a number is used once.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/art123/entry_rules.h"
#include "core/art123/export.h"
#include "core/art62/export.h"
#include "core/base/data_files.h"
#include "core/base/folder_lock.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "core/notifications/notification_tables.h"
#include "core/text/trim.h"
#include "support/peer.h"
#include "support/program_folder.h"
#include "support/tables.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;

// Every file of both folders with its bytes.
std::map<std::string, std::string> Contents(const AppFolders& f) {
    std::map<std::string, std::string> out;
    for (const std::string& dir : {f.AppDir(), f.DataDir()})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                out[e.path().string()] = test::ReadFileBytes(e.path().string());
    return out;
}

void Prepare(const ProgramFolder& p, const char* setup) {
    ASSERT_EQ(test::RunProgram({RVM_FOLDER_PEER, setup, p.dir.Path().string()}), 0);
}

std::string Busy(const ProgramFolder& p) {
    return "Друга програма работи с папката " + p.dir.Path().string() + ". Опитайте отново.";
}

Cp1251 Active(const AppFolders& f) { return Cp1251(Trim(ActiveEmployerId(f))); }

TEST(FolderLock, AnOperationInAnotherProgramKeepsEveryOtherOut) {
    ProgramFolder p;
    Prepare(p, "export-both-tables");
    SetFolderLockWait(100);

    // The other program has written its journal and not yet carried it out.
    test::Peer other({RVM_FOLDER_PEER, "hold-journal", p.dir.Path().string()});
    ASSERT_EQ(other.ReadLine(), "ready");
    const auto before = Contents(p.folders);
    ASSERT_TRUE(fs::exists(p.App(JournalFileName)));

    const AppFolders& f = p.folders;
    const struct {
        const char* name;
        std::function<void()> run;
    } operations[] = {
        {"start", [&] { RunBootstrap(f, nullptr); }},
        {"counters at start", [&] { AgreeCounters(f, nullptr); }},
        {"Art. 62 export", [&] { ExportArt62(f, Active(f), Active(f)); }},
        {"Art. 123 export",
         [&] { ExportArt123(f, HeaderOfLastRow(f), Active(f)); }},
        {"Art. 62 re-creation", [&] { RecreateArt62File(f, Active(f), "00007"); }},
        {"Art. 123 re-creation", [&] { RecreateArt123File(f, "00007"); }},
        {"file counter", [&] { NextFileCounter(f); }},
        {"parameters",
         [&] {
             EmployerParameters v = ParametersFromSettings(f);
             v.phone = "02 123 456";
             SaveParameters(f, ParameterMode::EditActive, v, false, true, nullptr);
         }},
        {"pack after close", [&] { PackActiveTable(f, NotificationKind::Art62); }},
    };
    for (const auto& op : operations) {
        try {
            op.run();
            ADD_FAILURE() << op.name << ": not refused";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(Busy(p)), std::string::npos)
                << op.name << ": " << e.what();
        }
        EXPECT_EQ(Contents(f), before) << op.name;
    }

    // The tool waits its moment too and says why it did nothing.
    std::string said;
    EXPECT_EQ(test::RunProgram(RVM_TOOL, "export 62 " + p.dir.Path().string(), said), 2)
        << said;
    EXPECT_NE(said.find(Busy(p)), std::string::npos) << said;
    EXPECT_EQ(Contents(f), before);

    // A program killed while holding the folder holds nothing; the next start
    // finishes what it committed to.
    other.Kill();
    RunBootstrap(f, nullptr);
    EXPECT_FALSE(fs::exists(p.App(JournalFileName)));
    EXPECT_EQ(test::ReadFileBytes(p.Data("held.txt")), "held");
    EXPECT_FALSE(p.HasData("~rvmheld.tmp"));
}

// The column of every row of a table.
std::vector<std::string> Column(const std::string& path, const char* column) {
    std::vector<std::string> out;
    dbf::DbfTable t(path, dbf::TableAccess::Read);
    for (t.GotoTop(); !t.Eof(); t.Next()) out.push_back(t.GetFieldString(column));
    return out;
}

// Both exports started together, again and again: each takes its own
// number, writes its own file and marks its own rows, whichever goes first.
TEST(FolderLock, TwoExportsAtOnceTakeTwoNumbers) {
    ProgramFolder base;
    Prepare(base, "export-both-tables");
    for (int trial = 0; trial < 20; ++trial) {
        ProgramFolder p;
        fs::remove(p.dir.Path() / "data");
        for (const auto& e : fs::directory_iterator(base.dir.Path()))
            fs::copy(e.path(), p.dir.Path() / e.path().filename(), fs::copy_options::recursive);
        {
            test::Peer art62({RVM_FOLDER_PEER, "export", p.dir.Path().string()});
            test::Peer art123({RVM_FOLDER_PEER, "export123", p.dir.Path().string()});
            const std::string said62 = art62.ReadLine(), said123 = art123.ReadLine();
            ASSERT_EQ(said62, "outcome: marked") << "trial " << trial << ": " << art62.ReadLine();
            ASSERT_EQ(said123, "outcome: marked") << "trial " << trial << ": " << art123.ReadLine();
        }
        EXPECT_EQ(FileCounter(p.folders), 9) << "trial " << trial;
        const std::vector<std::string> numbers62 = Column(p.Data(Art62TableName), "INTID");
        const std::vector<std::string> numbers123 = Column(p.Data(Art123TableName), "INTID");
        // The rows each export took carry its number, the other's never.
        const std::string n62 = numbers62.back(), n123 = numbers123.back();
        ASSERT_NE(n62, n123) << "trial " << trial;
        EXPECT_TRUE((n62 == "00008" && n123 == "00009") || (n62 == "00009" && n123 == "00008"))
            << n62 << " " << n123;
        EXPECT_EQ(numbers62, (std::vector<std::string>{"00007", "00007", "00007", n62, "", n62}));
        EXPECT_EQ(numbers123, (std::vector<std::string>{"00007", n123, "00007", n123, n123}));
        EXPECT_TRUE(p.HasData("RVM121759222_" + n62 + ".xml"));
        EXPECT_TRUE(p.HasData("RVM123_121759222-" + n123 + ".xml"));
        EXPECT_FALSE(fs::exists(p.App(JournalFileName)));
        if (HasFailure()) break;
    }
}

// A message box the user leaves open must not keep other programs out.
TEST(FolderLock, MessagesReachTheUserOnceTheFolderIsLetGo) {
    ProgramFolder p;
    test::CreateTable(p.Data(Art62OldTableName), test::kOld62Specs);
    test::AddRow(p.Data(Art62OldTableName), {{"F4", "8001010000"}});
    int told = 0;
    RunBootstrap(p.folders, [&](const UserMessage&) {
        ++told;
        EXPECT_FALSE(FolderLock::HeldHere(p.folders));
    });
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace rvm
