// The printed history of a person and the list of notifications not yet in a
// file, drawn from a real Art. 62 table on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/base/data_files.h"
#include "core/dbf/dbf_table.h"
#include "core/records/layouts.h"
#include "core/reports/inquiries.h"
#include "core/text/cp1251.h"
#include "support/error_text.h"
#include "support/tables.h"
#include "support/tempdir.h"

namespace rvm::report {
namespace {

using test::AddRow;
using test::CreateTable;
using test::Row;
using test::TempDir;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

const std::string kTitle = "                                          С п р а в к а";
const std::string kHeader1 =
    "Код  Тип  Дата на     Осн.   Дата на     Дата на    Дата на         Дни угов. Дни изп. "
    "Дата на    Осн-е    Признат Непризнат          Заплата";
const std::string kHeader2 =
    "кор. док. сключване   дог.   изп-ие      промяна    влизане в сила  отпуск    отпуск   "
    "прекрат.   прекрат.  стаж   стаж";
const std::string kHeader3(148, '-');
const std::string kHistoryHeading =
    "                                             за всички РВМ(включени и невключени във файл) "
    "за ЕГН";

// The data line of a row holding only correction code 0, document type 1,
// basis 01, salary 1500.00 and the contract date.
std::string SimpleLine(const std::string& contractDate) {
    return "   0   1  " + contractDate + "  01 " + Blanks(102) + "        1500.00";
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + 1)
        parts.push_back(text.substr(start, at - start));
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

// The lines of each page, as a reader of the printed page sees them.
std::vector<std::vector<std::string>> PageLines(const Document& document) {
    std::vector<std::vector<std::string>> pages;
    for (const std::string& page : Split(PlainText(document), '\f'))
        pages.push_back(Split(page, '\n'));
    return pages;
}

std::vector<std::string> AllLines(const Document& document) {
    std::vector<std::string> lines;
    for (const auto& page : PageLines(document)) lines.insert(lines.end(), page.begin(), page.end());
    return lines;
}

class InquiriesTest : public ::testing::Test {
protected:
    void SetUp() override { CreateTable(table_, Art62FieldSpecs()); }

    InquirySource Source() const {
        return {(dir_.Path() / "").string(), "1-Булстат", "121759222",
                Utf8ToCp1251("Зелена ферма ЕООД")};
    }

    static PersonShown Ivan() {
        return {"ЕГН", "7501020018", "Иван", "Петров", "Иванов"};
    }

    // A notice of a person with the details the blocks print.
    static Row Notice(const std::string& personalNumber, const std::string& contractDate,
                      const std::string& occupation, const std::string& file = "") {
        Row row = {{"F1", "01"},
                   {"F2", "0"},
                   {"F3", "1"},
                   {"F5", personalNumber},
                   {"F7", "Иван"},
                   {"F8", "Петров"},
                   {"F9", "Иванов"},
                   {"F10", contractDate},
                   {"F12", "01"},
                   {"F18", "1500.00"},
                   {"F19A", occupation},
                   {"F21A", "Счетоводни дейности"},
                   {"F22A", "гр.София"}};
        if (!file.empty()) {
            row.push_back({"Exported", "1"});
            row.push_back({"Filename", file});
        }
        return row;
    }

    void DeleteRow(std::uint32_t recordNumber) {
        dbf::DbfTable t(table_, dbf::TableAccess::ReadWrite);
        t.Go(recordNumber);
        t.Delete();
    }

    TempDir dir_;
    std::string table_ = dir_.File(Art62TableName);
};

// Each value stands right-aligned in its column as the table stores it, the
// blanks that pad it included; only the salary loses its trailing blanks.
// Widths count letters, so Cyrillic text lines up like Latin.
TEST_F(InquiriesTest, DataLineSetsEachValueInItsColumn) {
    struct Case {
        const char* name;
        Row row;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"every column",
         {{"F2", "1"}, {"F3", "2"}, {"F10", "01.02.2025"}, {"F12", "01"},
          {"F14", "03.02.2025"}, {"F16", "04.05.2025"}, {"F16A", "05.05.2025"},
          {"F24", "20"}, {"F25", "5"}, {"F26", "30.06.2025"}, {"F27", "325"},
          {"F30", "1"}, {"F30M", "2"}, {"F30D", "3"}, {"F31", "4"}, {"F31M", "5"},
          {"F31D", "6"}, {"F18", "1500.00"}},
         "   1" + Blanks(1) + "  2" + Blanks(2) + "01.02.2025" + Blanks(1) + " 01 " +
             Blanks(3) + "03.02.2025" + Blanks(3) + "04.05.2025" + Blanks(1) +
             "    05.05.2025" + Blanks(1) + "       20 " + Blanks(1) + "  5   " + Blanks(1) +
             "30.06.2025" + Blanks(1) + "     325" + Blanks(1) + "  1 2 3 " + Blanks(1) +
             "   4 5 6 " + Blanks(4) + "        1500.00"},
        {"nothing filled", {{"F1", "01"}}, Blanks(142)},
        {"service in part, salary in words",
         {{"F30", "12"}, {"F30D", "7"}, {"F31M", "11"}, {"F18", "1500.00 лв."}},
         Blanks(107) + "12  7 " + Blanks(1) + "     11  " + Blanks(4) + "    1500.00 лв."},
    };
    for (const Case& c : cases) AddRow(table_, c.row);

    dbf::DbfTable table(table_, dbf::TableAccess::Read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(table.Eof());
        EXPECT_EQ(Cp1251ToUtf8(DataLine(table)), c.line);
        table.Next();
    }
}

// A table made elsewhere with wider columns: nothing is cut to the column.
TEST_F(InquiriesTest, DataLinePrintsLongerValuesWhole) {
    std::vector<std::string> specs = Art62FieldSpecs();
    for (std::string& spec : specs) {
        if (spec.rfind("F2;", 0) == 0) spec = "F2;C;6;0";
        if (spec.rfind("F18;", 0) == 0) spec = "F18;C;20;0";
    }
    const std::string path = dir_.File("wide.dbf");
    CreateTable(path, specs);
    AddRow(path, {{"F2", "123456"}, {"F30", "10"}, {"F30M", "11"}, {"F30D", "12"},
                  {"F18", "12345678901234567890"}});

    dbf::DbfTable table(path, dbf::TableAccess::Read);
    EXPECT_EQ(Cp1251ToUtf8(DataLine(table)),
              "123456" + Blanks(1 + 3 + 2 + 10 + 1 + 4 + 3 + 10 + 3 + 10 + 1 + 14 + 1 + 10 + 1 +
                                6 + 1 + 10 + 1 + 8 + 1) +
                  "  101112" + Blanks(1 + 9 + 4) + "12345678901234567890");
}

// Two exported rows from two files and one pending row of the person, among
// another person's row and a deleted row of the same person: three blocks in
// record order, each naming its file or none.
TEST_F(InquiriesTest, HistoryShowsEveryRowOfThePersonWithItsFile) {
    AddRow(table_, Notice("7501020018", "01.02.2025", "Счетоводител", "121759222_00007.XML"));
    AddRow(table_, Notice("8001010000", "05.02.2025", "Шофьор"));
    AddRow(table_, Notice("7501020018", "02.03.2025", "Главен счетоводител",
                          "121759222_00008.XML"));
    AddRow(table_, Notice("7501020018", "09.09.2025", "Изтрит ред"));
    AddRow(table_, Notice("7501020018", "03.04.2025", "Финансов директор"));
    DeleteRow(4);

    const Document d = PersonHistory(Source(), Ivan());

    const std::vector<std::string> expected = {
        kTitle,
        kHistoryHeading,
        "                      Работодател: (Булстат) 121759222, Зелена ферма ЕООД",
        "                      Служител:    (ЕГН) 7501020018, Иван Петров Иванов",
        kHeader1,
        kHeader2,
        kHeader3,
        SimpleLine("01.02.2025"),
        "Длъжност,професия: Счетоводител",
        "КИД: Счетоводни дейности",
        "ЕКАТТЕ: гр.София",
        "XML: 121759222_00007.XML",
        " ",
        SimpleLine("02.03.2025"),
        "Длъжност,професия: Главен счетоводител",
        "КИД: Счетоводни дейности",
        "ЕКАТТЕ: гр.София",
        "XML: 121759222_00008.XML",
        " ",
        SimpleLine("03.04.2025"),
        "Длъжност,професия: Финансов директор",
        "КИД: Счетоводни дейности",
        "ЕКАТТЕ: гр.София",
        "XML: ",
        " ",
        "ЗЕФ РВМ стр.1 от 1",
    };
    ASSERT_EQ(PageLines(d).size(), 1u);
    EXPECT_EQ(PageLines(d)[0], expected);
    EXPECT_TRUE(d.landscape);
    EXPECT_TRUE(d.mayPrint);
    EXPECT_FALSE(d.maySave);
}

// Where the history's parts stand and in which font: the page as the
// printer gets it.
TEST_F(InquiriesTest, HistoryPlacesItsPartsInTheirFonts) {
    AddRow(table_, Notice("7501020018", "01.02.2025", "Счетоводител", "121759222_00007.XML"));
    const Document d = PersonHistory(Source(), Ivan());
    ASSERT_EQ(d.pages.size(), 1u);
    const Page& page = d.pages[0];

    const auto item = [&](const std::string& start) -> const TextItem& {
        for (const TextItem& t : page.texts)
            if (t.text.rfind(start, 0) == 0) return t;
        ADD_FAILURE() << "no text starting with " << start;
        static const TextItem none;
        return none;
    };
    struct Case {
        std::string start;
        Font font;
        double x;
        Align align;
    };
    const Font body{"Courier New Cyr", 9};
    const Font detail{"Arial", 7};
    const std::vector<Case> cases = {
        {kTitle, {"Arial Black", 10}, 3.2, Align::Left},
        {kHistoryHeading, body, 0.3, Align::Left},
        {kHeader1, body, 0.3, Align::Left},
        {SimpleLine("01.02.2025"), body, 0.3, Align::Left},
        {"Длъжност", detail, 0.3, Align::Left},
        {"XML: ", detail, 0.3, Align::Left},
        {"ЗЕФ РВМ", body, 0.5, Align::Left},
        {"стр.", body, 7.0, Align::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const TextItem& t = item(c.start);
        EXPECT_EQ(t.font, c.font);
        EXPECT_DOUBLE_EQ(t.x, c.x);
        EXPECT_EQ(t.align, c.align);
    }
    // The title's line is one line of the report's first font below 0.5.
    EXPECT_NEAR(item(kTitle).y, 0.5 + 10 * 1.2 / 72, 1e-9);
    EXPECT_NEAR(item("ЗЕФ РВМ").y, 8.27 - 0.2, 1e-9);
    EXPECT_NEAR(item("стр.").y, 8.27 - 0.2, 1e-9);
    // The detail lines are set closer than the body lines.
    EXPECT_NEAR(item("КИД: ").y - item("Длъжност").y, 7 * 1.2 / 72, 1e-9);
    EXPECT_NEAR(item("Длъжност").y - item(SimpleLine("01.02.2025")).y, 0.15, 1e-9);

    ASSERT_EQ(page.pictures.size(), 1u);
    EXPECT_EQ(page.pictures[0].picture, "ZefLogo");
    EXPECT_DOUBLE_EQ(page.pictures[0].left, 0.5);
    EXPECT_DOUBLE_EQ(page.pictures[0].top, 0.24);
    EXPECT_DOUBLE_EQ(page.pictures[0].right, 1.0);
    EXPECT_DOUBLE_EQ(page.pictures[0].bottom, 0.54);
}

// A person without rows, or a window showing no personal number, still gets
// the headings.
TEST_F(InquiriesTest, HistoryWithoutRowsHasOnlyItsHeadings) {
    AddRow(table_, Notice("7501020018", "01.02.2025", "Счетоводител"));
    for (const char* shown : {"", "9999999999"}) {
        SCOPED_TRACE(shown);
        PersonShown person = Ivan();
        person.id = shown;
        const auto pages = PageLines(PersonHistory(Source(), person));
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<std::string> tail(pages[0].end() - 4, pages[0].end());
        EXPECT_EQ(tail, (std::vector<std::string>{kHeader1, kHeader2, kHeader3,
                                                   "ЗЕФ РВМ стр.1 от 1"}));
        EXPECT_EQ(pages[0][3], "                      Служител:    (ЕГН) " + std::string(shown) +
                                   ", Иван Петров Иванов");
    }
}

// The number shown is looked for inside the stored numbers, Cyrillic letters
// in either case alike.
TEST_F(InquiriesTest, HistoryFindsEveryNumberHoldingTheOneShown) {
    AddRow(table_, Notice("АБ123", "01.01.2025", "Първи"));
    AddRow(table_, Notice("А123", "02.01.2025", "Втори"));
    AddRow(table_, Notice("xаб1234", "03.01.2025", "Трети"));
    PersonShown person = Ivan();
    person.id = "аб12";

    const std::string lead = "Длъжност,професия: ";
    std::vector<std::string> found;
    for (const std::string& line : AllLines(PersonHistory(Source(), person)))
        if (line.rfind(lead, 0) == 0) found.push_back(line.substr(lead.size()));
    EXPECT_EQ(found, (std::vector<std::string>{"Първи", "Трети"}));
}

// Data folders come from systems that ignore letter case in file names; a
// folder without the table gets the table store's message.
TEST_F(InquiriesTest, TheTableIsFoundInAnyLetterCase) {
    AddRow(table_, Notice("7501020018", "01.02.2025", "Счетоводител"));
    std::filesystem::rename(table_, dir_.File("utd62_2025.dbf"));
    EXPECT_EQ(AllLines(PersonHistory(Source(), Ivan()))[7], SimpleLine("01.02.2025"));
    EXPECT_EQ(AllLines(UnsentList(Source()))[6], SimpleLine("01.02.2025"));

    std::filesystem::remove(dir_.File("utd62_2025.dbf"));
    const std::string missing = "File " + table_ + " could not be found";
    EXPECT_EQ(test::ErrorOf([&] { PersonHistory(Source(), Ivan()); }), missing);
    EXPECT_EQ(test::ErrorOf([&] { UnsentList(Source()); }), missing);
}

// Rows named Ред1, Ред2, ... from a pattern: E exported, P pending, D an
// exported row that was deleted.
std::vector<std::string> WalkOrder(const Document& d) {
    std::vector<std::string> names;
    const std::regex name("Ред[0-9]+");
    for (const std::string& line : AllLines(d)) {
        std::smatch m;
        if (std::regex_search(line, m, name)) names.push_back(m.str());
    }
    return names;
}

TEST_F(InquiriesTest, UnsentListWalksBackToTheFirstExportedRow) {
    struct Case {
        std::string rows;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"EPPP", {"Ред4", "Ред3", "Ред2"}},
        // An exported last row does not end the walk.
        {"PEPPE", {"Ред4", "Ред3"}},
        {"PE", {"Ред1"}},
        {"PP", {"Ред2", "Ред1"}},
        {"E", {}},
        // A deleted row is not there to stop the walk.
        {"EPDP", {"Ред4", "Ред2"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::filesystem::remove(table_);
        CreateTable(table_, Art62FieldSpecs());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            Row row = {{"F5", "12345"}, {"F7", "Ред" + std::to_string(i + 1)}};
            if (c.rows[i] != 'P') row.push_back({"Exported", "1"});
            AddRow(table_, row);
        }
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            if (c.rows[i] == 'D') DeleteRow(std::uint32_t(i + 1));

        EXPECT_EQ(WalkOrder(UnsentList(Source())), c.shown);
    }
}

TEST_F(InquiriesTest, UnsentListShowsThePersonInEachBlock) {
    AddRow(table_, Notice("7501020018", "01.02.2025", "Счетоводител", "121759222_00007.XML"));
    AddRow(table_, Notice("12345", "02.03.2025", "Шофьор"));

    const Document d = UnsentList(Source());

    const std::vector<std::string> expected = {
        kTitle,
        "                                            за всички РВМ, които не са включени във "
        "файл за ЗЕФ",
        "                      Работодател: (Булстат) 121759222, Зелена ферма ЕООД",
        kHeader1,
        kHeader2,
        kHeader3,
        SimpleLine("02.03.2025"),
        // The personal number as the table pads it, the names without.
        "12345       Иван  Петров  Иванов",
        "Длъжност,професия: Шофьор",
        "КИД: Счетоводни дейности",
        "ЕКАТТЕ: гр.София",
        " ",
        "ЗЕФ РВМ стр.1 от 1",
    };
    ASSERT_EQ(PageLines(d).size(), 1u);
    EXPECT_EQ(PageLines(d)[0], expected);
    EXPECT_EQ(d.pages[0].texts[7].font, (Font{"Arial", 7}));
    EXPECT_TRUE(d.landscape);
    EXPECT_TRUE(d.mayPrint);
    EXPECT_FALSE(d.maySave);
}

// Seventeen pending rows of one person fill three pages of either inquiry: the
// history starts its later pages with the column header, the unsent list
// goes straight on with its rows; both number every page of three.
TEST_F(InquiriesTest, LongInquiriesRunOverPagesWithFooters) {
    for (int i = 1; i <= 17; ++i)
        AddRow(table_, Notice("7501020018", (i < 10 ? "0" : "") + std::to_string(i) + ".01.2025",
                              "Счетоводител"));

    const auto history = PageLines(PersonHistory(Source(), Ivan()));
    const auto unsent = PageLines(UnsentList(Source()));
    for (const auto* pages : {&history, &unsent}) {
        ASSERT_EQ(pages->size(), 3u);
        for (std::size_t p = 0; p < pages->size(); ++p)
            EXPECT_EQ((*pages)[p].back(), "ЗЕФ РВМ стр." + std::to_string(p + 1) + " от 3");
    }
    for (std::size_t p = 1; p < 3; ++p) {
        SCOPED_TRACE(p);
        ASSERT_GE(history[p].size(), 4u);
        EXPECT_EQ(std::vector<std::string>(history[p].begin(), history[p].begin() + 3),
                  (std::vector<std::string>{kHeader1, kHeader2, kHeader3}));
        EXPECT_EQ(history[p][3].substr(0, 10), "   0   1  ");
        EXPECT_EQ(unsent[p][0].substr(0, 10), "   0   1  ");
        for (const std::string& line : unsent[p]) EXPECT_NE(line, kHeader1);
    }
    // Nothing lost or doubled at the breaks, in either order.
    std::vector<std::string> dates;
    for (const auto& page : history)
        for (const std::string& line : page)
            if (line.rfind("   0   1  ", 0) == 0) dates.push_back(line.substr(10, 10));
    ASSERT_EQ(dates.size(), 17u);
    EXPECT_EQ(dates.front(), "01.01.2025");
    EXPECT_EQ(dates.back(), "17.01.2025");
    std::size_t unsentRows = 0;
    for (const auto& page : unsent)
        for (const std::string& line : page) unsentRows += line.rfind("   0   1  ", 0) == 0;
    EXPECT_EQ(unsentRows, 17u);
}

}  // namespace
}  // namespace rvm::report
