// A kill at any system call that writes, renames or deletes, during each
// operation that changes the program folder: the next start must open the
// folder without help and find it as it was before the operation or as it is
// after it. The operation runs in a child process under strace, which kills
// it on entry to the Nth call of one system call, for every N the operation
// makes.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;

const char* const kSyscalls[] = {"write",  "pwrite64", "rename",    "renameat2", "unlink",
                                 "fsync",  "fdatasync", "ftruncate", "link"};

int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = ::pclose(pipe);
    if (output) *output = std::move(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Peer(const std::string& args) { return std::string(RVM_FOLDER_PEER) + " " + args; }

// The leak checker of a sanitizer build refuses to run under a tracer; the
// traced runs are about kills, not leaks.
std::string Traced(const std::string& straceArgs, const std::string& peerArgs) {
    return "ASAN_OPTIONS=detect_leaks=0 strace -f -qq " + straceArgs + " " + Peer(peerArgs);
}

std::string Snapshot(const fs::path& dir) {
    std::string out;
    EXPECT_EQ(Shell(Peer("snapshot " + dir.string()), &out), 0);
    return out;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// "switch 123 1" on folder F is "switch F 123 1".
std::string OperationOn(const std::string& operation, const fs::path& folder) {
    const std::size_t blank = operation.find(' ');
    if (blank == std::string::npos) return operation + " " + folder.string();
    return operation.substr(0, blank) + " " + folder.string() + operation.substr(blank);
}

bool StraceWorks() { return Shell("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null true") == 0; }

// How often the operation makes each of the system calls, from one traced run.
std::map<std::string, int> CountCalls(const fs::path& folder, const std::string& operation) {
    const std::string log = (folder.parent_path() / "calls.log").string();
    std::string set;
    for (const char* s : kSyscalls) set += std::string(set.empty() ? "" : ",") + s;
    EXPECT_EQ(Shell(Traced("-o " + log + " -e trace=" + set, OperationOn(operation, folder))), 0);
    std::map<std::string, int> counts;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::size_t start = line.find_first_not_of("0123456789 ");
        std::size_t paren = line.find('(', start);
        if (start != std::string::npos && paren != std::string::npos)
            ++counts[line.substr(start, paren - start)];
    }
    return counts;
}

struct Case {
    const char* setup;      // how the folder is prepared
    const char* operation;  // what is killed
    bool startFinishesIt;   // the start itself is the operation: only "after" counts
};

class CrashSafety : public ::testing::TestWithParam<Case> {};

TEST_P(CrashSafety, NextStartFindsTheFolderBeforeOrAfterTheOperation) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    const Case c = GetParam();
    test::TempDir dir;
    const fs::path base = dir.Path() / "base", work = dir.Path() / "work";
    fs::create_directories(base / "data");
    ASSERT_EQ(Shell(Peer(std::string(c.setup) + " " + base.string())), 0);
    const std::string before = Snapshot(base);

    CopyFolder(base, work);
    ASSERT_EQ(Shell(Peer(OperationOn(c.operation, work))), 0);
    ASSERT_EQ(Shell(Peer("start " + work.string())), 0);
    const std::string after = Snapshot(work);
    ASSERT_NE(before, after) << "the operation changes nothing";

    CopyFolder(base, work);
    const std::map<std::string, int> counts = CountCalls(work, c.operation);
    int kills = 0;
    for (const auto& [syscall, count] : counts) {
        for (int n = 1; n <= count; ++n) {
            CopyFolder(base, work);
            const int rc = Shell(Traced("-o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                                            ":signal=SIGKILL:when=" + std::to_string(n),
                                        OperationOn(c.operation, work)));
            const std::string where = syscall + " #" + std::to_string(n);
            if (rc == 0) continue;  // that call came after the last change
            ++kills;
            ASSERT_EQ(Shell(Peer("start " + work.string())), 0) << "start fails after a kill at " << where;
            const std::string found = Snapshot(work);
            if (c.startFinishesIt)
                ASSERT_EQ(found, after) << "kill at " << where;
            else
                ASSERT_TRUE(found == before || found == after)
                    << "kill at " << where << "\n--- found\n" << found;
        }
    }
    EXPECT_GT(kills, 0);
    RecordProperty("kills", kills);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CrashSafety,
    ::testing::Values(
        // Settings repair, register upgrade, first creation of the tables and
        // migration of both 2017 tables, all in one start.
        Case{"old", "start", true},
        Case{"two", "switch 123456786 1", false},
        Case{"two", "new", false},
        Case{"two", "edit", false},
        Case{"two", "next-counter", false},
        Case{"two", "append", false},
        Case{"two", "change-row", false},
        Case{"two", "pack", false}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.operation;
        name = name.substr(0, name.find(' '));
        std::erase(name, '-');
        return name;
    });

// The peer's operations of one kind of export: the folder it starts from,
// the export and the state that must agree.
struct ExportKind {
    const char* table;   // "export-table"
    const char* run;     // "export"
    const char* state;   // "export-state"
};
const ExportKind kArt62Export{"export-table", "export", "export-state"};
const ExportKind kArt123Export{"export123-table", "export123", "export123-state"};

std::string ExportState(const ExportKind& kind, const fs::path& folder) {
    std::string out;
    EXPECT_EQ(Shell(Peer(std::string(kind.state) + " " + folder.string()), &out), 0);
    return out;
}

// The export writes its file and marks its rows: after a kill at any of
// those calls and the next start, either no row carries the new file number
// and there is no file, or the file is there and its re-creation from the
// table is the same file. The counter may have moved in the first case.
void KillTheExportAnywhere(const ExportKind& kind) {
    test::TempDir dir;
    const fs::path base = dir.Path() / "base", work = dir.Path() / "work";
    fs::create_directories(base / "data");
    ASSERT_EQ(Shell(Peer(std::string(kind.table) + " " + base.string())), 0);
    const std::string before = ExportState(kind, base);
    ASSERT_NE(before.find("re-creation: no rows of 00008"), std::string::npos)
        << before;

    CopyFolder(base, work);
    ASSERT_EQ(Shell(Peer(std::string(kind.run) + " " + work.string())), 0);
    const std::string after = ExportState(kind, work);
    ASSERT_NE(after.find("time stamps of 00008: 1\n"), std::string::npos) << after;
    ASSERT_NE(after.find("re-creation: the same file"), std::string::npos) << after;

    CopyFolder(base, work);
    const std::map<std::string, int> counts = CountCalls(work, kind.run);
    int kills = 0;
    for (const auto& [syscall, count] : counts) {
        for (int n = 1; n <= count; ++n) {
            CopyFolder(base, work);
            const int rc = Shell(Traced("-o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                                            ":signal=SIGKILL:when=" + std::to_string(n),
                                        std::string(kind.run) + " " + work.string()));
            const std::string where = syscall + " #" + std::to_string(n);
            if (rc == 0) continue;
            ++kills;
            ASSERT_EQ(Shell(Peer("start " + work.string())), 0) << "start fails after a kill at " << where;
            const std::string found = ExportState(kind, work);
            ASSERT_TRUE(found == before || found == after)
                << "kill at " << where << "\n--- found\n" << found;
        }
    }
    EXPECT_GT(kills, 10);
    ::testing::Test::RecordProperty("kills", kills);
}

// A call that fails from some point on, as on a full or failing disk: the
// export says whether its file was written. When it was not, the next start
// finds the folder as before; when it was, the next export completes the
// marks before anything else, and the folder is as after a whole export.
void FailTheExportAnywhere(const ExportKind& kind) {
    test::TempDir dir;
    const fs::path base = dir.Path() / "base", work = dir.Path() / "work";
    fs::create_directories(base / "data");
    ASSERT_EQ(Shell(Peer(std::string(kind.table) + " " + base.string())), 0);
    const std::string before = ExportState(kind, base);
    CopyFolder(base, work);
    ASSERT_EQ(Shell(Peer(std::string(kind.run) + " " + work.string())), 0);
    const std::string after = ExportState(kind, work);

    CopyFolder(base, work);
    const std::map<std::string, int> counts = CountCalls(work, kind.run);
    std::map<std::string, int> outcomes;
    for (const auto& [syscall, count] : counts) {
        if (syscall == "write") continue;  // the peer's own output
        for (int n = 1; n <= count; ++n) {
            CopyFolder(base, work);
            std::string out;
            ASSERT_EQ(Shell(Traced("-o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                                       ":error=EIO:when=" + std::to_string(n) + "+",
                                   std::string(kind.run) + " " + work.string()),
                            &out),
                      0);
            const std::string where = syscall + " #" + std::to_string(n) + "\n" + out;
            const std::string outcome = out.substr(0, out.find('\n'));
            ++outcomes[outcome];
            if (outcome == "outcome: nothing") {
                EXPECT_NE(out.find("нито един запис не е отбелязан"), std::string::npos) << where;
                ASSERT_EQ(Shell(Peer("start " + work.string())), 0) << where;
                ASSERT_EQ(ExportState(kind, work), before) << where;
            } else if (outcome == "outcome: written") {
                EXPECT_NE(out.find("ще бъде довършено"), std::string::npos) << where;
                ASSERT_EQ(Shell(Peer(std::string(kind.run) + " " + work.string())), 0) << where;
                ASSERT_EQ(ExportState(kind, work), after) << where;
            } else {
                ASSERT_EQ(outcome, "outcome: marked") << where;
                ASSERT_EQ(Shell(Peer("start " + work.string())), 0) << where;
                ASSERT_EQ(ExportState(kind, work), after) << where;
            }
        }
    }
    EXPECT_GT(outcomes["outcome: nothing"], 0);
    EXPECT_GT(outcomes["outcome: written"], 0);
    for (const auto& [outcome, times] : outcomes)
        ::testing::Test::RecordProperty(outcome.substr(9), times);
}

TEST(ExportCrashSafety, MarksAndFileAgreeAfterAKillAnywhere) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    KillTheExportAnywhere(kArt62Export);
}

TEST(ExportCrashSafety, AFailingCallIsToldAndCompleted) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    FailTheExportAnywhere(kArt62Export);
}

// The Art. 123 export, from a table with a pending row among the rows of an
// earlier file: that row goes into the new file with the two at the end.
TEST(ExportCrashSafety, Art123MarksAndFileAgreeAfterAKillAnywhere) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    KillTheExportAnywhere(kArt123Export);
}

TEST(ExportCrashSafety, Art123AFailingCallIsToldAndCompleted) {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    FailTheExportAnywhere(kArt123Export);
}

}  // namespace
}  // namespace rvm
