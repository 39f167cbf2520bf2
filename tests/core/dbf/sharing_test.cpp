// Sharing and locking between openers of one table, in this process and in a
// second one (the dbfpeer helper).

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/format.h"
#include "core/dbf/table_file.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/peer.h"
#include "support/tables.h"
#include "support/error_text.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::Peer;
using test::ErrorOf;
using test::TempDir;

class SharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateTable(path_, Art62FieldSpecs());
        // The writer lives only inside SetUp, so its handle is closed before any test opens the
        // table in a conflicting mode. The three rows carry F7 values row1, row2 and row3.
        DbfTable t(path_, TableAccess::ReadWrite);
        for (int i = 0; i < 3; ++i) {
            t.Append();
            t.PutFieldString("F7", "row" + std::to_string(i + 1));
            t.Post();
        }
    }

    TempDir dir_;
    // path_ is built from dir_ and denied_ from path_, so these three members must stay declared
    // in this order: members initialize in declaration order, and moving one up would read an
    // unconstructed member.
    std::string path_ = dir_.File("UTD62_2025.DBF");
    // This is the exact message expected whenever an open is refused because of another opener's
    // sharing mode.
    std::string denied_ = "Access denied to file " + path_;
};

TEST_F(SharingTest, ExclusiveAndSharedOpenersExcludeEachOtherInOneProcess) {
    {
        DbfTable shared(path_, TableAccess::Read);
        // Within one process, an exclusive open is refused while a shared opener is alive.
        EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::Exclusive); }), denied_);
        // ReadWrite counts as a shared opener, so it sits beside the Read opener without error.
        DbfTable another(path_, TableAccess::ReadWrite);  // shared openers live together
    }
    {
        DbfTable exclusive(path_, TableAccess::Exclusive);
        EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::Read); }), denied_);
        EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::ExclusiveRead); }), denied_);
        // A DbfDataSet that opens by folder and table name meets the same refusal as a direct
        // DbfTable.
        DbfDataSet ds;
        ds.SetDatabaseName(dir_.Path().string());
        ds.SetTableName("UTD62_2025.DBF");
        EXPECT_EQ(ErrorOf([&] { ds.Open(); }), denied_);
    }
    // All earlier openers were destroyed at the end of their scopes, so an exclusive open now
    // succeeds; this shows the handles release their hold on destruction.
    DbfTable again(path_, TableAccess::Exclusive);  // free once the others are gone
}

TEST_F(SharingTest, ExclusiveOpeningFailsWhileAnotherProcessHoldsTheTable) {
    // The peer process holds the table first in shared mode and then in exclusive mode. Its
    // "ready" line means it has the table open before this side tries.
    for (const char* mode : {"shared", "exclusive"}) {
        Peer peer({RVM_PEER, "open", path_, mode});
        ASSERT_EQ(peer.ReadLine(), "ready") << mode;
        // Had the exclusive open gone through, the lambda would also pack the table. The expected
        // outcome is the denial message either way.
        EXPECT_EQ(ErrorOf([&] {
                      DbfTable t(path_, TableAccess::Exclusive);
                      t.PackTable();
                  }),
                  denied_)
            << mode;
        // Only an exclusive holder in the other process also blocks a plain shared read.
        if (std::string(mode) == "exclusive") {
            EXPECT_EQ(ErrorOf([&] { DbfTable(path_, TableAccess::Read); }), denied_);
        }
        // Each peer must finish with status 0 before the next mode starts, so the two peers never
        // hold the table at once.
        EXPECT_EQ(peer.Finish(), 0);
    }
    DbfTable t(path_, TableAccess::Exclusive);
    t.PackTable();
}

// The peer locks record 2 only, so the table stays open for shared use and every other record
// stays free.
TEST_F(SharingTest, RecordLockedByAnotherProcess) {
    Peer peer({RVM_PEER, "lock-record", path_, "2"});
    ASSERT_EQ(peer.ReadLine(), "ready");

    DbfDataSet ds;
    ds.SetDatabaseName(dir_.Path().string());
    ds.SetTableName("UTD62_2025.DBF");
    ds.Open();
    ds.SetRecNo(2);
    EXPECT_EQ(ErrorOf([&] { ds.Edit(); }), "Record is locked by another user");
    // A refused Edit leaves the data set in Browse, not half in Edit.
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ErrorOf([&] { ds.Delete(); }), "Record is locked by another user");
    ds.SetRecNo(3);
    ds.Edit();  // other records are free
    ds.Cancel();

    // Once the peer has finished, record 2's lock is gone and the edit and post go through.
    EXPECT_EQ(peer.Finish(), 0);
    ds.SetRecNo(2);
    ds.Edit();
    ds.SetFieldText("F7", "mine");
    ds.Post();
    EXPECT_EQ(ds.GetFieldString("F7"), "mine");
}

TEST_F(SharingTest, AppendWaitsForTheAppendLockThenGivesUp) {
    // Other programs on a shared folder wait five seconds too.
    EXPECT_EQ(TableFileOptions{}.appendLockWait, std::chrono::seconds(5));
    // The wait is cut to 500 ms to keep the test fast. The 9/10 slack accepts anything from 450 ms
    // up for timer granularity.
    const auto wait = std::chrono::milliseconds(500);

    Peer peer({RVM_PEER, "lock-append", path_});
    ASSERT_EQ(peer.ReadLine(), "ready");
    DbfTable t(path_, TableAccess::ReadWrite, {.appendLockWait = wait});
    t.Append();
    t.PutFieldString("F7", "late");
    auto start = std::chrono::steady_clock::now();
    // The appended buffer is still pending after this failure, and the record count stays at 3.
    EXPECT_EQ(ErrorOf([&] { t.Post(); }), "Can not Lock file " + path_);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, wait * 9 / 10);
    EXPECT_EQ(t.RecordCount(), 3u);

    // Once the other side lets go, the same record goes in.
    EXPECT_EQ(peer.Finish(), 0);
    // This Post retries the same pending record, which was not discarded by the failed attempt.
    t.Post();
    EXPECT_EQ(t.RecordCount(), 4u);
    EXPECT_EQ(t.GetFieldString("F7"), "late");
}

TEST_F(SharingTest, TwoProcessesAppendingTogetherLoseNothing) {
    CreateTable(dir_.File("both.dbf"), Art62FieldSpecs());
    const std::string both = dir_.File("both.dbf");
    // Each peer is a separate program appending 1000 rows tagged A1..A1000 or B1..B1000. The
    // threads only let both run at the same time.
    std::thread a([&] { test::RunProgram({RVM_PEER, "append", both, "1000", "A"}); });
    std::thread b([&] { test::RunProgram({RVM_PEER, "append", both, "1000", "B"}); });
    a.join();
    b.join();

    DbfTable t(both, TableAccess::Read);
    EXPECT_EQ(t.RecordCount(), 2000u);
    std::set<std::string> values;
    for (t.GotoTop(); !t.Eof(); t.Next()) {
        EXPECT_FALSE(t.Deleted());
        values.insert(t.GetFieldString("F7"));
    }
    // 2000 distinct values means no append overwrote another.
    EXPECT_EQ(values.size(), 2000u);
    EXPECT_TRUE(values.count("A1") && values.count("A1000") && values.count("B1000"));
    auto size = std::filesystem::file_size(both);
    // The file holds the 1729-byte header, 2000 records of 1794 bytes and one end byte: 1729 +
    // 3588000 + 1 = 3589730.
    EXPECT_EQ(size, 1729u + 2000u * 1794u + 1u);
}

TEST_F(SharingTest, LocksAreCountedPerOpenTable) {
    // Two TableFile objects on one path stand for two openers in one process; record locks are
    // checked between them.
    TableFile mine(path_, true, true);
    TableFile other(path_, true, true);
    mine.LockRecord(1);
    // A second lock on the same record by the same opener nests; a different record is refused
    // while one is held.
    mine.LockRecord(1);  // nested
    EXPECT_EQ(ErrorOf([&] { mine.LockRecord(2); }), "Another lock active on file " + path_);
    EXPECT_EQ(ErrorOf([&] { other.LockRecord(1); }), "Record is locked by another user");
    mine.UnlockRecord(1);
    // One unlock only lowers the nesting count, so record 1 stays locked against the other opener
    // until the second unlock.
    EXPECT_EQ(ErrorOf([&] { other.LockRecord(1); }), "Record is locked by another user");
    mine.UnlockRecord(1);
    other.LockRecord(1);
    other.UnlockRecord(1);

    // The lock bytes lie where other programs look for them.
    EXPECT_EQ(DefaultLockProtocol::RecordByte(1, 1729, 1794, false), (1 << 30) + 1729);
    EXPECT_EQ(DefaultLockProtocol::RecordByte(3, 1729, 1794, false),
              (1 << 30) + 1729 + 2 * 1794);
    EXPECT_EQ(DefaultLockProtocol::RecordByte(3, 1729, 1794, true), 2147483646 - 3);
}

}  // namespace
}  // namespace rvm::dbf
