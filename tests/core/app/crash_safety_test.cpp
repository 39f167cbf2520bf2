// A kill at any system call that writes, renames or deletes, during each
// operation that changes the program folder: the next start must open the
// folder without help and find it as it was before the operation or as it is
// after it. The operation runs in a child process (the folder peer), killed
// on entry to the Nth call of one kind, for every N the operation makes.
//
// Two routes kill it. On Linux strace does, at the real system calls
// (write, pwrite64, rename, renameat2, unlink, fsync, fdatasync, ftruncate,
// link): that proves what reaches the system. Windows has no strace: there,
// and on Linux as well, the peer kills itself through the core's file-change
// hook (dbf/system.h), called before each call that writes, flushes,
// truncates, renames, deletes or links. A process start under Wine is slow,
// so the hook route kills at every flush, truncate, rename, delete and link
// (the steps of the write-ahead journal among them) and, where there are
// more than kEveryWriteUpTo writes, at a stride of them with the last.
// Failing calls (a full disk) only strace can inject.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/peer.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;

enum class Route { Strace, Hook };

const char* const kSyscalls[] = {"write",  "pwrite64", "rename",    "renameat2", "unlink",
                                 "fsync",  "fdatasync", "ftruncate", "link"};

// Where the hook route sees more writes than this, it kills at a stride of
// them.
constexpr int kEveryWriteUpTo = 12;

using Args = std::vector<std::string>;

Args Joined(Args first, const Args& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// "switch 123 1" on folder F is {"switch", F, "123", "1"}.
Args OperationOn(const std::string& operation, const fs::path& folder) {
    Args args;
    std::istringstream words(operation);
    for (std::string word; words >> word;) {
        args.push_back(word);
        if (args.size() == 1) args.push_back(folder.string());
    }
    return args;
}

// Runs the folder peer, under `prefix` (a tracer) when given, with `options`
// before the operation; its exit code, and in `output` its standard output.
int Peer(const Args& prefix, const Args& options, const Args& operation,
         std::string* output = nullptr) {
    std::string out;
    const int rc = test::RunProgram(
        Joined(Joined(Joined(prefix, {RVM_FOLDER_PEER}), options), operation), out, false);
    if (output) *output = std::move(out);
    return rc;
}

int Peer(const std::string& operation, const fs::path& folder, std::string* output = nullptr) {
    return Peer({}, {}, OperationOn(operation, folder), output);
}

// The leak checker of a sanitizer build refuses to run under a tracer; the
// traced runs are about kills, not leaks.
Args Strace(const Args& options) {
    return Joined({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq"}, options);
}

// Under Wine strace would see Wine's calls, not the Windows peer's.
bool StraceWorks() {
    return !std::string_view(RVM_FOLDER_PEER).ends_with(".exe") && test::RunProgram(Joined(Strace({"-o", "/dev/null"}), {"/bin/true"})) == 0;
}

std::string Snapshot(const fs::path& dir) {
    std::string out;
    EXPECT_EQ(Peer("snapshot", dir, &out), 0);
    return out;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// How often the operation makes each call of one route, from one run.
std::map<std::string, int> CountCalls(Route route, const fs::path& folder, const Args& operation) {
    const std::string log = (folder.parent_path() / "calls.log").string();
    std::map<std::string, int> counts;
    if (route == Route::Hook) {
        EXPECT_EQ(Peer({}, {"--count-calls", log}, operation), 0);
        std::ifstream in(log);
        std::string kind;
        for (int count; in >> kind >> count;) counts[kind] = count;
        return counts;
    }
    std::string set;
    for (const char* s : kSyscalls) set += std::string(set.empty() ? "" : ",") + s;
    EXPECT_EQ(Peer(Strace({"-o", log, "-e", "trace=" + set}), {}, operation), 0);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::size_t start = line.find_first_not_of("0123456789 ");
        std::size_t paren = line.find('(', start);
        if (start != std::string::npos && paren != std::string::npos)
            ++counts[line.substr(start, paren - start)];
    }
    return counts;
}

// The Ns to kill at among `count` calls of `kind`: all of them, but on the
// hook route a stride through the writes when there are many.
std::vector<int> KillPoints(Route route, const std::string& kind, int count) {
    std::vector<int> points;
    const int stride = route == Route::Hook && kind == "write" && count > kEveryWriteUpTo
                           ? (count + kEveryWriteUpTo - 1) / kEveryWriteUpTo
                           : 1;
    for (int n = 1; n <= count; n += stride) points.push_back(n);
    if (points.back() != count) points.push_back(count);
    return points;
}

// Runs the operation to be killed at the Nth call of `kind`.
int RunKilled(Route route, const std::string& kind, int n, const Args& operation) {
    if (route == Route::Hook)
        return Peer({}, {"--kill-at", kind + ":" + std::to_string(n)}, operation);
    return Peer(Strace({"-o", "/dev/null", "-e", "trace=" + kind, "-e",
                        "inject=" + kind + ":signal=SIGKILL:when=" + std::to_string(n)}),
                {}, operation);
}

// Skips a route that cannot run here.
#define RVM_REQUIRE_ROUTE(route)                                            \
    if ((route) == Route::Strace && !StraceWorks())                         \
        GTEST_SKIP() << "strace cannot trace here (it is Linux's; the hook " \
                        "route covers this system)"

struct Case {
    const char* setup;      // how the folder is prepared
    const char* operation;  // what is killed
    bool startFinishesIt;   // the start itself is the operation: only "after" counts
};

class CrashSafety : public ::testing::TestWithParam<std::tuple<Route, Case>> {};

TEST_P(CrashSafety, NextStartFindsTheFolderBeforeOrAfterTheOperation) {
    const auto [route, c] = GetParam();
    RVM_REQUIRE_ROUTE(route);
    test::TempDir dir;
    const fs::path base = dir.Path() / "base", work = dir.Path() / "work";
    fs::create_directories(base / "data");
    ASSERT_EQ(Peer(c.setup, base), 0);
    const std::string before = Snapshot(base);

    CopyFolder(base, work);
    ASSERT_EQ(Peer(c.operation, work), 0);
    ASSERT_EQ(Peer("start", work), 0);
    const std::string after = Snapshot(work);
    ASSERT_NE(before, after) << "the operation changes nothing";

    CopyFolder(base, work);
    const Args operation = OperationOn(c.operation, work);
    const std::map<std::string, int> counts = CountCalls(route, work, operation);
    int kills = 0;
    for (const auto& [kind, count] : counts) {
        for (const int n : KillPoints(route, kind, count)) {
            CopyFolder(base, work);
            const int rc = RunKilled(route, kind, n, operation);
            const std::string where = kind + " #" + std::to_string(n);
            if (rc == 0) continue;  // that call came after the last change
            ++kills;
            ASSERT_EQ(Peer("start", work), 0) << "start fails after a kill at " << where;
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
    ::testing::Combine(
        ::testing::Values(Route::Strace, Route::Hook),
        ::testing::Values(
            // Settings repair, register upgrade, first creation of the tables
            // and migration of both 2017 tables, all in one start.
            Case{"old", "start", true},
            Case{"two", "switch 123456786 1", false},
            Case{"two", "new", false},
            Case{"two", "edit", false},
            Case{"two", "next-counter", false},
            Case{"two", "append", false},
            Case{"two", "change-row", false},
            Case{"two", "pack", false})),
    [](const ::testing::TestParamInfo<std::tuple<Route, Case>>& info) {
        std::string name = std::get<1>(info.param).operation;
        name = name.substr(0, name.find(' '));
        std::erase(name, '-');
        return (std::get<0>(info.param) == Route::Strace ? "Strace_" : "Hook_") + name;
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
    EXPECT_EQ(Peer(kind.state, folder, &out), 0);
    return out;
}

// The export writes its file and marks its rows: after a kill at any of
// those calls and the next start, either no row carries the new file number
// and there is no file, or the file is there and its re-creation from the
// table is the same file. The counter may have moved in the first case.
void KillTheExportAnywhere(Route route, const ExportKind& kind) {
    test::TempDir dir;
    const fs::path base = dir.Path() / "base", work = dir.Path() / "work";
    fs::create_directories(base / "data");
    ASSERT_EQ(Peer(kind.table, base), 0);
    const std::string before = ExportState(kind, base);
    ASSERT_NE(before.find("re-creation: no rows of 00008"), std::string::npos)
        << before;

    CopyFolder(base, work);
    ASSERT_EQ(Peer(kind.run, work), 0);
    const std::string after = ExportState(kind, work);
    ASSERT_NE(after.find("time stamps of 00008: 1\n"), std::string::npos) << after;
    ASSERT_NE(after.find("re-creation: the same file"), std::string::npos) << after;

    CopyFolder(base, work);
    const Args operation = OperationOn(kind.run, work);
    const std::map<std::string, int> counts = CountCalls(route, work, operation);
    int kills = 0;
    for (const auto& [call, count] : counts) {
        for (const int n : KillPoints(route, call, count)) {
            CopyFolder(base, work);
            const int rc = RunKilled(route, call, n, operation);
            const std::string where = call + " #" + std::to_string(n);
            if (rc == 0) continue;
            ++kills;
            ASSERT_EQ(Peer("start", work), 0) << "start fails after a kill at " << where;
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
    ASSERT_EQ(Peer(kind.table, base), 0);
    const std::string before = ExportState(kind, base);
    CopyFolder(base, work);
    ASSERT_EQ(Peer(kind.run, work), 0);
    const std::string after = ExportState(kind, work);

    CopyFolder(base, work);
    const Args operation = OperationOn(kind.run, work);
    const std::map<std::string, int> counts = CountCalls(Route::Strace, work, operation);
    std::map<std::string, int> outcomes;
    for (const auto& [syscall, count] : counts) {
        if (syscall == "write") continue;  // the peer's own output
        for (int n = 1; n <= count; ++n) {
            CopyFolder(base, work);
            std::string out;
            ASSERT_EQ(Peer(Strace({"-o", "/dev/null", "-e", "trace=" + syscall, "-e",
                                   "inject=" + syscall + ":error=EIO:when=" + std::to_string(n) +
                                       "+"}),
                           {}, operation, &out),
                      0);
            const std::string where = syscall + " #" + std::to_string(n) + "\n" + out;
            const std::string outcome = out.substr(0, out.find('\n'));
            ++outcomes[outcome];
            if (outcome == "outcome: nothing") {
                EXPECT_NE(out.find("нито един запис не е отбелязан"), std::string::npos) << where;
                ASSERT_EQ(Peer("start", work), 0) << where;
                ASSERT_EQ(ExportState(kind, work), before) << where;
            } else if (outcome == "outcome: written") {
                EXPECT_NE(out.find("ще бъде довършено"), std::string::npos) << where;
                ASSERT_EQ(Peer(kind.run, work), 0) << where;
                ASSERT_EQ(ExportState(kind, work), after) << where;
            } else {
                ASSERT_EQ(outcome, "outcome: marked") << where;
                ASSERT_EQ(Peer("start", work), 0) << where;
                ASSERT_EQ(ExportState(kind, work), after) << where;
            }
        }
    }
    EXPECT_GT(outcomes["outcome: nothing"], 0);
    EXPECT_GT(outcomes["outcome: written"], 0);
    for (const auto& [outcome, times] : outcomes)
        ::testing::Test::RecordProperty(outcome.substr(9), times);
}

class ExportCrashSafety : public ::testing::TestWithParam<Route> {};

TEST_P(ExportCrashSafety, MarksAndFileAgreeAfterAKillAnywhere) {
    RVM_REQUIRE_ROUTE(GetParam());
    KillTheExportAnywhere(GetParam(), kArt62Export);
}

// The Art. 123 export, from a table with a pending row among the rows of an
// earlier file: that row goes into the new file with the two at the end.
TEST_P(ExportCrashSafety, Art123MarksAndFileAgreeAfterAKillAnywhere) {
    RVM_REQUIRE_ROUTE(GetParam());
    KillTheExportAnywhere(GetParam(), kArt123Export);
}

INSTANTIATE_TEST_SUITE_P(Routes, ExportCrashSafety,
                         ::testing::Values(Route::Strace, Route::Hook),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return std::string(info.param == Route::Strace ? "Strace" : "Hook");
                         });

TEST(ExportFailureSafety, AFailingCallIsToldAndCompleted) {
    RVM_REQUIRE_ROUTE(Route::Strace);
    FailTheExportAnywhere(kArt62Export);
}

TEST(ExportFailureSafety, Art123AFailingCallIsToldAndCompleted) {
    RVM_REQUIRE_ROUTE(Route::Strace);
    FailTheExportAnywhere(kArt123Export);
}

}  // namespace
}  // namespace rvm
