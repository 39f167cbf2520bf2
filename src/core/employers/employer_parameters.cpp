#include "core/employers/employer_parameters.h"

#include <filesystem>

#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/base/journal.h"
#include "core/dbf/temp_file.h"
#include "core/file_path.h"
#include "core/notifications/notification_tables.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_tables.h"
#include "core/employers/settings_file.h"
#include "core/error.h"
#include "core/base/data_files.h"
#include "core/records/layouts.h"
#include "core/validation/value_checks.h"

namespace rvm {
namespace {

// The checked values as texts, whichever side they come from.
struct CheckedValues {
    Cp1251 ownerName, ownerNo, ownerNoFlag, bossName, addressK, address8;
    Cp1251 name1, name3, egn, flagEgn;
};

// An empty notification table under a temporary name in the data folder.
std::string NewTemporaryTable(const AppFolders& folders,
                              void (*create)(const AppFolders&, const std::string&)) {
    const std::string path = dbf::NewTempPathBeside(folders.DataDir() + Art62TableName);
    create(folders, TextOf(PathOf(path).filename()));
    return path;
}

// The settings keys that hold a text of the dialog as it stands; the three
// lists are stored as item positions.
const std::pair<SettingsKey, Cp1251 EmployerParameters::*> kTextSettings[] = {
    {settings::BossName, &EmployerParameters::bossName},
    {settings::OwnerName, &EmployerParameters::ownerName},
    {settings::OwnerNo, &EmployerParameters::ownerNo},
    {settings::AddressK, &EmployerParameters::addressK},
    {settings::Address8, &EmployerParameters::address8},
    {settings::City, &EmployerParameters::city},
    {settings::PostCode, &EmployerParameters::postCode},
    {settings::Address, &EmployerParameters::address},
    {settings::Phone, &EmployerParameters::phone},
    {settings::Fax, &EmployerParameters::fax},
    {settings::Name1, &EmployerParameters::name1},
    {settings::Name2, &EmployerParameters::name2},
    {settings::Name3, &EmployerParameters::name3},
    {settings::Egn, &EmployerParameters::egn},
    {settings::IdentityCardNo, &EmployerParameters::idCardNo},
    {settings::IdentityCardDate, &EmployerParameters::idCardDate},
};

std::string IndexText(int index) { return index < 0 ? std::string() : std::to_string(index); }

CheckedValues FromDialog(const EmployerParameters& v) {
    return {v.ownerName, v.ownerNo, IndexText(v.ownerNoFlag), v.bossName, v.addressK,
            v.address8,  v.name1,   v.name3,                  v.egn,      IndexText(v.flagEgn)};
}

CheckedValues FromSettings(const SettingsFile& ini) {
    return {ini.Get(settings::OwnerName),    ini.Get(settings::OwnerNo),
            ini.Get(settings::OwnerNoFlag),  ini.Get(settings::BossName),
            ini.Get(settings::AddressK),  ini.Get(settings::Address8),
            ini.Get(settings::Name1),        ini.Get(settings::Name3),
            ini.Get(settings::Egn),          ini.Get(settings::FlagEgn)};
}

void EnsureSettingsFile(const AppFolders& folders) {
    const std::string path = SettingsPath(folders);
    if (!FileExists(path)) SettingsFile::WriteTemplate(path);
}

struct Failure {
    std::string text;
    ParameterControl control;
};

// The first required value that is missing or invalid.
std::optional<Failure> FirstFailure(const CheckedValues& v) {
    const std::string id = Cp1251ToUtf8(v.ownerNo);
    if (v.ownerName.empty())
        return Failure{" Въведете име на работодател...     ", ParameterControl::Edit1};
    if (v.ownerNo.empty())
        return Failure{" Въведете ЕГН/БУЛСТАТ/ЛНЧ на работодател...     ",
                       ParameterControl::Edit13};
    // The identifier names the employer's table files: nothing but digits,
    // whether it was typed, pasted or read from the settings.
    if (HasNonDigit(v.ownerNo))
        return Failure{" Невалиден ЕГН/БУЛСТАТ/ЛНЧ на работодател (само цифри) [" + id + "]     ",
                       ParameterControl::Edit13};
    if (v.ownerNoFlag == "0" && !IsValidEgn(v.ownerNo))
        return Failure{" Невалиден ЕГН като Булстат на работодател [" + id + "]     ",
                       ParameterControl::Edit13};
    if (v.ownerNoFlag == "1" && !IsValidBulstat(v.ownerNo))
        return Failure{" Невалиден БУЛСТАТ на работодател [" + id + "]     ",
                       ParameterControl::Edit13};
    if (v.ownerNoFlag == "2" && v.ownerNo.size() != 10)
        return Failure{" Невалиден ЛНЧ на работодател (не е 10 цифри) [" + id + "]     ",
                       ParameterControl::Edit13};
    if (v.ownerNoFlag.empty())
        return Failure{" Изберете вид инд.ЕГН/БУЛСТАТ/ЛНЧ...     ", ParameterControl::ComboBox1};
    if (v.bossName.empty())
        return Failure{" Въведете Представлявано от...     ", ParameterControl::Edit14};
    if (v.addressK.empty())
        return Failure{" Въведете Адрес за кореспонденция...     ", ParameterControl::Edit15};
    if (v.address8.empty())
        return Failure{" Въведете Адрес по чл.8 от ДОПК...     ", ParameterControl::Edit16};
    if (HasNonDigit(v.egn))
        return Failure{" Невалиден ЕГН/ЛНЧ на упълномощено лице (само цифри) [" +
                           Cp1251ToUtf8(v.egn) + "]     ",
                       ParameterControl::Edit11};
    return std::nullopt;
}

// The register columns that hold a text of the dialog as it stands; the
// three lists are stored as item positions.
const std::pair<Cp1251 EmployerRow::*, Cp1251 EmployerParameters::*> kTextColumns[] = {
    {&EmployerRow::oname, &EmployerParameters::ownerName},
    {&EmployerRow::ono, &EmployerParameters::ownerNo},
    {&EmployerRow::city, &EmployerParameters::city},
    {&EmployerRow::postcode, &EmployerParameters::postCode},
    {&EmployerRow::address, &EmployerParameters::address},
    {&EmployerRow::phone, &EmployerParameters::phone},
    {&EmployerRow::fax, &EmployerParameters::fax},
    {&EmployerRow::name1, &EmployerParameters::name1},
    {&EmployerRow::name2, &EmployerParameters::name2},
    {&EmployerRow::name3, &EmployerParameters::name3},
    {&EmployerRow::egn, &EmployerParameters::egn},
    {&EmployerRow::idcdno, &EmployerParameters::idCardNo},
    {&EmployerRow::idcddate, &EmployerParameters::idCardDate},
    {&EmployerRow::bossname, &EmployerParameters::bossName},
    {&EmployerRow::addressk, &EmployerParameters::addressK},
    {&EmployerRow::address8, &EmployerParameters::address8},
};

EmployerRow RowFromParameters(const EmployerParameters& v) {
    EmployerRow row;
    for (const auto& [column, member] : kTextColumns) row.*column = v.*member;
    row.onoflag = std::to_string(v.ownerNoFlag);
    row.td = std::to_string(v.td);  // "-1" when nothing is selected
    row.flagegn = std::to_string(v.flagEgn);
    return row;
}

// After a save of the parameters, also one killed after its commit: the
// counter of the former active employer (identifier, kind, counter text in
// `arguments`, when it changed hands) goes into its register row, and the
// register row of the active employer is written from the settings.
void FinishEmployerOperation(const AppFolders& folders, const std::vector<std::string>& arguments,
                             const MessageSink& sink) {
    if (arguments.size() == 3)
        StoreCounterTextToRegister(folders, arguments[0], arguments[1], arguments[2], sink);
    SaveEmployerRow(folders, ParametersFromSettings(folders));
}

}  // namespace

int ItemIndex(const Cp1251& text, int itemCount) {
    if (text.empty() || text.size() > 3) return -1;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v < itemCount ? v : -1;
}

std::string EmployerKindName(const Cp1251& storedKind) {
    static const char* const kNames[kEmployerKindItems] = {"ЕГН", "БУЛСТАТ", "ЛНЧ"};
    const int item = ItemIndex(storedKind, kEmployerKindItems);
    return item < 0 ? Cp1251ToUtf8(storedKind) : kNames[item];
}

int PersonKindItem(const Cp1251& bossName, const Cp1251& ownerNo, const Cp1251& flagEgn) {
    if (!bossName.empty()) {
        int item = ItemIndex(flagEgn, kPersonKindItems);
        return item < 0 ? 0 : item;
    }
    if (!ownerNo.empty()) {
        if (flagEgn == "0") return 1;
        if (flagEgn == "1") return 2;
    }
    return 0;
}

EmployerParameters ParametersFromSettings(const AppFolders& folders) {
    SettingsFile ini(SettingsPath(folders));
    EmployerParameters v;
    for (const auto& [key, member] : kTextSettings) v.*member = ini.Get(key);
    v.ownerNoFlag = ItemIndex(ini.Get(settings::OwnerNoFlag), kEmployerKindItems);
    v.td = ItemIndex(ini.Get(settings::TD), kDirectorateItems);
    v.flagEgn = PersonKindItem(v.bossName, v.ownerNo, ini.Get(settings::FlagEgn));
    return v;
}

ParametersView LoadParametersView(const AppFolders& folders) {
    ParametersView view;
    view.values = ParametersFromSettings(folders);
    const std::size_t rows = ListEmployers(folders).size();
    view.showNew = rows >= 1;
    view.showChoose = rows >= 2;
    if (!view.values.ownerName.empty()) view.firmLabel = " " + view.values.ownerName + " ";
    return view;
}

ParameterCheck CheckEmployerParameters(const AppFolders& folders,
                                       const EmployerParameters& values,
                                       const MessageSink& sink) {
    EnsureSettingsFile(folders);
    const CheckedValues v = FromDialog(values);

    if (!v.name1.empty() || !v.name3.empty() || !v.egn.empty() || v.flagEgn != "0") {
        std::string lines;
        ParameterControl focus = ParameterControl::None;
        auto missing = [&](bool isMissing, const char* line, ParameterControl control) {
            if (!isMissing) return;
            lines += std::string(line) + "\n";
            if (focus == ParameterControl::None) focus = control;
        };
        missing(v.name1.empty(), "Въведете име на упълномощено лице", ParameterControl::Edit8);
        missing(v.name3.empty(), "Въведете фамилия на упълномощено лице",
                ParameterControl::Edit10);
        missing(v.egn.empty(), "Въведете ЕГН/ЛНЧ на упълномощено лице", ParameterControl::Edit11);
        missing(v.flagEgn == "0", "Въведете Инд.ЕГН/ЛНЧ на упълномощено лице",
                ParameterControl::ComboBox3);
        if (!lines.empty()) {
            Tell(sink, {"Предупреждение", "\n" + lines, UserMessage::Icon::Warning});
            return {true, focus};
        }
    }
    if (auto failure = FirstFailure(v)) {
        Tell(sink, {"Предупреждение", failure->text, UserMessage::Icon::Warning});
        return {true, failure->control};
    }
    return {};
}

bool CheckEmployerParametersSilent(const AppFolders& folders, bool* olderRegister) {
    EnsureSettingsFile(folders);
    if (olderRegister) *olderRegister = false;
    // A register of the older layout lacks the column; a register that
    // cannot be opened at all (held by another program, unreadable) is an
    // error the caller shows, not a sign of missing parameters.
    bool older = false;
    {
        dbf::DbfTable table(folders.DataDir() + EmployerTableName, dbf::TableAccess::Read);
        older = table.FieldNumber("BOSSNAME") == 0;
    }
    if (older) {
        // Nothing can be entered until the register is brought up to date.
        if (olderRegister) *olderRegister = true;
        return true;
    }
    return FirstFailure(FromSettings(SettingsFile(SettingsPath(folders)))).has_value();
}

namespace {

void SetParameters(SettingsFile& ini, const EmployerParameters& v) {
    for (const auto& [key, member] : kTextSettings) ini.Set(key, v.*member);
    ini.Set(settings::OwnerNoFlag, IndexText(v.ownerNoFlag));
    ini.Set(settings::TD, IndexText(v.td));
    ini.Set(settings::FlagEgn, IndexText(v.flagEgn));
}

}  // namespace

void SaveSettings(const AppFolders& folders, const EmployerParameters& v) {
    FolderLock lock(folders);
    SettingsFile ini(SettingsPath(folders));
    SetParameters(ini, v);
    ini.Save();
}

void SaveEmployerRow(const AppFolders& folders, const EmployerParameters& values) {
    WriteEmployer(folders, RowFromParameters(values));
}

EmployerParameters ParametersFromRow(const EmployerRow& row) {
    EmployerParameters v;
    for (const auto& [column, member] : kTextColumns) v.*member = row.*column;
    v.ownerNoFlag = ItemIndex(row.onoflag, kEmployerKindItems);
    v.td = ItemIndex(row.td, kDirectorateItems);
    v.flagEgn = PersonKindItem(row.bossname, row.ono, row.flagegn);
    return v;
}

SaveOutcome SaveParameters(const AppFolders& folders, ParameterMode mode,
                           const EmployerParameters& values, bool identifierEditable,
                           bool entryEnabled, const MessageSink& userSink) {
    FolderLock lock(folders);
    const MessageSink sink = lock.Later(userSink);
    // An earlier save of this run may have committed and then found the
    // register held by another copy of the program; its register work is
    // done first (it can be done again safely), so that saving again once the
    // other copy lets go succeeds instead of waiting for the next start.
    if (std::optional<Journal> unfinished = ReadJournal(folders);
        unfinished && unfinished->operation == EmployerOperation)
        FinishJournal(folders, *unfinished, sink);
    SaveOutcome out;
    if (ParameterCheck check = CheckEmployerParameters(folders, values, sink); check.incomplete) {
        out.keepOpen = true;
        out.focus = check.focus;
        return out;
    }
    if (identifierEditable &&
        FindEmployer(folders, values.ownerNo, std::to_string(values.ownerNoFlag))) {
        Tell(sink, {"Грешка", "Има въведена фирма с тези Булстат/ЕГН/ЛНЧ и инд.",
                    UserMessage::Icon::Warning});
        out.keepOpen = true;
        out.focus = ParameterControl::Edit13;
        return out;
    }

    Cp1251 oldNo, oldKind;
    {
        SettingsFile ini(SettingsPath(folders));
        oldNo = ini.Get(settings::OwnerNo);
        oldKind = ini.Get(settings::OwnerNoFlag);
    }

    // Every way of saving ends in one commit (see journal.h): the settings
    // are written to a temporary file first and renamed into place together
    // with the tables that change hands; the register row follows the
    // settings and is written again from them when a start finds the
    // operation unfinished.
    // The counter of the employer that stops being active goes into its
    // register row after the commit too, as the journal remembers it.
    auto commit = [&](std::vector<RenameStep> steps, bool changesHands,
                      std::optional<int> counter) {
        SettingsFile ini(SettingsPath(folders));
        std::vector<std::string> arguments;
        if (changesHands) arguments = {oldNo, oldKind, FileCounterText(folders)};
        if (counter) ini.Set(settings::InternalRefCount, std::to_string(*counter));
        SetParameters(ini, values);
        steps.push_back({ini.SaveToTemporaryFile(), ini.Path(), true});
        CommitJournal(folders, {EmployerOperation, arguments, std::move(steps)},
                      [&] { FinishEmployerOperation(folders, arguments, sink); });
    };

    if (mode == ParameterMode::EditActive) {
        // Editing keeps the active tables where they are, so it may only ever
        // save the employer they belong to; another employer becomes active
        // by a switch, which parks and activates tables.
        if (!oldNo.empty() && values.ownerNo != oldNo) {
            Tell(sink, {"Грешка",
                        "В прозореца е работодател с Булстат/ЕГН/ЛНЧ " +
                            Cp1251ToUtf8(values.ownerNo) +
                            ", а активният работодател е с Булстат/ЕГН/ЛНЧ " +
                            Cp1251ToUtf8(oldNo) +
                            ". Нищо не е записано. За смяна на работодателя използвайте "
                            "бутон \"Избор\", за нов работодател - бутон \"Нов\".",
                        UserMessage::Icon::Warning});
            out.keepOpen = true;
            return out;
        }
        if (entryEnabled || !oldNo.empty()) {
            commit({}, false, std::nullopt);
            out.identifierLocked = true;
            out.entryEnabled = !CheckEmployerParametersSilent(folders);
            return out;
        }
        // Nothing has ever been saved: the values are a new employer.
        mode = ParameterMode::New;
    }

    out.refreshMainWindow = true;
    const std::string& dataDir = folders.DataDir();
    if (mode == ParameterMode::New) {
        std::vector<RenameStep> steps;
        if (!oldNo.empty()) {
            steps = ParkSteps(folders, oldNo, oldKind);
            // The new employer starts with empty tables, made beside the
            // active ones and put in place with them.
            const std::string new62 = NewTemporaryTable(folders, CreateArt62Table);
            const std::string new123 = NewTemporaryTable(folders, CreateArt123Table);
            steps.push_back({new62, dataDir + Art62TableName});
            steps.push_back({new123, dataDir + Art123TableName});
        } else {
            EnsureActiveTables(folders);
        }
        commit(std::move(steps), true, 0);
        out.identifierLocked = true;
        out.entryEnabled = !CheckEmployerParametersSilent(folders);
        return out;
    }

    // Switch to the employer chosen from the register. Its tables of 2017
    // are carried over under its parked names first.
    const Cp1251& n = values.ownerNo;
    const Cp1251 k = std::to_string(values.ownerNoFlag);
    const std::string parked62 = ParkedArt62TableName(n, k);
    const std::string parked123 = ParkedArt123TableName(n, k);
    if (FileExists(dataDir + ParkedArt62OldTableName(n, k))) {
        if (!FileExists(dataDir + parked62)) CreateArt62Table(folders, parked62);
        MigrateArt62Table(folders, ParkedArt62OldTableName(n, k), parked62, n, k, sink);
    }
    if (FileExists(dataDir + ParkedArt123OldTableName(n, k))) {
        if (!FileExists(dataDir + parked123)) CreateArt123Table(folders, parked123);
        MigrateArt123Table(folders, ParkedArt123OldTableName(n, k), parked123, n, k, sink);
    }

    const bool have62 = FileExists(dataDir + parked62);
    const bool have123 = FileExists(dataDir + parked123);
    if (!have62 || !have123) {
        const std::string missing = have62 ? parked123 : parked62;
        Tell(sink, {"Грешка при смяна на активната фирма",
                    "Липсва файл с данни " + Cp1251ToUtf8(missing) + "\n" +
                        "за избраната фирма с Булстат/ЕГН/ЛНЧ " + Cp1251ToUtf8(n),
                    UserMessage::Icon::None});
        DeleteEmployer(folders, n, k);
        Tell(sink, {"Параметри", "Въведете отново параметрите за Булстат/ЕГН/ЛНЧ " + Cp1251ToUtf8(n),
                    UserMessage::Icon::None});
        return out;
    }

    if (!CounterInStep(folders, n, k)) {
        const std::string m = std::max(
            LastExportedId(folders, ParkedTableStem(NotificationKind::Art62, n, k), "intID"),
            LastExportedId(folders, ParkedTableStem(NotificationKind::Art123, n, k), "intID"));
        SetFirmsMaxNo(folders, n, k, m, sink);
    }
    std::vector<RenameStep> steps = ParkSteps(folders, oldNo, oldKind);
    for (RenameStep& step : ActivateSteps(folders, n, k)) steps.push_back(std::move(step));
    commit(std::move(steps), true, RegisterCounter(folders, n, k, sink));
    out.identifierLocked = true;
    out.entryEnabled = !CheckEmployerParametersSilent(folders);
    return out;
}

void FinishJournal(const AppFolders& folders, const Journal& journal, const MessageSink& sink) {
    CarryOutRenames(journal);
    if (journal.operation == EmployerOperation)
        FinishEmployerOperation(folders, journal.arguments, sink);
    RemoveJournal(folders);
}


}  // namespace rvm
