/*
 * Checks `ClassifierDb` against a database built from the fixture lists, whether it is built by
 * the tool or by `BuildClassifierDb` in-process, and against the database shipped with the
 * program. Lookups return Windows-1251 text for a known code and an empty string for any other.
 * The tests also cover the raw SQLite tables that other readers query and the errors for missing
 * or damaged files. `BuildClassifierDb` must refuse bad lists and leave the earlier database
 * intact. `ClassifierDbTest` builds one database per suite into the static `dir_`/`path_`, and all
 * its tests only read it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/base/globals.h"
#include "core/error.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_build.h"
#include "core/validation/classifier_db.h"
#include "core/validation/pick_list.h"
#include "core/validation/record_validator.h"
#include "support/peer.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

namespace fs = std::filesystem;

// Folder of CSV lists read both by the tool and by `BuildClassifierDb`; `RVM_FIXTURES` is a string
// macro supplied by the build.
const std::string kFixtures = std::string(RVM_FIXTURES) + "/classifiers";

// The tool started directly, without a shell, so that the same call works
// for the Windows build.
int RunTool(std::vector<std::string> arguments) {
    // The tool's path becomes the first argument, so callers pass only the subcommand and its
    // operands.
    arguments.insert(arguments.begin(), RVM_TOOL);
    return test::RunProgram(arguments);
}

// Converts the UTF-8 literals written here into Windows-1251, the encoding the lookups return, so
// the expectations compare byte for byte.
Cp1251 W(const char* utf8) { return Utf8ToCp1251(utf8); }

// Passes only when `action` throws `rvm::Error` with `name` somewhere in its message; returning
// normally records a failure, and any other exception type escapes to gtest as a test failure.
void ExpectErrorNaming(const std::function<void()>& action, const std::string& name) {
    try {
        action();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
}

// Copies the fixture lists into a folder of their own, to be spoilt by a test.
void CopyFixtures(const fs::path& to) {
    // `copy_file` fails on an existing target, so `to` must be a fresh folder; each test gives it
    // a new `TempDir`.
    fs::create_directories(to);
    // Not recursive: only the folder's top-level entries are copied.
    for (const auto& entry : fs::directory_iterator(kFixtures))
        fs::copy_file(entry.path(), to / entry.path().filename());
}

class ClassifierDbTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; a non-zero exit from the tool fails the setup,
    // so no test reads a half-built `path_`.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        path_ = dir_->File("NKPD2006.db");
        ASSERT_EQ(RunTool({"classifiers", "build", path_, kFixtures}), 0);
    }
    static void TearDownTestSuite() {
        // Resetting to null keeps a later setup from seeing a stale pointer.
        delete dir_;
        dir_ = nullptr;
    }

    // Shared by every test of the suite; the tests open `path_` but never rewrite it.
    static test::TempDir* dir_;
    static std::string path_;
};

// Static members declared in the class need these out-of-class definitions.
test::TempDir* ClassifierDbTest::dir_ = nullptr;
std::string ClassifierDbTest::path_;

TEST_F(ClassifierDbTest, Occupations) {
    ClassifierDb db(path_);
    EXPECT_EQ(db.LookupNkpd("24116004"), W("Счетоводител"));
    EXPECT_EQ(db.LookupNkpd("25126004"), W("Разработчик, софтуер"));
    EXPECT_EQ(db.LookupNkpd("2411600"), "");  // stored, but not an 8-character key
    // An unknown code gives an empty string, not an exception.
    EXPECT_EQ(db.LookupNkpd("99999999"), "");
    // The empty code is just another unknown code.
    EXPECT_EQ(db.LookupNkpd(""), "");
}

TEST_F(ClassifierDbTest, Settlements) {
    ClassifierDb db(path_);
    // The stored text is type, name, municipality and province joined by commas, as the expected
    // values show.
    EXPECT_EQ(db.LookupEkatte("68134"), W("гр.София,общ.Столична,обл.София (столица)"));
    EXPECT_EQ(db.LookupEkatte("56784"), W("гр.Пловдив,общ.Пловдив,обл.Пловдив"));
    // Quotes and commas inside a name survive the CSV parsing of the build.
    EXPECT_EQ(db.LookupEkatte("99001"), W("с.Ново \"Село\", горно,общ.,обл."));
    // The code 00000 resolves only through its own row in the fixture list;
    // `SettlementZeroIsEmptyWithoutItsRow` removes that row and gets an empty string.
    EXPECT_EQ(db.LookupEkatte("00000"), W("Извън страната"));
    EXPECT_EQ(db.LookupEkatte("12345"), "");
    // The code is a bound value, never part of the statement.
    EXPECT_EQ(db.LookupEkatte("' or '1'='1"), "");
}

TEST_F(ClassifierDbTest, Activities) {
    ClassifierDb db(path_);
    EXPECT_EQ(db.LookupKid("6920"), W("Счетоводни и одиторски дейности; данъчни консултации"));
    EXPECT_EQ(db.LookupKid("6201"), W("Компютърно програмиране"));
    EXPECT_EQ(db.LookupKid("0000"), "");
}

// Opens the file with SQLite directly, read-only so the shared database cannot change, to check
// the table and column names that other readers query.
TEST_F(ClassifierDbTest, TablesAndColumnsOfThePickLists) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const char* queries[] = {
        "select ID, ekatte, type, name, obstina, oblast from ekatte1",
        "select NKPD_ID, NAIMENOVANIE, NKPDBASE, ID, NKPDSLAVE from NKPD2006",
        "select nkpd_id from nkpd2006",
        "select NKID_ID_TEXT, OPISANIE, NKID, NKID_ID from CONTRACTS_NKID",
        "select ID, Code, Name from reason62 order by Code",
        "select Code, Name1 from reason62x",
    };
    // Preparing a statement is enough to prove that its tables and columns exist; the statements
    // are never stepped.
    for (const char* sql : queries) {
        sqlite3_stmt* stmt = nullptr;
        // The lower-case `nkpd2006` query checks that SQLite matches names without regard to case.
        // `sqlite3_finalize` on a null statement is a no-op, so a failed prepare needs no special
        // handling.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        sqlite3_finalize(stmt);
    }
    // Text is stored as UTF-8.
    sqlite3_stmt* stmt = nullptr;
    // Without `order by`, the first row is the first stored one.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select Name1, Code from reason62x", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
              "друго основание");
    // The code is stored as text, so its leading zero survives.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))), "064");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Fuzzes all three lookups with 2000 strings of 0 to 10 arbitrary bytes, including NUL and bytes
// that are not UTF-8. The fixed seed 7 makes every run use the same strings.
TEST_F(ClassifierDbTest, RandomCodesNeverThrow) {
    ClassifierDb db(path_);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(0, 10), byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        std::string code;
        // Bytes 128 to 255 may become negative `char` values, but each byte is kept as it is.
        for (int n = length(rng); n > 0; --n) code += static_cast<char>(byte(rng));
        EXPECT_NO_THROW(db.LookupNkpd(code));
        EXPECT_NO_THROW(db.LookupEkatte(code));
        EXPECT_NO_THROW(db.LookupKid(code));
    }
}

// Rebuilds the lists without the row for 00000 to show that the text for that code comes from the
// row and is not built into `ClassifierDb`.
TEST(ClassifierDb, SettlementZeroIsEmptyWithoutItsRow) {
    test::TempDir dir;
    CopyFixtures(dir.Path() / "csv");
    const std::string csv = (dir.Path() / "csv" / "ekatte.csv").string();
    std::string text = test::ReadFileBytes(csv);
    // Erases from the first "00000" up to and including the next newline. If "00000" starts at
    // offset p and the newline is at q, q - p + 1 bytes go, which is the whole line.
    text.erase(text.find("00000"), text.find('\n', text.find("00000")) - text.find("00000") + 1);
    test::WriteFileBytes(csv, text);
    // Built in-process, so a failure throws here rather than showing up as an exit code.
    BuildClassifierDb(dir.File("c.db"), (dir.Path() / "csv").string());
    ClassifierDb db(dir.File("c.db"));
    EXPECT_EQ(db.LookupEkatte("00000"), "");
    // The other rows are still there, so only that one line was removed.
    EXPECT_EQ(db.LookupEkatte("10135"), W("гр.Варна,общ.Варна,обл.Варна"));
}

// Constructing `ClassifierDb` on a bad path does not throw; every lookup throws instead, and its
// message names the path.
TEST(ClassifierDb, MissingOrUnreadableFileFailsEveryLookup) {
    test::TempDir dir;
    const std::string missing = dir.File("NKPD2006.db");
    ClassifierDb absent(missing);
    ExpectErrorNaming([&] { absent.LookupNkpd("24116004"); }, missing);
    ExpectErrorNaming([&] { absent.LookupEkatte("68134"); }, missing);
    ExpectErrorNaming([&] { absent.LookupKid("6920"); }, missing);
    // The lookups opened nothing for writing, so no empty database file appeared.
    EXPECT_FALSE(fs::exists(missing));  // opened read-only: nothing created

    const std::string garbage = dir.File("garbage.db");
    // A whole page of 'x' bytes has no SQLite header.
    test::WriteFileBytes(garbage, std::string(4096, 'x'));
    ClassifierDb notADatabase(garbage);
    ExpectErrorNaming([&] { notADatabase.LookupEkatte("68134"); }, garbage);

    // Removed while the program runs: the next lookups fail, and work again
    // once the file is back. (Windows keeps a database that is open from
    // being moved at all, so there the case cannot arise.)
    const std::string path = dir.File("c.db");
    // A sound database that is renamed away while `db` is alive and then brought back.
    BuildClassifierDb(path, kFixtures);
    ClassifierDb db(path);
    EXPECT_EQ(db.LookupKid("6920"), W("Счетоводни и одиторски дейности; данъчни консултации"));
    std::error_code moved;
    fs::rename(path, path + ".away", moved);
    // Where the rename fails, the open file cannot be moved at all, so the case cannot arise
    // there.
    if (moved) GTEST_SKIP() << "the system keeps an open database in place";
    // The lookup must notice that the file is gone, both for the table it has already read and for
    // one it has not.
    ExpectErrorNaming([&] { db.LookupKid("6920"); }, path);
    ExpectErrorNaming([&] { db.LookupNkpd("24116004"); }, path);
    fs::rename(path + ".away", path);
    // The same object works again once the file is back; it does not have to be recreated.
    EXPECT_EQ(db.LookupNkpd("24116004"), W("Счетоводител"));
}

// What is wrong with the database is told in the user's words, SQLite's
// own after it; the lookups and the pick lists say the same.
TEST(ClassifierDb, EveryFailureSaysWhatIsWrong) {
    // Each broken file is read through both a `ClassifierDb` lookup and `PickListRows::Read`. Both
    // must give the same message prefix: a fixed sentence with the path, then the reason given in
    // `cases`.
    test::TempDir dir;
    const std::string sound = dir.File("sound.db");
    BuildClassifierDb(sound, kFixtures);
    const std::string bytes = test::ReadFileBytes(sound);
    // More than three 4096-byte pages, so the overwritten copy below still has table pages after
    // its first page.
    ASSERT_GT(bytes.size(), 3 * 4096u);

    const std::string missing = dir.File("missing.db");
    const std::string folder = dir.File("folder.db");
    fs::create_directory(folder);
    const std::string garbage = dir.File("garbage.db");
    test::WriteFileBytes(garbage, std::string(4096, 'x'));
    // The first page (the list of tables) is sound, the tables' pages are not.
    const std::string malformed = dir.File("malformed.db");
    // Keeps the first 4096 bytes and fills the rest with 0x5a bytes, so the file keeps its size
    // and its list of tables but not its table contents.
    test::WriteFileBytes(malformed, bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\x5a'));
    const std::string foreign = dir.File("foreign.db");
    {
        sqlite3* db = nullptr;
        // `sqlite3_open` creates a valid database that holds only an unrelated table.
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "create table other(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const struct {
        std::string path;
        std::string reason;  // the beginning of the reason
    } cases[] = {
        {missing, "файлът липсва."},
        {folder, "на мястото ѝ има папка, канал или устройство, а не файл."},
        {garbage, "файлът е повреден или не е база данни (file is not a database)."},
        {malformed, "файлът е повреден или не е база данни (database disk image is malformed)."},
        {foreign, "в нея липсва таблица или колона, която програмата чете (no such table: "},
    };
    for (const auto& c : cases) {
        // Only the beginning is compared, because SQLite's own detail, such as the table name
        // after "no such table: ", follows the reason.
        const std::string start =
            "Базата данни с класификатори " + c.path + " не може да бъде прочетена: " + c.reason;
        // Both readers must report the same prefix for the same file.
        for (const auto& read : std::vector<std::function<void()>>{
                 [&] { ClassifierDb(c.path).LookupNkpd("24116004"); },
                 [&] { PickListRows::Read(c.path, PickListKind::Occupations); }}) {
            try {
                read();
                ADD_FAILURE() << c.path << ": no error";
            } catch (const Error& e) {
                // `rfind(start, 0) == 0` is true only when the message begins with `start`.
                EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
            }
        }
    }
}

// Each case builds a good database, overwrites one CSV with bad content and builds again. That
// second build must throw with the expected text, leave the earlier database byte-identical and
// leave no `.tmp` file behind.
TEST(ClassifierBuild, RefusesBadListsAndKeepsTheEarlierDatabase) {
    struct Case {
        const char* file;
        std::string content;
        std::string expected;  // part of the error text
    };
    const Case cases[] = {
        {"nkpd.csv", "code,name\n24116004,a,b\n", "nkpd.csv:2"},
        {"nkpd.csv", "code,name\n24116004,a\n24116004,b\n", "nkpd.csv:3"},
        {"nkpd.csv", "code,title\n24116004,a\n", "nkpd.csv"},
        {"ekatte.csv", "ekatte,type,name,obstina,oblast\n68134,\"гр.,София,,\n", "unclosed quote"},
        {"kid2008.csv", "code,name\n6920,\xD1\xF7\xE5\n", "not UTF-8"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, because `CopyFixtures` cannot copy over existing files.
        test::TempDir dir;
        const fs::path csv = dir.Path() / "csv";
        CopyFixtures(csv);
        const std::string out = dir.File("out.db");
        BuildClassifierDb(out, csv.string());
        const std::string before = test::ReadFileBytes(out);
        test::WriteFileBytes((csv / c.file).string(), c.content);
        ExpectErrorNaming([&] { BuildClassifierDb(out, csv.string()); }, c.expected);
        EXPECT_EQ(test::ReadFileBytes(out), before) << c.file;
        EXPECT_FALSE(fs::exists(out + ".tmp"));
    }

    test::TempDir dir;
    CopyFixtures(dir.Path() / "csv");
    // A required list that is missing fails the build both in-process and through the tool.
    fs::remove(dir.Path() / "csv" / "termination_basis.csv");
    ExpectErrorNaming([&] { BuildClassifierDb(dir.File("o.db"), (dir.Path() / "csv").string()); },
                      "termination_basis.csv");
    EXPECT_NE(RunTool({"classifiers", "build", dir.File("o.db"), (dir.Path() / "csv").string()}),
              0);
    // Missing operands give a non-zero exit.
    EXPECT_NE(RunTool({"classifiers", "build"}), 0);

    // No folder to write the database into: the failed open is refused (and
    // lets go of what it allocated, which the leak checker sees).
    test::TempDir whole;
    CopyFixtures(whole.Path() / "csv");
    // The parent folder does not exist, and the error names the `.tmp` path, which is where the
    // build opens its output.
    const std::string nowhere = whole.File("no-such-folder/o.db");
    ExpectErrorNaming([&] { BuildClassifierDb(nowhere, (whole.Path() / "csv").string()); },
                      nowhere + ".tmp");
}

// The database shipped in the program folder holds the real lists.
TEST(ShippedClassifierDb, KnownCodes) {
    // `RVM_DIST` is a build-supplied path to the program folder.
    ClassifierDb db(std::string(RVM_DIST) + "/data/NKPD2006.db");
    EXPECT_EQ(db.LookupEkatte("68134"), W("гр.София,общ.Столична,обл.София (столица)"));
    EXPECT_EQ(db.LookupEkatte("56784"), W("гр.Пловдив,общ.Пловдив,обл.Пловдив"));
    // A code with leading zeros is found as written.
    EXPECT_EQ(db.LookupEkatte("00014"), W("с.Абланица,общ.Хаджидимово,обл.Благоевград"));
    EXPECT_EQ(db.LookupNkpd("24116004"), W("Счетоводител"));
    EXPECT_EQ(db.LookupNkpd("25126004"), W("Разработчик, софтуер"));
    EXPECT_EQ(db.LookupKid("6920"), W("Счетоводни и одиторски дейности; данъчни консултации"));
    EXPECT_EQ(db.LookupKid("0111"), W("Отглеждане на зърнени (без ориз) и бобови растения и маслодайни семена"));
    EXPECT_EQ(db.LookupEkatte("00000"), W("Извън страната"));
}

// Returns -1 on any failure to open, prepare or step. `sqlite3_open_v2` can hand back a handle
// even when it fails, so the handle is closed on every path; closing a null handle is harmless.
int RowCount(const std::string& path, const char* table) {
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = std::string("select count(*) from ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

TEST(ShippedClassifierDb, WholeCodeLists) {
    const std::string path = std::string(RVM_DIST) + "/data/NKPD2006.db";
    // The same counts appear in pick_list_test for the contract and termination bases.
    EXPECT_EQ(RowCount(path, "reason62"), 21);
    EXPECT_EQ(RowCount(path, "reason62x"), 64);
}

// Work abroad (contract basis 17) is notified with the settlement 00000, which
// only the shipped list's own row makes a known code.
TEST(ShippedClassifierDb, Basis17ConclusionNeedsTheSettlementAbroad) {
    ClassifierDb db(std::string(RVM_DIST) + "/data/NKPD2006.db");
    // The record has `Art62ValueCount` slots. Only the listed ones are filled, and `at` throws on
    // an index outside that range.
    RecordValues v(Art62ValueCount);
    const std::pair<int, const char*> fields[] = {
        {1, "01"},        {2, "0"},           {3, "1"},         {4, "121759222"},
        {5, "7501020018"}, {6, "0"},          {7, "Иван"},      {8, "Петров"},
        {9, "Иванов"},    {10, "01.02.2025"}, {12, "17"},       {14, "03.02.2025"},
        {18, "1500.00"},  {19, "24116004"},   {21, "6920"},     {23, "1"},
        {34, "8"},        {24, "20"},         {33, "0"}};  // 34: field 23A
    for (const auto& [index, value] : fields) v.at(index) = W(value);
    // The same record is validated twice, differing only in field 22. With 00000 no codes are
    // reported; with 68134 the code list is "74".
    for (const auto& [settlement, expected] : {std::pair{"00000", ""}, {"68134", "74"}}) {
        // ASCII digits need no conversion to Windows-1251.
        v[22] = settlement;
        // Declared inside the loop, so each settlement starts with an empty code list.
        std::string codes;
        ValidateRecord(NotificationKind::Art62, v, db, {}, codes);
        EXPECT_EQ(codes, expected) << settlement;
    }
}

}  // namespace
}  // namespace rvm
