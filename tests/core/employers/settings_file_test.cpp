// The settings file: key-by-key reading and writing that keeps everything
// else, the template, and the operations built on it.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_folder.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/settings_file.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "support/tables.h"

namespace rvm {
namespace {

using test::ProgramFolder;
using test::ReadFileBytes;
using test::WriteFileBytes;

// With firms.dbf present but no settings file, the parameter check succeeds and writes the
// template. The template has 24 lines, four of them section headers, with CRLF endings, and only
// FlagEgn has a value ("0").
TEST(SettingsFile, MissingFileGetsTheTemplateOnTheParameterCheck) {
    ProgramFolder p;
    test::CreateTable(p.Data("firms.dbf"), EmployerFieldSpecs());
    EXPECT_TRUE(CheckEmployerParametersSilent(p.folders));
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")),
              "[Counter]\r\nInternalRefCount=0\r\n[Owner]\r\nBossName=\r\nOwnerName=\r\n"
              "OwnerNo=\r\nOwnerNoFlag=\r\n[Location]\r\nAddressK=\r\nAddress8=\r\nCity=\r\n"
              "PostCode=\r\nAddress=\r\nPhone=\r\nFax=\r\nTD=\r\n[Users]\r\nName1=\r\nName2=\r\n"
              "Name3=\r\nEgn=\r\nFlagEgn=0\r\nIdentityCardNo=\r\nIdentityCardDate=\r\n");
    EXPECT_EQ(SettingsFile::TemplateLines().size(), 24u);
}

// Section and key names match in any case, and spaces around "=" and at the end of a value are
// trimmed while inner quotes stay. The first of two equal keys wins, a missing key or section
// reads as empty, and a 300-byte value is cut to 255 bytes.
TEST(SettingsFile, ReadsKeysWithoutRegardToCaseAndKeepsTheBytes) {
    ProgramFolder p;
    // The text is turned into CP1251 because the file holds single-byte text. It also has a ";"
    // comment line and LF-only line endings.
    WriteFileBytes(p.App("qm.ini"),
                   Utf8ToCp1251("; written by hand\n[owner]\nOWNERNAME = Фирма \"Х\" ООД  \n"
                                "ownerno=123\nOwnerNo=456\n[Location]\nCity=" +
                                std::string(300, 'x') + "\n"));
    SettingsFile ini(p.App("qm.ini"));
    EXPECT_EQ(ini.Get("Owner", "OwnerName"), Utf8ToCp1251("Фирма \"Х\" ООД"));
    EXPECT_EQ(ini.Get("Owner", "OwnerNo"), "123") << "the first of two keys counts";
    EXPECT_EQ(ini.Get("Owner", "BossName"), "");
    EXPECT_EQ(ini.Get("Nowhere", "OwnerNo"), "");
    EXPECT_EQ(ini.Get("Location", "City").size(), 255u);
}

// Set changes the file in place. A replaced line keeps the file's spelling of its key
// ("ownername") but now ends in CRLF. A new key goes right after the last key line of its section,
// before the blank line. A final line with no ending gains CRLF before a key is appended after it.
// A new section goes at the end. All other lines keep their bytes and endings.
TEST(SettingsFile, WritingAKeyChangesOnlyItsLine) {
    ProgramFolder p;
    const std::string before = Utf8ToCp1251(
        "; comment\r\n[Counter]\r\nInternalRefCount=3\r\n\r\n[Owner]\nownername=Стара\n"
        "a line without a key\nOwnerNo=1\n\n[Users]\r\nName1=Иван");
    WriteFileBytes(p.App("qm.ini"), before);
    SettingsFile ini(p.App("qm.ini"));
    ini.Set("OWNER", "OwnerName", Utf8ToCp1251("Нова"));  // existing key, other case
    ini.Set("Owner", "BossName", "B");                     // new key in an existing section
    ini.Set("Users", "Name2", "M");                        // after a last line without an end
    ini.Set("Location", "Address8", "A8");                 // new section
    ini.Save();
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")),
              Utf8ToCp1251("; comment\r\n[Counter]\r\nInternalRefCount=3\r\n\r\n[Owner]\n"
                           "ownername=Нова\r\na line without a key\nOwnerNo=1\nBossName=B\r\n\n"
                           "[Users]\r\nName1=Иван\r\nName2=M\r\n[Location]\r\nAddress8=A8\r\n"));
    SettingsFile reread(p.App("qm.ini"));
    EXPECT_EQ(reread.Get("owner", "OWNERNAME"), Utf8ToCp1251("Нова"));
    EXPECT_EQ(reread.Get("Location", "Address8"), "A8");
}

// Reading as the Windows routines do, and writing on the same parse, so that
// a value set is always the value read back.
TEST(SettingsFile, ReadsAsTheWindowsRoutinesDo) {
    // Spaces are trimmed first, and a value then loses a pair of matching double or single quotes
    // only when they enclose all of it. A lone '"' or '"\'' is kept. Lines starting with "#" are
    // neither keys nor sections. Only the first of two [Owner] sections is read. "[Users" without
    // "]" is no header, so its Egn still belongs to Owner. Keys before any section are ignored.
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"[Owner]\r\nOwnerName=\"Фирма\"\r\n", "Owner", "OwnerName", "Фирма"},
        {"[Owner]\r\nOwnerName= 'Фирма' \r\n", "Owner", "OwnerName", "Фирма"},
        {"[Owner]\r\nOwnerName=\"Фирма\" ООД\r\n", "Owner", "OwnerName", "\"Фирма\" ООД"},
        {"[Owner]\r\nOwnerName=\"\r\n", "Owner", "OwnerName", "\""},
        {"[Owner]\r\nOwnerName=\"'\r\n", "Owner", "OwnerName", "\"'"},
        {"[Owner]\r\n#OwnerNo=1\r\nOwnerNo=2\r\n", "Owner", "OwnerNo", "2"},
        {"#[Owner]\r\n[Owner]\r\nOwnerNo=2\r\n", "Owner", "OwnerNo", "2"},
        {"[Owner]\r\nOwnerNo=1\r\n[Owner]\r\nOwnerNo=2\r\nBossName=B\r\n", "Owner",
         "BossName", ""},
        {"[Owner]\r\nOwnerNo=1\r\n[Users\r\nEgn=5\r\n", "Owner", "Egn", "5"},
        {"[Owner]\r\nOwnerNo=1\r\n[Users\r\nEgn=5\r\n", "Users", "Egn", ""},
        {"OwnerNo=0\r\n[Owner]\r\nOwnerNo=1\r\n", "Owner", "OwnerNo", "1"},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        WriteFileBytes(p.App("qm.ini"), Utf8ToCp1251(c.text));
        EXPECT_EQ(Cp1251ToUtf8(SettingsFile(p.App("qm.ini")).Get(c.section, c.key)), c.value)
            << c.text;
    }
}

// Each text has a layout that could send a write somewhere the read does not look: an empty file,
// no final line ending, an unclosed header, a repeated section, a commented-out key, or a quoted
// value. After Save, a fresh read must return both values that were set.
TEST(SettingsFile, AValueSetIsReadBack) {
    const char* texts[] = {
        "",
        "[Owner]\r\nOwnerNo=1",                 // last line without an end
        "[Owner]\r\nOwnerNo=1\r\n[Users\r\n",  // a section line without "]"
        "[Counter]\r\nInternalRefCount=1\r\n[Counter]\r\nInternalRefCount=2\r\n",
        "[Counter]\r\n#InternalRefCount=7\r\n",
        "[Counter]\r\nInternalRefCount=\"7\"\r\n",
    };
    for (const char* text : texts) {
        ProgramFolder p;
        WriteFileBytes(p.App("qm.ini"), text);
        SettingsFile ini(p.App("qm.ini"));
        // OwnerNo is read before the writes, so the last check shows the writes left other keys
        // unchanged.
        const Cp1251 ownerNo = ini.Get("Owner", "OwnerNo");
        ini.Set("Counter", "InternalRefCount", "12");
        ini.Set("Users", "Egn", "7501020018");
        ini.Save();
        SettingsFile reread(p.App("qm.ini"));
        EXPECT_EQ(reread.GetInt("Counter", "InternalRefCount"), 12) << text;
        EXPECT_EQ(reread.Get("Users", "Egn"), "7501020018") << text;
        EXPECT_EQ(reread.Get("Owner", "OwnerNo"), ownerNo) << text;
    }
}

// GetInt trims spaces and accepts leading zeros and a minus sign. Text that is not a number, an
// empty value, and anything outside int give 0: 2147483647 fits, but 2147483648 and 123456789012
// give 0.
TEST(SettingsFile, IntegerValues) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {" 12 ", 12}, {"000000000000000012", 12}, {"123456789012", 0},
        {"-3", -3}, {"1x", 0}, {"", 0}, {"2147483647", 2147483647}, {"2147483648", 0},
    };
    for (const auto& [text, value] : cases) {
        ProgramFolder p;
        // The value is the last text in the file, with no line ending after it.
        WriteFileBytes(p.App("qm.ini"), std::string("[Counter]\r\nInternalRefCount=") + text);
        EXPECT_EQ(SettingsFile(p.App("qm.ini")).GetInt("Counter", "InternalRefCount"), value)
            << text;
    }
}

// A FIFO or a folder under the settings file's name makes the constructor throw. The FIFO case
// runs only where MakeFifo succeeds, and the folder case also checks the exact message.
TEST(SettingsFile, ANameThatIsNoPlainFileIsRefusedAtOnce) {
    ProgramFolder p;
    if (test::MakeFifo(p.App("qm.ini"))) {
        EXPECT_THROW(SettingsFile{p.App("qm.ini")}, Error);
    }
    ProgramFolder q;
    std::filesystem::create_directory(q.App("qm.ini"));
    try {
        SettingsFile ini(q.App("qm.ini"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Файлът с настройки " + q.App("qm.ini") +
                      " не може да бъде прочетен: това не е обикновен файл. "
                      "Преименувайте го или го изтрийте.");
    }
}

// Save must produce exactly the new bytes, keep the permission bits set here, and leave no other
// file behind.
TEST(SettingsFile, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    ProgramFolder p;
    WriteFileBytes(p.App("qm.ini"), "[Counter]\r\nInternalRefCount=1\r\n");
    // The file's mode is kept where files have modes; Windows gives a new
    // file the folder's access rights by itself.
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(p.App("qm.ini"), mode);
    const auto before = std::filesystem::status(p.App("qm.ini")).permissions();
    SettingsFile ini(p.App("qm.ini"));
    ini.Set("Counter", "InternalRefCount", "2");
    ini.Save();
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), "[Counter]\r\nInternalRefCount=2\r\n");
    EXPECT_EQ(std::filesystem::status(p.App("qm.ini")).permissions(), before);
    // Counts the entries in the program folder; any leftover temporary file would make three.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(p.dir.Path()))
        ++files;
    EXPECT_EQ(files, 2u) << "qm.ini and the data folder only";
}

TEST(SettingsFile, BinaryGarbageIsRefused) {
    ProgramFolder p;
    using namespace std::string_literals;
    // The "s" suffix builds a std::string that keeps the NUL and the 0x03 byte, which
    // ActiveEmployerId must refuse with an Error.
    WriteFileBytes(p.App("qm.ini"), "[Owner]\r\nOwnerNo=1\0\x03\r\n"s);
    EXPECT_THROW(ActiveEmployerId(p.folders), Error);
}

// Numbers are padded with zeros to five digits; longer numbers are written in full.
TEST(FileCounter, TextHasAtLeastFiveDigits) {
    const std::pair<int, const char*> cases[] = {
        {0, "00000"}, {7, "00007"}, {12345, "12345"}, {123456, "123456"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FileCounterText(value), text) << value;
}

// NextFileCounter treats a missing file or a value that is not a number as 0, stores the counter
// plus one and returns it, and FileCounter then reads that stored value back.
TEST(FileCounter, NextStoresTheCounterPlusOne) {
    const std::pair<const char*, int> cases[] = {
        {"", 1}, {"[Counter]\r\nInternalRefCount=41\r\n", 42}, {"[Counter]\r\nInternalRefCount=x\r\n", 1}};
    for (const auto& [settings, next] : cases) {
        ProgramFolder p;
        // An empty case leaves no settings file at all.
        if (*settings) WriteFileBytes(p.App("qm.ini"), settings);
        EXPECT_EQ(NextFileCounter(p.folders), next) << settings;
        EXPECT_EQ(FileCounter(p.folders), next) << settings;
    }
}

// SubmitterName joins only the names that are not empty, with single spaces.
// AuthorisedPersonForReports always joins all three names with a space between each, so empty
// names leave doubled or leading spaces, and three empty names give two spaces. Egn is passed
// through unchanged.
TEST(ActiveEmployer, NamesOfTheAuthorisedPerson) {
    struct Case {
        const char* name1;
        const char* name2;
        const char* name3;
        const char* submitter;
        const char* forReports;
    } cases[] = {
        {"Иван", "Петров", "Иванов", "Иван Петров Иванов", "Иван Петров Иванов"},
        {"Иван", "", "Иванов", "Иван Иванов", "Иван  Иванов"},
        {"", "", "Иванов", "Иванов", "  Иванов"},
        {"", "", "", "", "  "},
    };
    for (const auto& c : cases) {
        ProgramFolder p;
        WriteFileBytes(p.App("qm.ini"), Utf8ToCp1251(std::string("[Users]\r\nName1=") + c.name1 +
                                                     "\r\nName2=" + c.name2 + "\r\nName3=" +
                                                     c.name3 + "\r\nEgn=7501020018\r\n"));
        EXPECT_EQ(Cp1251ToUtf8(SubmitterName(p.folders)), c.submitter);
        AuthorisedPerson person = AuthorisedPersonForReports(p.folders);
        EXPECT_EQ(Cp1251ToUtf8(person.fullName), c.forReports);
        EXPECT_EQ(person.egn, "7501020018");
    }
}

}  // namespace
}  // namespace rvm
