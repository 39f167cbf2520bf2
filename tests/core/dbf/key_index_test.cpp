// The index of pending keys kept in memory: it must answer exactly as an
// index file built afresh from the table would, whoever changed the table
// in between, and read the whole table again only when it has to.

#include <gtest/gtest.h>

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/key_index.h"
#include "core/records/layouts.h"
#include "support/peer.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

using test::CreateTable;
using test::TempDir;

constexpr const char* kPending = "exported<>'1'";

// A settle time of one tick of the coarsest clock a Linux file system keeps
// fine times with (100 ticks a second), in place of the production margin.
const KeyIndexOptions kQuick{.settle = std::chrono::milliseconds(10)};

// Past the settle time, so that the index trusts the state it read and only
// a real change makes it read again.
void LetTheFileSettle() { std::this_thread::sleep_for(kQuick.settle); }

int Peer(const std::vector<std::string>& args) {
    std::vector<std::string> argv{RVM_PEER};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProgram(argv);
}

class KeyIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateTable(path_, Art123FieldSpecs());
        DbfTable t(path_, TableAccess::ReadWrite);
        const std::pair<const char*, const char*> rows[] = {
            {"8001010000", ""}, {"9001010000", "1"}, {"8001010000", ""},
            {"", ""},           {"7001010000", ""},  {"9001010000", ""}};
        for (const auto& [f6, exported] : rows) {
            t.Append();
            t.PutFieldString("F6", f6);
            t.PutFieldString("EXPORTED", exported);
            t.Post();
        }
    }

    // What a fresh index file over the table answers, for every key the
    // table holds and a few it does not.
    void ExpectFreshAnswers(const KeyIndex& index, const std::string& when) {
        std::set<std::string> searches = {"", "1", "800101000", "80010100000", "8001010000 "};
        {
            DbfTable t(path_, TableAccess::Read);
            t.ShowDeleted(true);
            for (t.GotoTop(); !t.Eof(); t.Next()) searches.insert(t.GetFieldString("F6"));
        }
        const std::string fresh = scratch_.File("fresh.ntx");
        DbfTable t(path_, TableAccess::Read);
        t.CreateIndex(fresh, "fresh", kPending, "f6");
        t.ShowDeleted(false);
        t.OpenIndex(fresh, "fresh");
        for (const auto& search : searches)
            EXPECT_EQ(int(index.Find(search)), t.FindKey("fresh", search))
                << when << ", searching \"" << search << "\"";
    }

    TempDir dir_;
    TempDir scratch_;
    std::string path_ = dir_.File("UTD123_2025.DBF");
};

TEST_F(KeyIndexTest, SeesEveryChangeAnotherProcessMakes) {
    KeyIndex index(path_, kPending, "f6", kQuick);
    LetTheFileSettle();
    index.Update();
    ExpectFreshAnswers(index, "at first");
    ASSERT_EQ(index.FullReads(), 1u);

    struct Case {
        const char* what;
        std::vector<std::string> peer;
    } cases[] = {
        {"a pending row added", {"add", path_, "F6", "6001010000"}},
        {"an exported row added", {"add", path_, "F6", "5001010000", "EXPORTED", "1"}},
        {"an earlier row takes a later row's key", {"put", path_, "2", "EXPORTED", " "}},
        {"a key changed", {"put", path_, "1", "F6", "7001010000"}},
        {"the lowest row of a key deleted", {"delete", path_, "5"}},
        {"a row marked exported", {"put", path_, "3", "EXPORTED", "1"}},
        {"a blank key filled", {"put", path_, "4", "F6", "6001010000"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Peer(c.peer), 0) << c.what;
        const std::uint64_t reads = index.FullReads();
        index.Update();
        EXPECT_EQ(index.FullReads(), reads + 1) << c.what;
        ExpectFreshAnswers(index, c.what);
        // Once the file has settled, nothing more is read while nobody
        // writes.
        LetTheFileSettle();
        index.Update();
        const std::uint64_t settled = index.FullReads();
        index.Update();
        EXPECT_EQ(index.FullReads(), settled) << c.what;
    }
}

TEST_F(KeyIndexTest, FollowsThisProcesssWritesWithoutReadingAgain) {
    KeyIndex index(path_, kPending, "f6", kQuick);
    LetTheFileSettle();
    index.Update();
    ASSERT_EQ(index.FullReads(), 1u);

    DbfDataSet ds;
    ds.SetDatabaseName(dir_.Path().string());
    ds.SetTableName("UTD123_2025.DBF");
    ds.Open();
    auto change = [&](std::uint32_t n, const char* column, const char* value) {
        ds.SetRecNo(n);
        ds.Edit();
        ds.SetFieldText(column, value);
        ds.Post();
    };
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a row appended",
         [&] {
             ds.Append();
             ds.SetFieldText("F6", "6001010000");
             ds.Post();
         }},
        {"a row appended with a key already pending",
         [&] {
             ds.Append();
             ds.SetFieldText("F6", "7001010000");
             ds.Post();
         }},
        {"a key changed", [&] { change(1, "F6", "9001010000"); }},
        {"a row marked exported", [&] { change(6, "EXPORTED", "1"); }},
        {"an exported row made pending", [&] { change(2, "EXPORTED", ""); }},
        {"a column outside the key changed", [&] { change(3, "F8", "IVAN"); }},
        {"a row deleted",
         [&] {
             ds.SetRecNo(5);
             ds.Delete();
         }},
        {"a row written by a table object",
         [&] {
             DbfTable t(path_, TableAccess::ReadWrite);
             t.Go(4);
             t.Edit();
             t.PutFieldString("F6", "8001010000");
             t.Post();
         }},
    };
    for (const auto& c : cases) {
        const std::uint64_t version = index.Version();
        c.write();
        index.Update();
        EXPECT_EQ(index.FullReads(), 1u) << c.what;
        ExpectFreshAnswers(index, c.what);
        if (std::string(c.what) == "a column outside the key changed")
            EXPECT_EQ(index.Version(), version) << "the entries stay as they were";
        else
            EXPECT_NE(index.Version(), version) << c.what;
    }
}

TEST_F(KeyIndexTest, ReadsAgainWhenInDoubt) {
    KeyIndex index(path_, kPending, "f6", kQuick);
    LetTheFileSettle();
    index.Update();

    // Another process writes, then this one: this process's write cannot
    // vouch for the other's.
    ASSERT_EQ(Peer({"put", path_, "1", "F6", "1111111111"}), 0);
    {
        DbfTable t(path_, TableAccess::ReadWrite);
        t.Append();
        t.PutFieldString("F6", "2222222222");
        t.Post();
    }
    index.Update();
    EXPECT_EQ(index.FullReads(), 2u);
    ExpectFreshAnswers(index, "after both wrote");

    // Replaced by another table of the same size: moved over it, and
    // copied into it.
    const std::string other = scratch_.File("other.dbf");
    std::filesystem::copy_file(path_, other);
    {
        DbfTable t(other, TableAccess::ReadWrite);
        t.Go(3);
        t.Edit();
        t.PutFieldString("F6", "3333333333");
        t.Post();
    }
    ASSERT_EQ(std::filesystem::file_size(other), std::filesystem::file_size(path_));
    LetTheFileSettle();
    index.Update();
    std::filesystem::rename(other, path_);
    index.Update();
    ExpectFreshAnswers(index, "after a move over the table");
    EXPECT_EQ(index.Find("3333333333"), 3u);

    {
        DbfTable t(path_, TableAccess::ReadWrite);
        t.Go(3);
        t.Edit();
        t.PutFieldString("F6", "4444444444");
        t.Post();
    }
    std::filesystem::copy_file(path_, other);
    {
        DbfTable t(other, TableAccess::ReadWrite);
        t.Go(3);
        t.Edit();
        t.PutFieldString("F6", "5555555555");
        t.Post();
    }
    LetTheFileSettle();
    index.Update();
    EXPECT_EQ(index.Find("4444444444"), 3u);
    // Copied into it: the same file, its bytes written over.
    test::WriteFileBytes(path_, test::ReadFileBytes(other));
    index.Update();
    ExpectFreshAnswers(index, "after a copy into the table");
    EXPECT_EQ(index.Find("5555555555"), 3u);

    // Packed: the records move up.
    {
        DbfTable t(path_, TableAccess::ReadWrite);
        t.Go(1);
        t.Delete();
    }
    {
        DbfTable t(path_, TableAccess::Exclusive);
        t.PackTable();
    }
    index.Update();
    ExpectFreshAnswers(index, "after packing");
}

// A file system that keeps whole seconds (ext4 with 128-byte inodes; FAT
// and many network shares do the same): a change within the second after a
// read, or after this process's own write, leaves the file's size and times
// as they were.
class CoarseClockTest : public KeyIndexTest {
protected:
    void SetUp() override {
        const std::string image = scratch_.File("seconds.img");
        mounted_ = dir_.File("mnt");
        std::filesystem::create_directory(mounted_);
        const std::string quiet = " >/dev/null 2>&1";
        if (std::system(("truncate -s 8M " + image + quiet).c_str()) != 0 ||
            std::system(("mkfs.ext4 -q -F -I 128 " + image + quiet).c_str()) != 0 ||
            std::system(("mount -o loop " + image + " " + mounted_ + quiet).c_str()) != 0) {
            mounted_.clear();
            GTEST_SKIP() << "no file system of whole seconds can be mounted here";
        }
        path_ = mounted_ + "/UTD123_2025.DBF";
        KeyIndexTest::SetUp();
    }
    void TearDown() override {
        if (!mounted_.empty()) std::system(("umount " + mounted_ + " >/dev/null 2>&1").c_str());
    }
    std::string mounted_;
};

// Writes `value` into `column` of record `n` in place, as another dBase
// program does: the bytes of the record only, the header untouched.
void PutAsAnotherProgram(const std::string& path, int n, const std::string& column,
                         const std::string& value) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[32];
    f.read(reinterpret_cast<char*>(head), 32);
    const int headerLength = head[8] | head[9] << 8;
    const int recordLength = head[10] | head[11] << 8;
    int offset = 1;  // past the deletion flag
    for (int at = 32; at + 32 <= headerLength; at += 32) {
        char descriptor[32];
        f.seekg(at);
        f.read(descriptor, 32);
        const int width = static_cast<unsigned char>(descriptor[16]);
        if (strncasecmp(descriptor, column.c_str(), 11) == 0) {
            std::string bytes = value;
            bytes.resize(std::size_t(width), ' ');
            f.seekp(headerLength + std::streamoff(n - 1) * recordLength + offset);
            f.write(bytes.data(), width);
            f.flush();
            ASSERT_TRUE(f.good());
            return;
        }
        offset += width;
    }
    FAIL() << "no column " << column;
}

// Waits until the wall clock is a tenth of a second into a second: what is
// done next, and at once after it, falls into one second of the file
// system's clock, yet well after the file's last recorded change.
void IntoTheSecond() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto into = duration_cast<milliseconds>(now - duration_cast<seconds>(now));
    std::this_thread::sleep_for(milliseconds(1100) - into);
}

TEST_F(CoarseClockTest, SeesAChangeInTheSameSecond) {
    KeyIndex index(path_, kPending, "f6");  // the production settle times
    // A change early in a second, and a read a little later in it: the read
    // is long past the file's recorded time, yet not past its second.
    int stamp = 0;
    const auto readLateInTheSecond = [&] {
        IntoTheSecond();
        PutAsAnotherProgram(path_, 2, "F8", "STAMP" + std::to_string(++stamp));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        index.Update();
    };
    const char* keys[] = {"6001010000", "6101010000", "6201010000"};
    for (const char* key : keys) {
        // Another program changes a key in place right after the read.
        readLateInTheSecond();
        PutAsAnotherProgram(path_, 1, "F6", key);
        index.Update();
        ExpectFreshAnswers(index, std::string("another program's change after a read: ") + key);
        EXPECT_EQ(index.Find(key), 1u) << key;
    }
    for (const char* key : keys) {
        // This process writes, then another program at once.
        readLateInTheSecond();
        {
            DbfTable t(path_, TableAccess::ReadWrite);
            t.Go(3);
            t.Edit();
            t.PutFieldString("F6", key);
            t.Post();
        }
        PutAsAnotherProgram(path_, 3, "F6", "5901010000");
        index.Update();
        ExpectFreshAnswers(index, std::string("another program's change after ours: ") + key);
        EXPECT_EQ(index.Find("5901010000"), 3u) << key;
    }
}

}  // namespace
}  // namespace rvm::dbf
