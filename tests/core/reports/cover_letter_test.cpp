// The cover letter: its parameters from the settings file, the report
// project file's reader with its complaints, and the shipped letter.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/reports/cover_letter.h"
#include "core/reports/report_project.h"
#include "core/text/cp1251.h"
#include "support/error_text.h"
#include "support/program_folder.h"

namespace rvm::report {
namespace {

using test::ErrorOf;
using test::ProgramFolder;
using test::WriteFileBytes;

// Builds the oversized inputs for the limit cases; a count of zero or less gives an empty string.
std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The settings file is written in Windows-1251, so the reader under test gets single-byte text
// while these tests can keep it in UTF-8.
void WriteSettings(const ProgramFolder& folder, const std::string& utf8Lines) {
    WriteFileBytes(folder.App("qm.ini"), Utf8ToCp1251(utf8Lines));
}

// Lines end in CRLF, and Name2 is empty on purpose, to show how a missing middle name is joined.
const char* kSettings =
    "[Counter]\r\nInternalRefCount=7\r\n"
    "[Owner]\r\nBossName=Петър Петров\r\nOwnerName=Строител АД\r\nOwnerNo=121759222\r\n"
    "OwnerNoFlag=1\r\n"
    "[Location]\r\nAddressK=София, ул. Шипка 6\r\nAddress8=Пловдив, бул. Марица 2\r\n"
    "[Users]\r\nName1=Мария\r\nName2=\r\nName3=Колева\r\nEgn=7501020018\r\nFlagEgn=1\r\n";

// SpacedCharacters trims the value and then puts two blanks between neighbouring characters, so n
// characters become 3n - 2: 9 digits give 25, which is checked after the table.
TEST(CoverLetter, SpacingPutsTwoBlanksBetweenCharacters) {
    struct Case {
        const char* text;
        const char* spaced;
    } cases[] = {
        {"121759222", "1  2  1  7  5  9  2  2  2"},
        {"7501020018", "7  5  0  1  0  2  0  0  1  8"},
        {"5", "5"},
        {"", ""},
        // blanks of the value itself are trimmed with the rest
        {" 12 ", "1  2"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpacedCharacters(c.text), c.spaced) << c.text;
    EXPECT_EQ(SpacedCharacters("121759222").size(), 25u);
}

// The settings come first, then the caller's counts, then the employee. Only r, k and z vary
// between the two callers, and the last two counts pass through empty.
TEST(CoverLetter, ParametersComeFromTheSettingsAndTheCallerInTheirOrder) {
    ProgramFolder folder;
    WriteSettings(folder, kSettings);
    struct Case {
        const char* caller;
        LetterCounts counts;
    } cases[] = {
        {"Art. 62", {"12", "0", "0", "", ""}},
        {"Art. 123", {"0", "4", "0", "", ""}},
    };
    for (const Case& c : cases) {
        const std::vector<Parameter> got = LetterParameters(folder.folders, c.counts);
        const std::vector<std::pair<std::string, std::string>> want = {
            {"BossName", "Петър Петров"},
            {"OwnerName", "Строител АД"},
            {"OwnerNo", "1  2  1  7  5  9  2  2  2"},
            {"AddressK", "София, ул. Шипка 6"},
            {"Address8", "Пловдив, бул. Марица 2"},
            {"r", c.counts.r},
            {"k", c.counts.k},
            {"z", c.counts.z},
            {"p5", ""},
            {"persons", ""},
            // no middle name: two blanks between the others
            {"EmployeeName", "Мария  Колева"},
            {"EmployeeEgn", "7  5  0  1  0  2  0  0  1  8"},
        };
        // The sizes are asserted first, so every got[i] read in the loop is in range.
        ASSERT_EQ(got.size(), want.size()) << c.caller;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].first) << c.caller;
            EXPECT_EQ(got[i].value, want[i].second) << c.caller << " " << want[i].first;
        }
    }
}

// A small project in the file's format.
const char* kProject =
    "; a comment\n"
    "rvm-report-project 1\n"
    "[connection DataBase1]\n"
    "connect | Data Source=somewhere\n"
    "[report Letter62]\n"
    "title | Писмо\n"
    "page A4 portrait\n"
    "font body 12 | Times New Roman\n"
    "font head 15 bold italic | Arial\n"
    "text 25.4 50.8 head centre | До {OwnerName}\n"
    "para 25.4 76.2 127 body justify | Първи ред\n"
    "     | и продължение {r} бр., {{буквално}} от {Pages}\n"
    "line 25.4 254 76.2 254 0.75\n"
    "picture 0 0 50.8 25.4 ZefLogo\n"
    "newpage\n"
    "text 25.4 25.4 body right | втора страница\n";

// Millimetres become inches: 25.4 gives 1.0, 50.8 gives 2.0, 127 gives 5.0 and 254 gives 10.0. A
// "|" continuation joins its line with one blank. Doubled braces stay as single literal braces,
// and {Pages} is left as kTotalPages until the document is complete.
TEST(ReportProject, LaysOutTheItemsInInchesWithTheParameters) {
    ReportProject project = ReportProject::Parse(kProject, "test.rav");
    EXPECT_EQ(project.ReportNames(), std::vector<std::string>{"Letter62"});
    project.SetParameter("OwnerName", "Строител АД");
    project.SetParameter("r", "3");
    project.SetParameter("r", "12");  // set again: the later value counts

    const Document doc = project.Run("Letter62");
    EXPECT_EQ(doc.title, "Писмо");
    EXPECT_FALSE(doc.landscape);
    // A4 portrait is 210 by 297 mm, which is 8.27 by 11.69 inches, hence the 0.01 tolerance.
    EXPECT_NEAR(doc.pageWidth, 8.27, 0.01);
    EXPECT_NEAR(doc.pageHeight, 11.69, 0.01);
    ASSERT_EQ(doc.pages.size(), 2u);
    const Page& first = doc.pages[0];
    ASSERT_EQ(first.texts.size(), 2u);
    EXPECT_EQ(first.texts[0].text, "До Строител АД");
    EXPECT_DOUBLE_EQ(first.texts[0].x, 1.0);
    EXPECT_DOUBLE_EQ(first.texts[0].y, 2.0);
    EXPECT_EQ(first.texts[0].align, Align::Centre);
    EXPECT_EQ(first.texts[0].font, (Font{"Arial", 15, true, true}));
    // The page-count mark stays in the item itself; PlainText puts 2 in its place, as the last
    // check shows.
    EXPECT_EQ(first.texts[1].text,
              std::string("Първи ред и продължение 12 бр., {буквално} от ") + kTotalPages);
    EXPECT_DOUBLE_EQ(first.texts[1].width, 5.0);
    EXPECT_TRUE(first.texts[1].justify);
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(first.lines[0].y1, 10.0);
    EXPECT_DOUBLE_EQ(first.lines[0].x2, 3.0);
    EXPECT_DOUBLE_EQ(first.lines[0].width, 0.75);
    ASSERT_EQ(first.pictures.size(), 1u);
    EXPECT_EQ(first.pictures[0].picture, "ZefLogo");
    EXPECT_DOUBLE_EQ(first.pictures[0].right, 2.0);
    EXPECT_EQ(doc.pages[1].texts.at(0).align, Align::Right);
    EXPECT_NE(PlainText(doc).find("{буквално} от 2"), std::string::npos);
}

// With landscape the two sizes swap: the first number, 100, becomes the height and the second,
// 200, the width.
TEST(ReportProject, LandscapePagesAreMeasuredAsPrinted) {
    const ReportProject project = ReportProject::Parse(
        "rvm-report-project 1\n[report R]\npage 100 200 landscape\n", "x.rav");
    const Document doc = project.Run("R");
    EXPECT_TRUE(doc.landscape);
    EXPECT_NEAR(doc.pageWidth, 200 / 25.4, 1e-9);
    EXPECT_NEAR(doc.pageHeight, 100 / 25.4, 1e-9);
}

// Every complaint carries the 1-based line where reading stopped, counted over the whole file, the
// header included.
TEST(ReportProject, AMissingOrDamagedFileIsToldWithItsNameAndLine) {
    ProgramFolder folder;
    const std::string path = folder.App("qm.rav");
    EXPECT_EQ(ErrorOf([&] { ReportProject::Open(path); }),
              "Не е намерен файлът с шаблоните на справките \"" + path + "\".");

    const std::string damaged = "Файлът с шаблоните на справките \"" + path + "\" е повреден: ";
    struct Case {
        std::string bytes;
        std::string complaint;
    } cases[] = {
        {"", "ред 1: файлът е празен."},
        // a binary file, or a text saved in Windows-1251, under this name
        {std::string("\0\x01RAV", 5), "ред 1: текстът не е в UTF-8."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\ntext 1 2 body | \xC4\xEE\n",
         "ред 4: текстът не е в UTF-8."},
        {"[report Letter62]\n", "ред 1: очаква се \"rvm-report-project 1\"."},
        {"rvm-report-project 2\n", "ред 1: очаква се \"rvm-report-project 1\"."},
        {"rvm-report-project 1\npage A4 portrait\n",
         "ред 2: \"page\" преди първия компонент."},
        {"rvm-report-project 1\n[report L]\nfont b 12 | Arial\ntext 1 2 b | x\n",
         "ред 4: \"text\" преди реда page."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\ntext 1 2 body | x\n",
         "ред 4: шрифтът \"body\" не е описан."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nline 1 2 3\n",
         "ред 4: \"line\" с 3 стойности."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nline 1 2 3 x4\n",
         "ред 4: \"x4\" не е число."},
        {"rvm-report-project 1\n[report L]\npage B7 portrait\n",
         "ред 3: непознат размер на страница \"B7\"."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nbox 1 2 3 4\n",
         "ред 4: непознат ред \"box\"."},
        {"rvm-report-project 1\n[report L]\n[report M]\npage A4 portrait\n",
         "ред 3: справката \"L\" няма ред page."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\n[connection L]\n",
         "ред 4: компонентът \"L\" е описан втори път."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\n| loose\n",
         "ред 4: продължение без текст преди него."},
        {"rvm-report-project 1\n[table T]\n", "ред 2: непознат вид компонент \"table\"."},
        // sizes that would have the preview take gigabytes or the painter
        // work for ever
        {"rvm-report-project 1\n[report L]\npage 100000 100000 portrait\n",
         "ред 3: страницата е по-голяма от 1200 mm."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nfont b 5000 | Arial\n",
         "ред 4: шрифтът е по-голям от 200 pt."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nline 1 2 1e9 4\n",
         "ред 4: \"1e9\" е извън ±1200 mm."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nline 1 2 3 4 500\n",
         "ред 4: дебелината на линията е извън 0 до 20 pt."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\n" + Repeated("newpage\n", 99) +
             "newpage\n",
         "ред 103: справката има над 100 страници."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nfont b 10 | Arial\n"
         "para 1 2 100 b justify | " + Repeated("Ж", 201) + "\n",
         "ред 5: дума от над 200 знака."},
        {"rvm-report-project 1\n[report L]\npage A4 portrait\nfont b 10 | Arial\n"
         "para 1 2 100 b justify | a " + Repeated("x", 150) + "\n| " + Repeated("y", 51) + "\n"
         "| " + Repeated("z", 201) + "\n",
         "ред 7: дума от над 200 знака."},
    };
    // All cases overwrite the same file, and the raw bytes go to the failure message to say which
    // case failed.
    for (const Case& c : cases) {
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(ErrorOf([&] { ReportProject::Open(path); }), damaged + c.complaint)
            << c.bytes;
    }
}

// Layout checks that need parameter values wait for Run, so Parse accepts this project.
TEST(ReportProject, ARunNamesAMissingReportOrParameter) {
    ReportProject project = ReportProject::Parse(
        "rvm-report-project 1\n[report Letter62]\npage A4 portrait\nfont b 10 | Arial\n"
        "text 1 1 b | {OwnerName}\ntext 1 2 b | {Unknown}\n",
        "/p/qm.rav");
    // A report name that is not in the project is told with the file's name, with no line number.
    EXPECT_EQ(ErrorOf([&] { project.Run("Letter63"); }),
              "Във файла с шаблоните на справките \"/p/qm.rav\" няма справка \"Letter63\".");
    project.SetParameter("OwnerName", "x");
    EXPECT_EQ(ErrorOf([&] { project.Run("Letter62"); }),
              "Файлът с шаблоните на справките \"/p/qm.rav\" е повреден: ред 6: непознат "
              "параметър {Unknown}.");
    // A value without a blank in 201 characters is no text to lay out.
    project.SetParameter("Unknown", "y");
    project.SetParameter("OwnerName", Repeated("Ж", 201));
    EXPECT_EQ(ErrorOf([&] { project.Run("Letter62"); }),
              "Файлът с шаблоните на справките \"/p/qm.rav\" е повреден: ред 5: дума от над 200 "
              "знака след попълването на параметрите.");
}

// The project has no [connection] section and no title line, yet RenderLetter still gives the
// letter kLetterTitle as its title. Each page in the plain text ends with a newline and a form
// feed.
TEST(CoverLetter, AProjectWithoutTheConnectionStillRenders) {
    ProgramFolder folder;
    WriteSettings(folder, kSettings);
    WriteFileBytes(folder.App("qm.rav"),
                   "rvm-report-project 1\n[report Letter62]\npage A4 portrait\n"
                   "font b 10 | Arial\ntext 20 20 b | {OwnerName}: {r}/{k}/{z}\n");
    const Document letter = RenderLetter(folder.folders, {"0", "4", "0", "", ""});
    EXPECT_EQ(letter.title, kLetterTitle);
    EXPECT_EQ(PlainText(letter), "Строител АД: 0/4/0\n\f");
}

// The shipped letter: every value of the employer and the authorised person
// and the counts are printed; the letter is one A4 page.
TEST(CoverLetter, TheShippedLetterCarriesTheEmployerAndTheCounts) {
    ProgramFolder folder;
    WriteSettings(folder, kSettings);
    // The shipped project is taken from the source tree through RVM_SOURCE_DIR, so this test
    // checks the file that is installed.
    std::filesystem::copy_file(std::string(RVM_SOURCE_DIR) + "/data/dist/qm.rav",
                               folder.App("qm.rav"));
    const Document letter = RenderLetter(folder.folders, {"12", "0", "0", "", ""});
    EXPECT_EQ(letter.title, "Преглед на придружително писмо");
    EXPECT_EQ(letter.pages.size(), 1u);
    EXPECT_FALSE(letter.landscape);
    EXPECT_NEAR(letter.pageWidth, 8.27, 0.01);
    const std::string text = PlainText(letter);
    for (const char* part : {"ТЕРИТОРИАЛНА ДИРЕКЦИЯ", "ПРИДРУЖИТЕЛНО ПИСМО", "Строител АД",
                             "1  2  1  7  5  9  2  2  2", "София, ул. Шипка 6",
                             "Пловдив, бул. Марица 2", "Петър Петров", "Мария  Колева",
                             "7  5  0  1  0  2  0  0  1  8", "Дата:"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The r count, 12, must follow the Labour Code wording; k and z are zero here.
    EXPECT_NE(text.find("Кодекса на труда 12 бр."), std::string::npos) << text;
    // every item stays inside the page
    for (const TextItem& t : letter.pages[0].texts) {
        EXPECT_GT(t.x, 0.5) << t.text;
        EXPECT_LT(t.x + t.width, letter.pageWidth - 0.5) << t.text;
        EXPECT_LT(t.y, letter.pageHeight - 0.5) << t.text;
    }
}

}  // namespace
}  // namespace rvm::report
