#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/art123/header.h"
#include "core/notifications/duplicate_index.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"
#include "core/validation/record_validator.h"

// The checks of the Art. 123 entry window that read the table or the
// classifiers: before a row is stored, cancelled or left, and the duplicate
// control. Each answers with a verdict and the texts to show; the
// window asks and tells the user accordingly.

namespace rvm {

// ---- texts the window shows (UTF-8) ---------------------------------------------

inline constexpr const char* kArt123RequiredCaption = "Задължителни полета";
inline constexpr const char* kArt123SameEmployers =
    "            Булстатите на \rпредишния и новия работодател   \r      трябва да са различни";
inline constexpr const char* kArt123InfoCaption = "Информация";
inline constexpr const char* kArt123Duplicate = "Дублиран ЕГН ...   ";
inline constexpr const char* kArt123TagMissing = " tag missing ...   ";
inline constexpr const char* kArt123DuplicateDeleted = "Новият дублиран РВМ беше изтрит ...  ";
inline constexpr const char* kArt123OfferDelete =
    "Празен ред или некоректни данни, да изтрия ли реда ?    ";
inline constexpr const char* kArt123OfferDeleteCaption = "Внимание !";
inline constexpr const char* kArt123CloseQuestion = "Изход от въвеждане, сигурни ли сте ?";
inline constexpr const char* kArt123CloseCaption = "РВМ за промяна на работодател по чл.123 от КТ";
inline constexpr const char* kArt123Deleted = " Успешно изтриване на ред";
inline constexpr const char* kArt123ChooseBasisFirst = "Първо изберете основание за промяна!";

// ---- what the window shows, as the checks read it ------------------------------

// The header as its controls show it (the lists, the F4 edit, the F5 label,
// the F13 edit) and the current row's grid values. Windows-1251 texts; the
// list texts are the selected items ("01", "0", "11"), empty when none is
// selected.
struct Art123Screen {
    Art123Header header;
    Cp1251 personId;        // F6
    Cp1251 personIdKind;    // F7: "0", "2"
    Cp1251 firstName;       // F8
    Cp1251 middleName;      // F9
    Cp1251 familyName;      // F10
    Cp1251 contractDate;    // F11
    Cp1251 basisCode;       // F12: the basis of the contract
    Cp1251 settlementCode;  // F14 (ЕКАТТЕ)
};

// The columns of a row of the table as Art123ScreenOfRow takes them: the
// header's F1, F2, F3, F4, F5, F13, then the row's own fields in the order
// of Art123Screen's members.
inline constexpr std::array<const char*, 14> kArt123ScreenColumns = {
    art123::RelationshipKind, art123::CorrectionCode, art123::ChangeBasis,
    art123::PreviousEmployer, art123::NewEmployer,    art123::ChangeDate,
    art123::PersonId,         art123::PersonIdKind,   art123::FirstName,
    art123::MiddleName,       art123::FamilyName,     art123::ContractDate,
    art123::BasisCode,        art123::SettlementCode};

// A row read as the checks read the screen: `texts` are its columns in the
// order of kArt123ScreenColumns.
Art123Screen Art123ScreenOfRow(const std::vector<Cp1251>& texts);

// The 15 values the validator takes: F1 cut to 2 characters, F2 to its
// first character, the rest as shown (F3 whole: "10" and "11" are judged as
// themselves, as the file check judges them).
RecordValues CollectArt123Values(const Art123Screen& screen);

// Where the checks look.
struct Art123Checks {
    std::string dataDir;  // with its closing separator
    CodeLookups& lookups;
    // The row in the window: its number in the table, or the number a new
    // row will get.
    std::uint32_t recNo;
    // True while a stored row is edited (its own number is then no
    // duplicate); false while a new row is inserted.
    bool editingStored;
    DuplicateIndex& duplicates;
};

// ---- the control an error code points at ----------------------------------------

enum class Art123Control {
    None,     // the code names no control of this window: no focus moves
    F4Edit,   // data edit 1
    F13Edit,  // data edit 3
    F2Combo,  // data combo 1
    F3Combo,  // data combo 2
    F1Combo,  // data combo 3
    Grid,     // the grid, with `gridColumn` selected
};
struct Art123Focus {
    Art123Control control = Art123Control::None;
    int gridColumn = -1;  // 0..9: F6, F7, Flag, F8, F9, F10, F11, F12, F14, F14A
};
// The control of an error code, by the catalogue's kind letter and number.
Art123Focus ControlOfErrorCode(int code);

// ---- the duplicate control ---------------------------------------------------------

enum class DuplicateResult {
    None,
    Duplicate,   // "Дублиран ЕГН ...   "
    TagMissing,  // " tag missing ...   "; counts as a duplicate
};
// Looks for another pending row with the personal number `personId`. Exported
// rows are never duplicates.
DuplicateResult FindArt123Duplicate(std::string_view personId, const Art123Checks& checks);
// The information box's text for a result other than None (caption
// kArt123InfoCaption).
std::string DuplicateMessage(DuplicateResult result);

// ---- before a row is stored ----------------------------------------------------------

enum class Art123StoreVerdict {
    Store,          // `stored` goes into the row, then it is stored
    Incomplete,     // the "Задължителни полета" box; focus on `focus`
    SameEmployers,  // the "Булстатите" warning (empty caption); focus on the F4 edit
    Duplicate,      // the duplicate box; the grid's first column selected
};
struct Art123StoreCheck {
    Art123StoreVerdict verdict = Art123StoreVerdict::Store;
    std::string message;  // UTF-8, for every verdict but Store
    std::string caption;  // UTF-8
    Art123Focus focus;
    // F14A from the settlement code; set once the values are valid (the
    // row's F14A takes it also when a later check refuses the store).
    std::optional<Cp1251> settlementName;
    // For Store: F1, F2, F3, F4, F5 and F13 from the screen, ERRFLAG "0" and
    // ERRLINE the row's number in five digits.
    std::vector<std::pair<std::string, Cp1251>> stored;
};
// Throws rvm::Error when the classifier database or the table cannot be
// read.
Art123StoreCheck CheckArt123BeforeStore(const Art123Screen& screen, const Art123Checks& checks);

// ---- cancelling, leaving, deleting ------------------------------------------------------

// The bar's Cancel on a pending row. `storedPersonId` is the personal number
// of the row as it is stored in the table (not as edited): a row is deleted
// only when what is stored duplicates another pending row, so cancelling an
// edit that typed another person's number gives the row back unchanged.
enum class Art123CancelVerdict {
    Cancel,           // the edit or the insertion is cancelled
    DeleteDuplicate,  // the duplicate box, then the row deleted, the table at
                      // its last row and kArt123DuplicateDeleted told
};
struct Art123CancelCheck {
    Art123CancelVerdict verdict = Art123CancelVerdict::Cancel;
    std::string duplicateMessage;  // UTF-8, for DeleteDuplicate
};
Art123CancelCheck CheckArt123BeforeCancel(std::string_view storedPersonId,
                                          const Art123Checks& checks, bool editingStored);

// The exit routine (Esc, "Изход  [Esc]").
enum class Art123ExitVerdict {
    Close,          // nothing is being changed: the close question follows
    StoreAndClose,  // valid: stored with the store check (which may still
                    // refuse), then the close question
    OfferDelete,    // invalid or empty: kArt123OfferDelete; Yes discards the
                    // row, goes to the last row and asks the close question
};
Art123ExitVerdict CheckArt123Exit(const Art123Screen& screen, const Art123Checks& checks,
                                  bool editing);

// A new row stored without the check (by a calendar or by the header
// spreading) whose edit ends other than by a checked store: it may stay only
// as the check before storing would let it (`stored`: the row as the table
// holds it); otherwise the window offers its deletion with kArt123OfferDelete
// and, when the user keeps it, the edit goes on.
enum class Art123UncheckedVerdict { Keep, OfferDelete };
Art123UncheckedVerdict CheckArt123UncheckedRow(const Art123Screen& stored,
                                               const Art123Checks& checks);

// Deleting the current row (the bar's Delete or Ctrl+Del): CheckDelete
// (core/notifications/entry_shell.h).

}  // namespace rvm
