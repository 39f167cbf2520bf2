/*
 * Keeps the employer register table, which has one row per employer keyed by identifier (ONO) and
 * kind (ONOFLAG), with the export file counter in INTCNT. Each call opens the table afresh through
 * RegisterTable, which checks the columns against the program's layout first. Seek scans the rows
 * comparing values cut to the column widths, so a lookup matches a value the way it was stored.
 * The counter functions compare the last exported intID of the Art62 and Art123 tables with INTCNT
 * and the settings counter, and AgreeCounters brings both in line with the tables while holding
 * the folder lock.
 */
#include "core/employers/employer_register.h"

#include <algorithm>

#include "core/base/folder_lock.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/employers/settings_file.h"
#include "core/error.h"
#include "core/base/data_files.h"
#include "core/base/table_layout.h"
#include "core/records/layouts.h"
#include "core/text/trim.h"

namespace rvm {
namespace {

// Pairs a register column name with the EmployerRow member it fills; kColumns drives reading and
// writing in one order.
struct Column {
    const char* name;
    Cp1251 EmployerRow::*member;
};

const Column kColumns[] = {
    {"INTCNT", &EmployerRow::intcnt},     {"ONAME", &EmployerRow::oname},
    {"ONO", &EmployerRow::ono},           {"ONOFLAG", &EmployerRow::onoflag},
    {"CITY", &EmployerRow::city},         {"POSTCODE", &EmployerRow::postcode},
    {"ADDRESS", &EmployerRow::address},   {"PHONE", &EmployerRow::phone},
    {"FAX", &EmployerRow::fax},           {"TD", &EmployerRow::td},
    {"NAME1", &EmployerRow::name1},       {"NAME2", &EmployerRow::name2},
    {"NAME3", &EmployerRow::name3},       {"EGN", &EmployerRow::egn},
    {"FLAGEGN", &EmployerRow::flagegn},   {"IDCDNO", &EmployerRow::idcdno},
    {"IDCDDATE", &EmployerRow::idcddate}, {"BOSSNAME", &EmployerRow::bossname},
    {"ADDRESSK", &EmployerRow::addressk}, {"ADDRESS8", &EmployerRow::address8},
};

// The value as a column of that width would give it back.
Cp1251 AsStored(const dbf::DbfTable& table, const char* column, const Cp1251& value) {
    // A column missing from the table gives 0 here; the field lookup below then asks the table for
    // the column by name.
    int n = table.FieldNumber(column);
    if (n == 0) table.GetFieldString(column);  // "There is no field name"
    // Cutting to the width and trimming trailing blanks lets the wanted value compare equal to a
    // stored one. For example, with ONO 13 wide, a 15-character identifier keeps only its first 13
    // characters.
    Cp1251 v = value.substr(0, table.Fields()[std::size_t(n - 1)].width);
    return Cp1251(TrimRight(v, Blanks::Control));
}

EmployerRow ReadRow(const dbf::DbfTable& table) {
    EmployerRow row;
    // Columns the table lacks are skipped and their members stay empty.
    for (const auto& c : kColumns)
        if (table.FieldNumber(c.name) != 0) row.*c.member = table.GetFieldString(c.name);
    return row;
}

// Stands the table on the employer's row; false when there is none.
bool Seek(dbf::DbfTable& table, const Cp1251& ono, const Cp1251& onoFlag) {
    const Cp1251 wantOno = AsStored(table, "ONO", ono);
    const Cp1251 wantFlag = AsStored(table, "ONOFLAG", onoFlag);
    // A linear scan from the top: with duplicate keys, the first row in table order is the one
    // found.
    for (table.GotoTop(); !table.Eof(); table.Next())
        if (table.GetFieldString("ONO") == wantOno && table.GetFieldString("ONOFLAG") == wantFlag)
            return true;
    return false;
}

bool HasLiveRows(dbf::DbfTable& table) {
    table.GotoTop();
    return !table.Eof();
}

std::string Quoted(const Cp1251& ono, const Cp1251& onoFlag) {
    return Cp1251ToUtf8(ono) + "[" + Cp1251ToUtf8(onoFlag) + "]";
}

// A counter text as a number, the way the settings file keeps it.
int CounterValue(const std::string& text) {
    // At most nine digits after trimming, so std::stoi cannot overflow an int. For example, "
    // 00042 " gives 42, while an empty text, a sign or ten digits throw Error.
    const std::string t(Trim(text));
    bool ok = !t.empty() && t.size() <= 9 &&
              std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!ok)
        throw Error(Format("Невалиден номер на експортиран файл \"%s\": очаква се цяло число.",
                           Cp1251ToUtf8(text)));
    return std::stoi(t);
}

}  // namespace

std::string EmployerRegisterPath(const AppFolders& folders) {
    return folders.DataDir() + EmployerTableName;
}

namespace {

// The register, open once its columns are found as the program has them.
class RegisterTable : public dbf::DbfTable {
public:
    RegisterTable(const AppFolders& folders, dbf::TableAccess access)
        : dbf::DbfTable(EmployerRegisterPath(folders), access) {
        // The layout is checked at construction, so every function below fails before it reads or
        // writes a mismatched register.
        RequireLayout(*this, EmployerFieldSpecs());
    }
};

}  // namespace

std::vector<EmployerRow> ListEmployers(const AppFolders& folders) {
    RegisterTable table(folders, dbf::TableAccess::Read);
    std::vector<EmployerRow> rows;
    for (table.GotoTop(); !table.Eof(); table.Next()) rows.push_back(ReadRow(table));
    return rows;
}

void OpenEmployerRegisterView(const AppFolders& folders, dbf::DbfDataSet& view) {
    // Closed first so that a view already open is reopened on the current data folder.
    view.Close();
    view.SetDatabaseName(folders.DataDirNoSlash());
    view.SetTableName(EmployerTableName);
    view.SetReadOnly(true);
    view.SetTranslateASCII(false);
    view.Open();
}

EmployerRow CurrentEmployerRow(const dbf::DbfDataSet& view) {
    EmployerRow row;
    // An empty view yields an all-empty row instead of reading fields.
    if (view.IsEmpty()) return row;
    for (const auto& c : kColumns)
        if (view.FieldIndex(c.name) >= 0) row.*c.member = view.GetFieldString(c.name);
    return row;
}

std::optional<EmployerRow> FindEmployer(const AppFolders& folders, const Cp1251& ono,
                                        const Cp1251& onoFlag) {
    RegisterTable table(folders, dbf::TableAccess::Read);
    if (!Seek(table, ono, onoFlag)) return std::nullopt;
    return ReadRow(table);
}

bool DeleteEmployer(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag) {
    RegisterTable table(folders, dbf::TableAccess::ReadWrite);
    if (!Seek(table, ono, onoFlag)) return false;
    table.Delete();
    return true;
}

void WriteEmployer(const AppFolders& folders, const EmployerRow& row) {
    RegisterTable table(folders, dbf::TableAccess::ReadWrite);
    // An existing row for the key is edited in place; otherwise a new row is appended.
    if (Seek(table, row.ono, row.onoflag))
        table.Edit();
    else
        table.Append();
    for (const auto& c : kColumns) {
        // INTCNT is never written from a row, so a rewrite from the dialog keeps the counter
        // stored by StoreCounterTextToRegister or SetFirmsMaxNo.
        if (c.member == &EmployerRow::intcnt) continue;
        table.PutFieldString(c.name, row.*c.member);
    }
    table.Post();
}

void StoreCounterTextToRegister(const AppFolders& folders, const Cp1251& ono,
                                const Cp1251& onoFlag, const std::string& counter,
                                const MessageSink& sink) {
    RegisterTable table(folders, dbf::TableAccess::ReadWrite);
    // An empty register is left alone silently; only a non-empty register that lacks the row
    // produces a message.
    if (!HasLiveRows(table)) return;
    if (!Seek(table, ono, onoFlag)) {
        Tell(sink, {"Грешка",
                    "Не мога да открия в Firms.dbf активната фирма ?!" + Quoted(ono, onoFlag),
                    UserMessage::Icon::None});
        return;
    }
    table.Edit();
    table.PutFieldString("INTCNT", counter);
    table.Post();
}

std::optional<int> RegisterCounter(const AppFolders& folders, const Cp1251& ono,
                                   const Cp1251& onoFlag, const MessageSink& sink) {
    std::string intcnt;
    {
        RegisterTable table(folders, dbf::TableAccess::Read);
        if (!Seek(table, ono, onoFlag)) {
            Tell(sink, {"Грешка",
                        "Не мога да открия в Firms.dbf избраната фирма ?!" + Quoted(ono, onoFlag),
                        UserMessage::Icon::None});
            return std::nullopt;
        }
        // Read inside the block so the table is closed before the text is parsed and CounterValue
        // may throw.
        intcnt = table.GetFieldString("INTCNT");
    }
    // An empty INTCNT counts as 0.
    return intcnt.empty() ? 0 : CounterValue(intcnt);
}

void SetFirmsMaxNo(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag,
                   const std::string& value, const MessageSink& sink) {
    RegisterTable table(folders, dbf::TableAccess::ReadWrite);
    if (!HasLiveRows(table)) return;
    if (!Seek(table, ono, onoFlag)) {
        Tell(sink, {"Rc", "in Config.SetFirmsMaxNo, not found " + Cp1251ToUtf8(ono),
                    UserMessage::Icon::None});
        return;
    }
    table.Edit();
    table.PutFieldString("INTCNT", value);
    table.Post();
}

std::string LastExportedId(const AppFolders& folders, const std::string& tableName,
                           const std::string& column) {
    dbf::DbfTable table(folders.DataDir() + tableName + ".DBF", dbf::TableAccess::Read);
    table.GotoBottom();
    // An empty table, or one with no row marked Exported "1", gives "00000".
    if (table.Eof()) return "00000";
    for (;;) {
        // Walks backwards from the last row, so the newest exported row supplies the value.
        if (table.GetFieldString("Exported") == "1") return table.GetFieldString(column);
        table.Prior();
        if (table.Bof()) break;
    }
    return "00000";
}

bool CounterInStep(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag) {
    bool active;
    {
        SettingsFile ini(SettingsPath(folders));
        active = ini.Get(settings::OwnerNo) == ono && ini.Get(settings::OwnerNoFlag) == onoFlag;
    }
    auto stem = [&](NotificationKind kind) {
        return active ? ActiveTableStem(kind) : ParkedTableStem(kind, ono, onoFlag);
    };
    // The ids are compared as texts, which orders zero-padded ids of equal width as numbers:
    // "00012" beats "00009".
    const std::string m =
        std::max(LastExportedId(folders, stem(NotificationKind::Art62), "intID"),
                 LastExportedId(folders, stem(NotificationKind::Art123), "intID"));
    // An employer missing from the register counts as "00000".
    std::string r = "00000";
    if (auto row = FindEmployer(folders, ono, onoFlag)) r = row->intcnt;
    // For the active employer, the settings counter must also match. For example, if the last
    // exported id is 00012, INTCNT is 00012 and the settings counter is 11, then "00011" differs
    // and the result is false.
    if (active && FileCounterText(folders) != m) return false;
    return m == r;
}

bool AgreeCounters(const AppFolders& folders, const MessageSink& userSink) {
    FolderLock lock(folders);
    const MessageSink sink = lock.Later(userSink);
    Cp1251 ono, onoFlag;
    {
        SettingsFile ini(SettingsPath(folders));
        ono = ini.Get(settings::OwnerNo);
        onoFlag = ini.Get(settings::OwnerNoFlag);
    }
    // Nothing is written when the counters already agree, and the result is false.
    if (CounterInStep(folders, ono, onoFlag)) return false;
    const std::string h =
        std::max(LastExportedId(folders, ActiveTableStem(NotificationKind::Art62), "intID"),
                 LastExportedId(folders, ActiveTableStem(NotificationKind::Art123), "intID"));
    // Parsed before anything is stored, so an invalid id throws without touching the register or
    // the settings.
    const int value = CounterValue(h);
    // Both stores take the highest exported id: "00012" goes into INTCNT and 12 into the settings
    // counter.
    SetFirmsMaxNo(folders, ono, onoFlag, h, sink);
    SetFileCounter(folders, value);
    return true;
}

}  // namespace rvm
