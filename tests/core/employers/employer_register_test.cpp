// The employer register and the export counters: finding rows by the exact
// identifier, the highest exported number, the start-up agreement.

#include <gtest/gtest.h>

#include "support/program_folder.h"
#include "core/app/bootstrap.h"
#include "core/error.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_register.h"
#include "core/base/data_files.h"
#include "core/records/layouts.h"
#include "support/tables.h"

namespace rvm {
namespace {

using test::AddRow;
using test::ColumnOf;
using test::Messages;
using test::ProgramFolder;
using test::WriteFileBytes;

// Replaces the whole settings file with a Counter section holding the counter and an Owner section
// whose OwnerNo and OwnerNoFlag make the given identifier and kind the active employer; lines end
// in CRLF.
void WriteActive(const ProgramFolder& p, const std::string& ono, const std::string& flag,
                 int counter) {
    WriteFileBytes(p.App("qm.ini"), "[Counter]\r\nInternalRefCount=" + std::to_string(counter) +
                                        "\r\n[Owner]\r\nBossName=B\r\nOwnerNo=" + ono +
                                        "\r\nOwnerNoFlag=" + flag + "\r\n");
}

// Exported rows of a notification table: {IntID, Exported}.
void AddExports(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& rows) {
    // Each pair becomes one appended row; an empty Exported value gives a row that is not counted
    // as exported.
    for (const auto& [id, exported] : rows) AddRow(path, {{"IntID", id}, {"Exported", exported}});
}

// An empty table gives "00000", and rows with a blank or "0" Exported are never counted.
// Unexported rows after the last exported one are skipped, so the third case gives "00004". Order
// counts, not size: "00009" followed by "00004" gives "00004". The column is asked for as "intID"
// while the rows were written under "IntID", so the lookup must not depend on case.
TEST(LastExportedId, IsTheNumberOfTheLastExportedRowNotOfTheLastRow) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> rows;
        const char* expected;
    } cases[] = {
        {{}, "00000"},
        {{{"", ""}, {"", "0"}}, "00000"},
        {{{"00003", "1"}, {"00004", "1"}, {"", ""}, {"", "0"}}, "00004"},
        {{{"00009", "1"}, {"00004", "1"}}, "00004"},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        // Each case uses a fresh folder and table, so the rows of one case never reach the next.
        test::CreateTable(p.Data("UTD62_2025.DBF"), Art62FieldSpecs());
        AddExports(p.Data("UTD62_2025.DBF"), c.rows);
        EXPECT_EQ(LastExportedId(p.folders, "UTD62_2025", "intID"), c.expected);
    }
}

class Counters : public ::testing::Test {
protected:
    // Tests in this fixture add rows to tables they never create, so they rely on this bootstrap
    // run before each test.
    void SetUp() override { RunBootstrap(p.folders, nullptr); }
    // Rows are appended in call order, and the vectors that Intcnt is compared with depend on that
    // order.
    void Register(const std::string& ono, const std::string& flag, const std::string& intcnt) {
        AddRow(p.Data("firms.dbf"), {{"ONO", ono}, {"ONOFLAG", flag}, {"INTCNT", intcnt}});
    }
    std::vector<std::string> Intcnt() { return ColumnOf(p.Data("firms.dbf"), "INTCNT"); }

    ProgramFolder p;
    Messages messages;
};

// The file counter 0 and the register's "00000" already agree and there are no exports, so
// AgreeCounters reports no change (false) and leaves the row as it was.
TEST_F(Counters, AgreeAtStartUpWithoutExports) {
    WriteActive(p, "123456786", "1", 0);
    Register("123456786", "1", "00000");
    EXPECT_FALSE(AgreeCounters(p.folders, messages.Sink()));
    EXPECT_EQ(Intcnt(), (std::vector<std::string>{"00000"}));
}

// The settled number is the larger of the last exported numbers of the two tables, or "00000" when
// neither has one. A register "00007" with no exports therefore drops to "00000", and an empty
// INTCNT with file counter 3 also becomes "00000". "00012" from the 62 table beats "00010", and
// "00013" from the 123 table beats "00005".
TEST_F(Counters, DisagreementIsSettledByTheHighestExportedNumber) {
    struct Case {
        int counter;
        const char* intcnt;
        std::vector<std::pair<std::string, std::string>> exports62, exports123;
        const char* expected;
    } cases[] = {
        {0, "00007", {}, {}, "00000"},
        {3, "", {}, {}, "00000"},
        {0, "00000", {{"00011", "1"}, {"00012", "1"}, {"", ""}}, {{"00010", "1"}}, "00012"},
        {5, "00005", {{"00005", "1"}}, {{"00013", "1"}}, "00013"},
    };
    for (const auto& c : cases) {
        // Each case bootstraps its own folder instead of using the fixture's, so the tables and
        // settings start empty every time.
        ProgramFolder q;
        RunBootstrap(q.folders, nullptr);
        WriteActive(q, "123456786", "1", c.counter);
        AddRow(q.Data("firms.dbf"), {{"ONO", "123456786"}, {"ONOFLAG", "1"}, {"INTCNT", c.intcnt}});
        AddExports(q.Data("UTD62_2025.DBF"), c.exports62);
        AddExports(q.Data("UTD123_2025.DBF"), c.exports123);
        // The streamed expected value only labels a failure. The second AgreeCounters call
        // returning false shows that the first call wrote both the register and the settings file.
        EXPECT_TRUE(AgreeCounters(q.folders, nullptr)) << c.expected;
        EXPECT_EQ(ColumnOf(q.Data("firms.dbf"), "INTCNT"), (std::vector<std::string>{c.expected}));
        EXPECT_EQ(FileCounterText(q.folders), c.expected);
        EXPECT_FALSE(AgreeCounters(q.folders, nullptr)) << "settled once and for all";
    }
}

// "0000x" cannot be read as a number, so AgreeCounters throws, and neither INTCNT nor the file
// counter is written.
TEST_F(Counters, ANumberThatIsNotANumberIsAnErrorAndChangesNothing) {
    WriteActive(p, "123456786", "1", 0);
    Register("123456786", "1", "00000");
    AddExports(p.Data("UTD62_2025.DBF"), {{"0000x", "1"}});
    EXPECT_THROW(AgreeCounters(p.folders, nullptr), Error);
    EXPECT_EQ(Intcnt(), (std::vector<std::string>{"00000"}));
    EXPECT_EQ(FileCounter(p.folders), 0);
}

// Rows whose identifiers contain one another, and one identifier under two kinds.
TEST_F(Counters, RowsAreFoundByTheExactIdentifierAndKindOnly) {
    // These identifiers are prefixes or suffixes of one another, and one identifier appears under
    // kinds 0 and 1, so only a match on both ONO and ONOFLAG picks the right row.
    Register("1234567890", "0", "00001");
    Register("123456789", "0", "00002");
    Register("123456789", "1", "00003");
    Register("23456789", "1", "00004");
    WriteActive(p, "123456789", "1", 42);

    // The file counter 42 goes in as "00042" and changes only the third row, the one with
    // 123456789 and kind 1.
    StoreCounterTextToRegister(p.folders, "123456789", "1", FileCounterText(p.folders),
                               messages.Sink());
    EXPECT_EQ(Intcnt(), (std::vector<std::string>{"00001", "00002", "00042", "00004"}));

    // The given text is written into INTCNT of the 23456789/1 row only; the longer identifiers
    // that contain it are left alone.
    SetFirmsMaxNo(p.folders, "23456789", "1", "00050", messages.Sink());
    EXPECT_EQ(Intcnt(), (std::vector<std::string>{"00001", "00002", "00042", "00050"}));
    EXPECT_TRUE(messages.list.empty());

    // Parts of identifiers and other kinds find nothing, and nothing is written.
    SetFirmsMaxNo(p.folders, "12345", "0", "00099", messages.Sink());
    // Each miss adds exactly one message: "Rc" from SetFirmsMaxNo, "Грешка" for the two Store
    // calls naming the active employer, and one from RegisterCounter naming the selected employer.
    // RegisterCounter also returns nullopt.
    StoreCounterTextToRegister(p.folders, "3456789", "1", "00099", messages.Sink());
    StoreCounterTextToRegister(p.folders, "1234567890", "1", "00099", messages.Sink());
    EXPECT_EQ(RegisterCounter(p.folders, "123456789", "2", messages.Sink()), std::nullopt);
    EXPECT_EQ(Intcnt(), (std::vector<std::string>{"00001", "00002", "00042", "00050"}));
    EXPECT_EQ(FileCounter(p.folders), 42);
    // The messages follow the order of the calls. The third message, for 1234567890[1], is counted
    // but its text is not checked.
    ASSERT_EQ(messages.list.size(), 4u);
    EXPECT_EQ(messages.list[0].caption, "Rc");
    EXPECT_EQ(messages.list[0].text, "in Config.SetFirmsMaxNo, not found 12345");
    EXPECT_EQ(messages.list[1].caption, "Грешка");
    EXPECT_EQ(messages.list[1].text, "Не мога да открия в Firms.dbf активната фирма ?!3456789[1]");
    EXPECT_EQ(messages.list[3].text, "Не мога да открия в Firms.dbf избраната фирма ?!123456789[2]");
    for (const UserMessage& m : messages.list) EXPECT_EQ(m.icon, UserMessage::Icon::None) << m.text;

    // The "00002" stored in the 123456789/0 row comes back as the integer 2.
    EXPECT_EQ(RegisterCounter(p.folders, "123456789", "0", messages.Sink()), 2);
}

// Because the active employer is a different one, 123456786/1 is read from its own tables, named
// identifier_kind_article_year.
TEST_F(Counters, CounterInStepOfAParkedEmployerReadsItsParkedTables) {
    Register("123456786", "1", "00006");
    WriteActive(p, "7501020018", "0", 0);
    test::CreateTable(p.Data("123456786_1_62_2025.dbf"), Art62FieldSpecs());
    test::CreateTable(p.Data("123456786_1_123_2025.dbf"), Art123FieldSpecs());
    AddExports(p.Data("123456786_1_123_2025.dbf"), {{"00006", "1"}});
    // The register's "00006" equals the highest last exported number, so the counter is in step.
    // Exporting "00007" in the 62 table then puts it out of step.
    EXPECT_TRUE(CounterInStep(p.folders, "123456786", "1"));
    AddExports(p.Data("123456786_1_62_2025.dbf"), {{"00007", "1"}});
    EXPECT_FALSE(CounterInStep(p.folders, "123456786", "1"));
}

// With the ONO column removed from the layout, FindEmployer must throw an Error that names the
// file and the missing column, instead of finding nothing.
TEST(EmployerRegister, ARegisterWithoutTheIdentifierColumnIsAClearError) {
    ProgramFolder p;
    auto specs = EmployerFieldSpecs();
    specs.erase(specs.begin() + 2);  // ONO
    test::CreateTable(p.Data("firms.dbf"), specs);
    AddRow(p.Data("firms.dbf"), {{"ONAME", "x"}});
    try {
        FindEmployer(p.folders, "123456786", "1");
        // Reached only if FindEmployer returns, which counts as a failure.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Таблицата " + p.Data("firms.dbf") +
                                             " няма колона ONO: не е във формата на програмата.");
    }
}

}  // namespace
}  // namespace rvm
