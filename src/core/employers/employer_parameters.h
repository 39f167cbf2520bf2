#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/base/user_message.h"
#include "core/employers/employer_register.h"
#include "core/text/cp1251.h"

namespace rvm {

// The values of the parameters dialog, control by control. Drop-down lists are
// item positions, -1 when nothing is selected.
struct EmployerParameters {
    Cp1251 ownerName;    // Edit1
    Cp1251 ownerNo;      // Edit13
    int ownerNoFlag = -1;  // ComboBox1: 0 ЕГН, 1 БУЛСТАТ, 2 ЛНЧ
    Cp1251 bossName;     // Edit14
    Cp1251 addressK;     // Edit15
    Cp1251 address8;     // Edit16
    Cp1251 city;         // Edit2
    Cp1251 address;      // Edit3
    Cp1251 postCode;     // Edit4
    Cp1251 phone;        // Edit5
    Cp1251 fax;          // Edit6
    int td = -1;         // ComboBox2: БУРГАС ... СОФИЯ
    Cp1251 idCardNo;     // Edit7
    Cp1251 name1;        // Edit8
    Cp1251 name2;        // Edit9
    Cp1251 name3;        // Edit10
    Cp1251 egn;          // Edit11
    Cp1251 idCardDate;   // Edit12
    int flagEgn = 0;     // ComboBox3: 0 blank, 1 ЕГН, 2 ЛН/ЛНЧ/Сл.№ рег.ЗЕФ

    bool operator==(const EmployerParameters&) const = default;
};

// The controls a check or a save can send the focus to.
enum class ParameterControl {
    None, Edit1, Edit13, ComboBox1, Edit14, Edit15, Edit16, Edit8, Edit10, Edit11, ComboBox3
};

// -1 edit the active employer, 0 switch to an employer chosen from the
// register, 1 enter a new employer.
enum class ParameterMode { EditActive = -1, Switch = 0, New = 1 };

// Item counts of the three drop-down lists.
inline constexpr int kEmployerKindItems = 3;
inline constexpr int kDirectorateItems = 6;
inline constexpr int kPersonKindItems = 3;

// The name of an employer kind as the kind list shows it ("ЕГН", "БУЛСТАТ",
// "ЛНЧ"), for a kind stored as its item position; a stored text that is no
// item is returned as it is.
std::string EmployerKindName(const Cp1251& storedKind);

// The ComboBox3 item for an authorised person's kind, which depends on the
// layout the values come from: with a representative filled the kind is the
// item itself; with only an identifier (settings or a register row from before
// the representative existed) "0" was ЕГН and "1" ЛН/ЛНЧ; with neither, the
// blank item.
int PersonKindItem(const Cp1251& bossName, const Cp1251& ownerNo, const Cp1251& flagEgn);

// A stored kind as a list position: -1 when empty, not a number or beyond the
// list.
int ItemIndex(const Cp1251& text, int itemCount);

// What the dialog shows when it is activated.
struct ParametersView {
    EmployerParameters values;
    bool showNew = false;     // "Нов"
    bool showChoose = false;  // "Избор"
    // " " + name + " " for LabelFirmName; nullopt hides the label.
    std::optional<Cp1251> firmLabel;
};
ParametersView LoadParametersView(const AppFolders& folders);

// The result of CheckEmployerParameters: whether the parameters are
// incomplete, and in the interactive mode the control to focus (the message
// has gone to the sink).
struct ParameterCheck {
    bool incomplete = false;
    ParameterControl focus = ParameterControl::None;
};

// Interactive: checks the dialog's values and tells `sink` what is missing.
// Writes the settings template first when there is no settings file.
ParameterCheck CheckEmployerParameters(const AppFolders& folders,
                                       const EmployerParameters& values,
                                       const MessageSink& sink);
// Silent, at start-up: checks the stored settings. A register of the older
// layout (no BOSSNAME column) counts as incomplete. `olderRegister` is set
// then, so that the caller disables "Въвеждане". A register that cannot be
// opened raises the table store's error.
bool CheckEmployerParametersSilent(const AppFolders& folders, bool* olderRegister = nullptr);

// The dialog's values as the settings file holds them.
EmployerParameters ParametersFromSettings(const AppFolders& folders);

// Every settings key of the dialog except the counter.
void SaveSettings(const AppFolders& folders, const EmployerParameters& values);
// The employer's register row from the dialog's values, INTCNT left alone.
void SaveEmployerRow(const AppFolders& folders, const EmployerParameters& values);

// The dialog's values from a register row, as the employer selection fills
// them.
EmployerParameters ParametersFromRow(const EmployerRow& row);

// What "Запис" asks of the dialog and the main window afterwards.
struct SaveOutcome {
    bool keepOpen = false;  // the dialog stays open ...
    ParameterControl focus = ParameterControl::None;  // ... with the focus here
    // The main window's "Въвеждане" after a save: enabled exactly when the
    // stored parameters pass the silent check, so that the very first
    // employer can be entered without a restart. nullopt when nothing was
    // saved and the button stays as it is.
    std::optional<bool> entryEnabled;
    bool identifierLocked = false;       // disable Edit13 and ComboBox1
    bool refreshMainWindow = false;      // refresh the main window's employer label
};

// The "Запис" button. `identifierEditable` is whether Edit13 is enabled;
// `entryEnabled` whether the main window's "Въвеждане" is. Messages go to
// `sink`; errors of files and tables are raised.
SaveOutcome SaveParameters(const AppFolders& folders, ParameterMode mode,
                           const EmployerParameters& values, bool identifierEditable,
                           bool entryEnabled, const MessageSink& sink);

// The journal name of a save of the parameters.
inline constexpr const char* EmployerOperation = "employer";

// Finishes the operation a journal records, of whatever kind: the renames not
// yet done, the work that follows them (after a save of the parameters: the
// counter of the former active employer into its register row, the active
// employer's row from the settings), then the journal goes.
void FinishJournal(const AppFolders& folders, const Journal& journal, const MessageSink& sink);

}  // namespace rvm
