// The parameter check, "Запис" in its three modes, switching employers and
// the employer selection.

#include <gtest/gtest.h>

#include "support/program_folder.h"
#include "core/app/bootstrap.h"
#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/error.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_selection.h"
#include "core/employers/employer_tables.h"
#include "core/base/data_files.h"
#include "core/art123/art123_file.h"
#include "core/art62/art62_file.h"
#include "core/employers/settings_file.h"
#include "core/records/layouts.h"
#include "core/validation/value_checks.h"
#include "support/peer.h"
#include "support/tables.h"

namespace rvm {
namespace {

using test::AddRow;
using test::ColumnOf;
using test::Messages;
using test::ProgramFolder;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Both identifiers pass the BULSTAT and EGN checks asserted below; A uses the BULSTAT with kind 1
// and B uses the EGN with kind 0.
constexpr const char* kBulstat = "123456786";
constexpr const char* kEgn = "7501020018";

// The columns of an Art. 62 table of the 2017 layout.
const std::vector<std::string> kArt62Of2017 = {
    "F1;C;1;0",       "F2;C;1;0",       "F3;C;13;0",       "F3FLAG;C;1;0",   "F4;C;10;0",
    "F5;C;1;0",       "F6;C;50;0",      "F7;C;50;0",       "F8;C;50;0",      "F9;C;3;0",
    "F10;C;5;0",      "F11;C;10;0",     "F14;C;15;0",      "F15;C;10;0",     "F18;C;200;0",
    "F19;C;8;0",      "F20;C;200;0",    "F21;C;4;0",       "F22;C;10;0",     "F26;C;70;0",
    "F27;C;10;0",     "F28;C;3;0",      "ERRFLAG;C;1;0",   "ERRLINE;C;5;0",  "ERRCODES;C;50;0",
    "INTID;C;5;0",    "EXPORTED;C;1;0", "DATETIME;C;20;0"};

// Returns a complete parameter set, which each case then spoils in exactly one way.
EmployerParameters Complete(const std::string& name = "Фирма", const std::string& ono = kBulstat,
                            int kind = 1) {
    return test::CompleteEmployer(name, ono, kind);
}

// Only the first failing value is reported, as one warning padded with a leading blank and five
// trailing ones. The first case clears both name and number yet names the name, so the name is
// checked before the number; the kind case likewise wins over a cleared boss name.
TEST(CheckEmployerParameters, FirstMissingValueIsNamedWithItsControl) {
    ASSERT_TRUE(IsValidBulstat(kBulstat));
    ASSERT_TRUE(IsValidEgn(kEgn));
    struct Case {
        void (*change)(EmployerParameters&);
        const char* text;
        ParameterControl control;
    } cases[] = {
        {[](EmployerParameters& v) { v.ownerName.clear(); v.ownerNo.clear(); },
         " Въведете име на работодател...     ", ParameterControl::Edit1},
        {[](EmployerParameters& v) { v.ownerNo.clear(); },
         " Въведете ЕГН/БУЛСТАТ/ЛНЧ на работодател...     ", ParameterControl::Edit13},
        {[](EmployerParameters& v) { v.ownerNo = "7501020019"; v.ownerNoFlag = 0; },
         " Невалиден ЕГН като Булстат на работодател [7501020019]     ", ParameterControl::Edit13},
        {[](EmployerParameters& v) { v.ownerNo = "1234567890"; },
         " Невалиден БУЛСТАТ на работодател [1234567890]     ", ParameterControl::Edit13},
        {[](EmployerParameters& v) { v.ownerNo = "123456789"; v.ownerNoFlag = 2; },
         " Невалиден ЛНЧ на работодател (не е 10 цифри) [123456789]     ",
         ParameterControl::Edit13},
        {[](EmployerParameters& v) { v.ownerNoFlag = -1; v.bossName.clear(); },
         " Изберете вид инд.ЕГН/БУЛСТАТ/ЛНЧ...     ", ParameterControl::ComboBox1},
        {[](EmployerParameters& v) { v.bossName.clear(); },
         " Въведете Представлявано от...     ", ParameterControl::Edit14},
        {[](EmployerParameters& v) { v.addressK.clear(); },
         " Въведете Адрес за кореспонденция...     ", ParameterControl::Edit15},
        {[](EmployerParameters& v) { v.address8.clear(); },
         " Въведете Адрес по чл.8 от ДОПК...     ", ParameterControl::Edit16},
        // Ten characters pass the length test of an ЛНЧ, but would name files.
        {[](EmployerParameters& v) { v.ownerNo = "../../evil"; v.ownerNoFlag = 2; },
         " Невалиден ЕГН/БУЛСТАТ/ЛНЧ на работодател (само цифри) [../../evil]     ",
         ParameterControl::Edit13},
        {[](EmployerParameters& v) {
             // With the authorised person's names given and flagEgn 1, the EGN "75010200 8" is ten
             // characters but fails because of the blank.
             v.name1 = "Мария";
             v.name3 = "Колева";
             v.egn = "75010200 8";
             v.flagEgn = 1;
         },
         " Невалиден ЕГН/ЛНЧ на упълномощено лице (само цифри) [75010200 8]     ",
         ParameterControl::Edit11},
    };
    // One program folder serves all cases, since CheckEmployerParameters only reads it here.
    ProgramFolder p;
    for (const auto& c : cases) {
        EmployerParameters v = Complete();
        c.change(v);
        Messages messages;
        ParameterCheck check = CheckEmployerParameters(p.folders, v, messages.Sink());
        EXPECT_TRUE(check.incomplete) << c.text;
        EXPECT_EQ(check.focus, c.control) << c.text;
        ASSERT_EQ(messages.list.size(), 1u);
        EXPECT_EQ(messages.list[0].text, c.text);
        EXPECT_EQ(messages.list[0].caption, "Предупреждение");
        EXPECT_EQ(messages.list[0].icon, UserMessage::Icon::Warning);
    }
    // Complete values give no message and incomplete false.
    Messages messages;
    EXPECT_FALSE(CheckEmployerParameters(p.folders, Complete(), messages.Sink()).incomplete);
    EXPECT_TRUE(messages.list.empty());
}

// A half-filled authorised person gets one message listing every missing item on its own line, and
// focus goes to the first one's control.
TEST(CheckEmployerParameters, PartlyFilledAuthorisedPersonListsWhatIsMissing) {
    ProgramFolder p;
    EmployerParameters v = Complete();
    v.name3 = Utf8ToCp1251("Иванов");
    v.flagEgn = 1;
    Messages messages;
    ParameterCheck check = CheckEmployerParameters(p.folders, v, messages.Sink());
    EXPECT_EQ(check.focus, ParameterControl::Edit8);
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].text,
              "\nВъведете име на упълномощено лице\nВъведете ЕГН/ЛНЧ на упълномощено лице\n");

    // With name and EGN given but flagEgn 0, only the kind is asked for and focus moves to
    // ComboBox3.
    v.flagEgn = 0;
    v.name1 = Utf8ToCp1251("Иван");
    v.egn = kEgn;
    messages.list.clear();
    check = CheckEmployerParameters(p.folders, v, messages.Sink());
    EXPECT_EQ(check.focus, ParameterControl::ComboBox3);
    EXPECT_EQ(messages.list.at(0).text, "\nВъведете Инд.ЕГН/ЛНЧ на упълномощено лице\n");
}

// A true result from the silent check means the stored parameters need attention. Older is set
// true only when firms.dbf has the old employer layout.
TEST(CheckEmployerParameters, SilentCheckReadsTheSettingsAndKnowsAnOlderRegister) {
    ProgramFolder p;
    RunBootstrap(p.folders, nullptr);
    SaveSettings(p.folders, Complete());
    bool older = true;
    EXPECT_FALSE(CheckEmployerParametersSilent(p.folders, &older));
    EXPECT_FALSE(older);

    ProgramFolder q;
    test::CreateTable(q.Data("firms.dbf"), OldEmployerFieldSpecs());
    SaveSettings(q.folders, Complete());
    EXPECT_TRUE(CheckEmployerParametersSilent(q.folders, &older));
    EXPECT_TRUE(older);

    // A register that cannot be read is an error, not an older register.
    {
        // Holding the register exclusively makes it unreadable, so the check throws and leaves
        // older as it was.
        dbf::DbfTable held(p.Data("firms.dbf"), dbf::TableAccess::Exclusive);
        older = false;
        EXPECT_THROW(CheckEmployerParametersSilent(p.folders, &older), Error);
        EXPECT_FALSE(older);
    }
    test::WriteFileBytes(q.Data("firms.dbf"), "not a table");
    EXPECT_THROW(CheckEmployerParametersSilent(q.folders, &older), Error);

    // Settings naming an identifier that is not digits are not complete:
    // nothing can be entered or exported under it.
    EmployerParameters evil = Complete("Фирма", "../../evil", 2);
    SaveSettings(p.folders, evil);
    EXPECT_TRUE(CheckEmployerParametersSilent(p.folders));
}

// With a boss name the flag maps directly ("0"→0, "1"→1, "2"→2, blank→0). Without one the mapping
// shifts ("0"→1, "1"→2, "2"→0), and an empty number gives 0.
TEST(PersonKindItem, DependsOnTheLayoutTheValuesComeFrom) {
    struct Case {
        const char* boss;
        const char* ono;
        const char* flag;
        int item;
    } cases[] = {
        {"B", "1", "0", 0}, {"B", "1", "1", 1}, {"B", "", "2", 2},  {"B", "1", "", 0},
        {"", "1", "0", 1},  {"", "1", "1", 2},  {"", "1", "2", 0},  {"", "", "1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PersonKindItem(c.boss, c.ono, c.flag), c.item) << c.boss << c.ono << c.flag;
}

// A program folder with employer A active: its tables hold one exported row
// each, numbers 5 (Art. 62) and 3 (Art. 123), and its counter is 5.
class Switching : public ::testing::Test {
protected:
    // Each test starts with A saved as the active employer, so firms.dbf holds A's row before the
    // rows and the counter are set.
    void SetUp() override {
        RunBootstrap(p.folders, nullptr);
        SaveOutcome out = SaveParameters(p.folders, ParameterMode::EditActive, a, true, false,
                                         messages.Sink());
        ASSERT_FALSE(out.keepOpen);
        ASSERT_TRUE(out.refreshMainWindow);
        AddRow(p.Data(Art62TableName), {{"F5", "A62"}, {"IntID", "00005"}, {"Exported", "1"}});
        AddRow(p.Data(Art123TableName), {{"F6", "A123"}, {"IntID", "00003"}, {"Exported", "1"}});
        SetFileCounter(p.folders, 5);
    }

    SaveOutcome Save(ParameterMode mode, const EmployerParameters& v, bool editable) {
        // Every fixture save shares one message sink, so the tests can count all messages
        // produced.
        return SaveParameters(p.folders, mode, v, editable, true, messages.Sink());
    }
    // Finds the register row by ONO and ONOFLAG and returns the values ChooseEmployer fills in. A
    // missing row records a failure and returns empty parameters.
    EmployerParameters Choose(const std::string& ono, const std::string& flag) {
        for (const auto& row : ListEmployers(p.folders))
            if (row.ono == ono && row.onoflag == flag) {
                EmployerChoice c = ChooseEmployer(p.folders, row, messages.Sink());
                EXPECT_EQ(c.outcome, EmployerChoice::Outcome::Filled);
                return c.values;
            }
        ADD_FAILURE() << "not registered: " << ono;
        return {};
    }
    // Reads column F5 of the active Art. 62 table, which is how the tests tell whose table is
    // active.
    std::vector<std::string> Active62() { return ColumnOf(p.Data(Art62TableName), "F5"); }

    ProgramFolder p;
    Messages messages;
    EmployerParameters a = Complete("Фирма А", kBulstat, 1);
    EmployerParameters b = Complete("Фирма Б", kEgn, 0);
};

// The file counter moves with the employer. A's 5 is kept in its register row as "00005", B starts
// at 0 and is stored as "00002" after two increments, and each switch brings back the counter
// stored for the chosen employer.
TEST_F(Switching, ToAnotherEmployerAndBackRestoresTablesAndCounters) {
    // A new employer B parks A's tables and starts from nothing.
    SaveOutcome out = Save(ParameterMode::New, b, true);
    EXPECT_FALSE(out.keepOpen);
    EXPECT_TRUE(out.identifierLocked);
    EXPECT_TRUE(Active62().empty());
    // The parked table is named identifier_kind_62_2025.dbf.
    EXPECT_EQ(ColumnOf(p.Data("123456786_1_62_2025.dbf"), "F5"), (std::vector<std::string>{"A62"}));
    EXPECT_EQ(ActiveEmployerId(p.folders), kEgn);
    EXPECT_EQ(FileCounter(p.folders), 0);
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->intcnt, "00005");

    AddRow(p.Data(Art62TableName), {{"F5", "B62"}, {"IntID", "00002"}, {"Exported", "1"}});
    NextFileCounter(p.folders);
    NextFileCounter(p.folders);

    out = Save(ParameterMode::Switch, Choose(kBulstat, "1"), false);
    EXPECT_FALSE(out.keepOpen);
    EXPECT_EQ(Active62(), (std::vector<std::string>{"A62"}));
    EXPECT_EQ(ColumnOf(p.Data(Art123TableName), "F6"), (std::vector<std::string>{"A123"}));
    EXPECT_EQ(ActiveEmployerId(p.folders), kBulstat);
    EXPECT_EQ(Cp1251ToUtf8(ActiveEmployerName(p.folders)), "Фирма А");
    EXPECT_EQ(FileCounter(p.folders), 5);
    EXPECT_EQ(FindEmployer(p.folders, kEgn, "0")->intcnt, "00002");

    Save(ParameterMode::Switch, Choose(kEgn, "0"), false);
    EXPECT_EQ(Active62(), (std::vector<std::string>{"B62"}));
    EXPECT_EQ(FileCounter(p.folders), 2);
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->intcnt, "00005");
    // The streamed message is evaluated only if the list is not empty, so indexing [0] there is
    // reached only on failure.
    EXPECT_TRUE(messages.list.empty()) << messages.list[0].text;
}

TEST_F(Switching, ChosenEmployerWithoutItsArt123TableIsRemovedAndNothingElseChanges) {
    Save(ParameterMode::New, b, true);
    Save(ParameterMode::Switch, Choose(kBulstat, "1"), false);  // B parked
    // After the switch at 762, B's tables are parked under its EGN and kind 0, so this removes B's
    // parked Art. 123 table.
    ASSERT_TRUE(DeleteFile(p.Data("7501020018_0_123_2025.dbf")));
    const std::string settings = ReadFileBytes(p.App("qm.ini"));
    const std::string active62 = ReadFileBytes(p.Data(Art62TableName));
    const EmployerParameters chosen = Choose(kEgn, "0");
    messages.list.clear();

    // The switch stops before any file moves: two plain messages are shown, B's register row is
    // removed, and the settings and active table bytes stay equal to the snapshots.
    SaveOutcome out = Save(ParameterMode::Switch, chosen, false);
    EXPECT_FALSE(out.keepOpen);
    EXPECT_EQ(out.entryEnabled, std::nullopt);
    ASSERT_EQ(messages.list.size(), 2u);
    EXPECT_EQ(messages.list[0].caption, "Грешка при смяна на активната фирма");
    EXPECT_EQ(messages.list[0].text, "Липсва файл с данни 7501020018_0_123_2025.dbf\n"
                                     "за избраната фирма с Булстат/ЕГН/ЛНЧ 7501020018");
    EXPECT_EQ(messages.list[1].caption, "Параметри");
    EXPECT_EQ(messages.list[1].text, "Въведете отново параметрите за Булстат/ЕГН/ЛНЧ 7501020018");
    EXPECT_EQ(messages.list[0].icon, UserMessage::Icon::None);
    EXPECT_EQ(messages.list[1].icon, UserMessage::Icon::None);
    EXPECT_FALSE(FindEmployer(p.folders, kEgn, "0"));
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), settings);
    EXPECT_EQ(ReadFileBytes(p.Data(Art62TableName)), active62);
}

// "Въвеждане" follows the stored parameters after every save that wrote
// them, the very first one too; a save that wrote nothing leaves it alone.
TEST(SaveParameters, EntryIsEnabledExactlyWhenTheSavedParametersAreComplete) {
    ProgramFolder p;
    RunBootstrap(p.folders, nullptr);
    Messages messages;
    // The first save already reports entry enabled, with no restart needed.
    SaveOutcome first = SaveParameters(p.folders, ParameterMode::EditActive,
                                       Complete("Фирма А", kBulstat, 1), true, false,
                                       messages.Sink());
    EXPECT_EQ(first.entryEnabled, true) << "the first employer can be entered without a restart";

    EmployerParameters incomplete = Complete("Фирма А", kBulstat, 1);
    incomplete.bossName.clear();
    // This sink discards messages so the refused save leaves messages.list empty for the check at
    // 807.
    SaveOutcome refused = SaveParameters(p.folders, ParameterMode::EditActive, incomplete, false,
                                         true, [](const UserMessage&) {});
    EXPECT_TRUE(refused.keepOpen);
    EXPECT_EQ(refused.entryEnabled, std::nullopt);

    SaveOutcome second = SaveParameters(p.folders, ParameterMode::New,
                                        Complete("Фирма Б", kEgn, 0), true, true,
                                        messages.Sink());
    EXPECT_EQ(second.entryEnabled, true);
    EXPECT_TRUE(messages.list.empty());
}

// Saving while editing the active employer, with another employer's values in
// the dialog, would make that employer active over the active one's tables:
// refused, with nothing written, whether the values are a registered employer
// or a new one.
TEST_F(Switching, EditingRefusesAnIdentifierOtherThanTheActiveOne) {
    // B is created and A chosen back, so A is active and B is parked when the cases run.
    Save(ParameterMode::New, b, true);
    Save(ParameterMode::Switch, Choose(kBulstat, "1"), false);  // A active, B parked
    const EmployerParameters d = Complete("Фирма Г", "831826256", 1);
    ASSERT_TRUE(IsValidBulstat(d.ownerNo));
    struct Case {
        const char* what;
        EmployerParameters values;
        bool identifierEditable;
    } cases[] = {{"registered B", b, false}, {"new D", d, true}};
    for (const Case& c : cases) {
        const std::string settings = ReadFileBytes(p.App("qm.ini"));
        const std::string firms = ReadFileBytes(p.Data("firms.dbf"));
        const std::string active62 = ReadFileBytes(p.Data(Art62TableName));
        const std::string parked62 = ReadFileBytes(p.Data("7501020018_0_62_2025.dbf"));
        messages.list.clear();
        // Both a registered and a new identifier are refused with one warning. The settings,
        // register, active and parked tables stay byte for byte, and the message names both
        // identifiers.
        SaveOutcome out = Save(ParameterMode::EditActive, c.values, c.identifierEditable);
        EXPECT_TRUE(out.keepOpen) << c.what;
        EXPECT_EQ(out.entryEnabled, std::nullopt) << c.what;
        ASSERT_EQ(messages.list.size(), 1u) << c.what;
        EXPECT_EQ(messages.list[0].caption, "Грешка");
        EXPECT_EQ(messages.list[0].icon, UserMessage::Icon::Warning);
        EXPECT_EQ(messages.list[0].text,
                  "В прозореца е работодател с Булстат/ЕГН/ЛНЧ " + c.values.ownerNo +
                      ", а активният работодател е с Булстат/ЕГН/ЛНЧ 123456786. Нищо не е "
                      "записано. За смяна на работодателя използвайте бутон \"Избор\", за нов "
                      "работодател - бутон \"Нов\".");
        EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), settings) << c.what;
        EXPECT_EQ(ReadFileBytes(p.Data("firms.dbf")), firms) << c.what;
        EXPECT_EQ(ReadFileBytes(p.Data(Art62TableName)), active62) << c.what;
        EXPECT_EQ(ReadFileBytes(p.Data("7501020018_0_62_2025.dbf")), parked62) << c.what;
    }
    EXPECT_EQ(ActiveEmployerId(p.folders), kBulstat);
    EXPECT_EQ(FileCounter(p.folders), 5);
    // A was never parked under its own identifier by these refused saves.
    EXPECT_FALSE(p.HasData("123456786_1_62_2025.dbf"));
}

// An identifier or kind that is not digits never becomes a file name: the
// names of parked, 2017 and backup tables and of the export files refuse it,
// so parking, activating, counting and migrating under it stop before any
// file moves. Digits, and the empty identifier of a folder without an
// employer, make names as always.
TEST(EmployerFileNames, AreMadeOfDigitsOnly) {
    // Refused are path parts, slashes of either kind, a trailing blank, a letter among the digits
    // and a non-digit kind.
    const std::pair<std::string, std::string> refused[] = {
        {"../../evil", "2"}, {"..", "1"}, {"123/456", "0"}, {"123\\456", "0"},
        {"123456786", "../1"}, {"123456786 ", "1"}, {"12345678а", "1"},
    };
    for (const auto& [ono, kind] : refused) {
        EXPECT_THROW(ParkedArt62TableName(ono, kind), Error) << ono << kind;
        EXPECT_THROW(ParkedArt123TableName(ono, kind), Error) << ono << kind;
        EXPECT_THROW(ParkedArt62OldTableName(ono, kind), Error) << ono << kind;
        EXPECT_THROW(ParkedArt123OldTableName(ono, kind), Error) << ono << kind;
        EXPECT_THROW(MigrationBackupStem(NotificationKind::Art62, ono, kind), Error) << ono;
    }
    for (const char* id : {"../../evil", "12/3", "1234a"}) {
        EXPECT_THROW(Art62FileName(id, "00001"), Error) << id;
        EXPECT_THROW(Art123FileName(id, "00001"), Error) << id;
    }
    try {
        ParkedTableStem(NotificationKind::Art62, "../../evil", "2");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Булстат/ЕГН/ЛНЧ \"../../evil\" (инд. \"2\") съдържа знаци, които не са цифри, "
                  "и от него не може да се образува име на файл с данни на работодател. "
                  "Поправете го в qm.ini или в firms.dbf.");
    }
    // Digits build names: a 13-digit identifier works, the 2017 names end in upper-case ".DBF", an
    // empty identifier and kind give "__123_2017", and Art62FileName trims surrounding blanks.
    EXPECT_EQ(ParkedArt62TableName("1234567860005", "1"), "1234567860005_1_62_2025.dbf");
    EXPECT_EQ(ParkedArt123OldTableName("7501020018", "0"), "7501020018_0_123_2017.DBF");
    EXPECT_EQ(MigrationBackupStem(NotificationKind::Art123, "", ""), "__123_2017");
    EXPECT_EQ(Art62FileName(" 123456786 ", "00001"), "RVM123456786_00001.xml");
}

TEST_F(Switching, NothingMovesUnderAnIdentifierThatIsNotDigits) {
    const std::string active62 = ReadFileBytes(p.Data(Art62TableName));
    // Both steps throw before anything moves, so the active tables keep their bytes.
    EXPECT_THROW(ParkSteps(p.folders, "../../evil", "2"), Error);
    EXPECT_THROW(ActivateSteps(p.folders, "../x", "1"), Error);
    EXPECT_EQ(ReadFileBytes(p.Data(Art62TableName)), active62);
    EXPECT_TRUE(p.HasData(Art123TableName));

    // A register row another program wrote with such an identifier cannot be
    // chosen.
    AddRow(p.Data("firms.dbf"), {{"ONAME", "Зла"}, {"ONO", "../../evil"}, {"ONOFLAG", "2"}});
    AddRow(p.Data("firms.dbf"), {{"ONAME", "Зла 2"}, {"ONO", kEgn}, {"ONOFLAG", "/"}});
    std::vector<EmployerRow> rows = ListEmployers(p.folders);
    ASSERT_EQ(rows.size(), 3u);
    // rows[1] has a non-digit ONO and rows[2] a non-digit ONOFLAG; both are refused, each with its
    // own message.
    EXPECT_EQ(ChooseEmployer(p.folders, rows[1], messages.Sink()).outcome,
              EmployerChoice::Outcome::Refused);
    EXPECT_EQ(ChooseEmployer(p.folders, rows[2], messages.Sink()).outcome,
              EmployerChoice::Outcome::Refused);
    ASSERT_EQ(messages.list.size(), 2u);
    EXPECT_EQ(messages.list[0].caption, "Грешка");
    EXPECT_EQ(messages.list[0].text,
              "Булстат/ЕГН/ЛНЧ \"../../evil\" (инд. \"2\") в списъка на работодателите съдържа "
              "знаци, които не са цифри. Този работодател не може да бъде избран.");

    // Settings naming it: a start that carries a 2017 table over stops before
    // its backup is named, and the counters are not brought into step.
    SettingsFile ini(SettingsPath(p.folders));
    // Writes the bad identifier straight into the settings file, past SaveParameters, as another
    // program could.
    ini.Set(settings::OwnerNo, "../../evil");
    ini.Save();
    EXPECT_TRUE(CheckEmployerParametersSilent(p.folders));
    test::CreateTable(p.Data(Art62OldTableName), kArt62Of2017);
    AddRow(p.Data(Art62OldTableName), {{"F4", "8001010000"}});
    // The start stops before naming the 2017 table's backup. The old table stays and A's active
    // table is untouched.
    EXPECT_THROW(RunBootstrap(p.folders, nullptr), Error);
    EXPECT_TRUE(p.HasData(Art62OldTableName));
    EXPECT_EQ(Active62(), (std::vector<std::string>{"A62"}));
}

TEST_F(Switching, NewEmployerAlreadyRegisteredIsRefusedAndNothingIsWritten) {
    const std::string settings = ReadFileBytes(p.App("qm.ini"));
    const std::string firms = ReadFileBytes(p.Data("firms.dbf"));
    // An identifier and kind already in the register are refused for New, even under another name,
    // with focus on the identifier field and no file changed.
    SaveOutcome out = Save(ParameterMode::New, Complete("Друго име", kBulstat, 1), true);
    EXPECT_TRUE(out.keepOpen);
    EXPECT_EQ(out.focus, ParameterControl::Edit13);
    ASSERT_EQ(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].caption, "Грешка");
    EXPECT_EQ(messages.list[0].text, "Има въведена фирма с тези Булстат/ЕГН/ЛНЧ и инд.");
    EXPECT_EQ(messages.list[0].icon, UserMessage::Icon::Warning);
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), settings);
    EXPECT_EQ(ReadFileBytes(p.Data("firms.dbf")), firms);
}

TEST_F(Switching, EditingTheActiveEmployerSavesItsParametersOnly) {
    EmployerParameters changed = a;
    changed.phone = "02 123";
    changed.td = -1;
    // Editing the active employer updates its register row in place. td -1 is stored as the text
    // "-1" and read back as -1, while the counter and tables stay as they were.
    SaveOutcome out = SaveParameters(p.folders, ParameterMode::EditActive, changed, false, false,
                                     messages.Sink());
    EXPECT_EQ(out.entryEnabled, true) << "an employer exists, so entering can begin";
    EXPECT_FALSE(out.refreshMainWindow);
    EXPECT_EQ(ListEmployers(p.folders).size(), 1u);
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->phone, "02 123");
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->td, "-1");
    EXPECT_EQ(LoadParametersView(p.folders).values.td, -1);
    EXPECT_EQ(FileCounter(p.folders), 5);
    EXPECT_EQ(Active62(), (std::vector<std::string>{"A62"}));
}

// Another copy holding the active employer's register row makes a save fail
// after the settings are in place; the next save, once the row is free,
// finishes that one and goes through instead of waiting for a restart.
TEST_F(Switching, SavingAgainAfterAnotherCopyLetsGoOfTheRegisterSucceeds) {
    EmployerParameters changed = a;
    changed.phone = "02 123";
    {
        // The peer holds A's register row, so the save throws once the settings are written.
        test::Peer other({RVM_PEER, "lock-record", p.Data("firms.dbf"), "1"});
        ASSERT_EQ(other.ReadLine(), "ready");
        EXPECT_THROW(Save(ParameterMode::EditActive, changed, false), Error);
        ASSERT_EQ(other.Finish(), 0);
    }
    changed.fax = "02 456";
    // The retry carries the earlier phone change and the new fax into the one register row.
    // Afterwards ReadJournal, read under FolderLock, finds nothing left to finish.
    SaveOutcome out = Save(ParameterMode::EditActive, changed, false);
    EXPECT_FALSE(out.keepOpen);
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->phone, "02 123");
    EXPECT_EQ(FindEmployer(p.folders, kBulstat, "1")->fax, "02 456");
    EXPECT_EQ(ListEmployers(p.folders).size(), 1u);
    FolderLock lock(p.folders);
    EXPECT_FALSE(ReadJournal(p.folders));
}

TEST_F(Switching, ParkingNeverDeletesAnEarlierParkedTable) {
    // A file already under the parked name is kept by renaming it to .bak instead of being
    // overwritten.
    WriteFileBytes(p.Data("123456786_1_62_2025.dbf"), "notifications parked earlier");
    Save(ParameterMode::New, b, true);
    EXPECT_EQ(ColumnOf(p.Data("123456786_1_62_2025.dbf"), "F5"), (std::vector<std::string>{"A62"}));
    EXPECT_EQ(ReadFileBytes(p.Data("123456786_1_62_2025.bak")), "notifications parked earlier");
}

TEST_F(Switching, ParkingMovesBothTablesOrNeither) {
    // With the Art. 123 table missing, parking throws: the Art. 62 table stays active, no parked
    // file appears and the settings keep their bytes.
    ASSERT_TRUE(DeleteFile(p.Data(Art123TableName)));
    const std::string active62 = ReadFileBytes(p.Data(Art62TableName));
    const std::string settings = ReadFileBytes(p.App("qm.ini"));
    EXPECT_THROW(Save(ParameterMode::New, b, true), Error);
    EXPECT_EQ(ReadFileBytes(p.Data(Art62TableName)), active62);
    EXPECT_FALSE(p.HasData("123456786_1_62_2025.dbf"));
    EXPECT_EQ(ReadFileBytes(p.App("qm.ini")), settings);
}

TEST_F(Switching, ParkedTablesOf2017AreCarriedOverWhenTheEmployerIsChosen) {
    Save(ParameterMode::New, b, true);
    Save(ParameterMode::Switch, Choose(kBulstat, "1"), false);
    // B's tables as an older program left them.
    ASSERT_TRUE(DeleteFile(p.Data("7501020018_0_62_2025.dbf")));
    // B's parked tables now exist only in the 2017 layout, with one row whose F4 is set.
    test::CreateTable(p.Data("7501020018_0_62_2017.DBF"), kArt62Of2017);
    AddRow(p.Data("7501020018_0_62_2017.DBF"), {{"F4", "8001010000"}});
    messages.list.clear();
    // Choosing B carries the 2017 table over: its F4 value lands in the active table's F5, the old
    // file is renamed to .bak and a message with no icon reports it.
    Save(ParameterMode::Switch, Choose(kEgn, "0"), false);
    EXPECT_EQ(Active62(), (std::vector<std::string>{"8001010000"}));
    EXPECT_TRUE(p.HasData("7501020018_0_62_2017.bak"));
    ASSERT_GE(messages.list.size(), 1u);
    EXPECT_EQ(messages.list[0].caption, "Мигриранин данни");
    EXPECT_EQ(messages.list[0].icon, UserMessage::Icon::None);
}

TEST_F(Switching, SelectionRefusesTheActiveIdentifierWhateverItsKind) {
    // The same identifier registered a second time under another kind.
    AddRow(p.Data("firms.dbf"), {{"ONAME", "Същият номер"}, {"ONO", kBulstat}, {"ONOFLAG", "0"}});
    Messages m;
    // Both rows are refused because the identifier matches the active one, whatever the kind,
    // giving two warnings.
    for (const auto& row : ListEmployers(p.folders)) {
        EmployerChoice c = ChooseEmployer(p.folders, row, m.Sink());
        EXPECT_EQ(c.outcome, EmployerChoice::Outcome::Refused);
    }
    ASSERT_EQ(m.list.size(), 2u);
    EXPECT_EQ(m.list[0].text, "Не може да избирате текущата фирма");
    EXPECT_EQ(m.list[0].icon, UserMessage::Icon::Warning);
}

TEST_F(Switching, SelectionFillsTheDialogFromTheRow) {
    AddRow(p.Data("firms.dbf"), {{"ONAME", "Стара"}, {"ONO", kEgn}, {"ONOFLAG", ""},
                                 {"TD", "5"}, {"FLAGEGN", "0"}, {"CITY", "Русе"}});
    std::vector<EmployerRow> rows = ListEmployers(p.folders);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cp1251ToUtf8(rows[0].oname), "Фирма А");
    // A row with an empty ONOFLAG gives kind -1. With no boss name, FLAGEGN "0" is read with the
    // older mapping as 1. A null sink is accepted here.
    EmployerChoice c = ChooseEmployer(p.folders, rows[1], nullptr);
    ASSERT_EQ(c.outcome, EmployerChoice::Outcome::Filled);
    EXPECT_EQ(Cp1251ToUtf8(c.firmName), "Стара");
    EXPECT_EQ(c.values.ownerNoFlag, -1);
    EXPECT_EQ(c.values.td, 5);
    EXPECT_EQ(c.values.flagEgn, 1) << "older row: FLAGEGN 0 was ЕГН";
    EXPECT_EQ(Cp1251ToUtf8(c.values.city), "Русе");

    // The view offers New and Choose, shows the active name padded with blanks, and holds A's
    // values unchanged.
    ParametersView view = LoadParametersView(p.folders);
    EXPECT_TRUE(view.showNew);
    EXPECT_TRUE(view.showChoose);
    EXPECT_EQ(Cp1251ToUtf8(*view.firmLabel), " Фирма А ");
    EXPECT_EQ(view.values, a);
}

}  // namespace
}  // namespace rvm
