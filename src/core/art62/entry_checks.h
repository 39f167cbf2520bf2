#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/art62/entry_rules.h"
#include "core/notifications/duplicate_index.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"
#include "core/validation/record_validator.h"

// The checks of the Art. 62 entry window that read the table or the
// classifiers: before a record is stored, cancelled or left, the duplicate
// control, the name lookups of the code boxes and the names of a person from
// an earlier notification. Each answers with a verdict; the window asks and
// tells the user accordingly.

namespace rvm {

// ---- texts the window shows (UTF-8) ---------------------------------------------

inline constexpr const char* kArt62BadYear = "Невалидна година  ... ";
inline constexpr const char* kArt62BadYearCaption = "Грешка";
inline constexpr const char* kArt62RequiredCaption = "Задължителни полета";
inline constexpr const char* kArt62Duplicate =
    "\n      Имате друг неизпратен РВМ     \n                            със същите :\n\n"
    "                         код корекция\n                     тип на документа\n"
    "                                ЕГН\n              основание на договора\n\n"
    "Коригирайте го или се откажете с бутон Отказ      ";
inline constexpr const char* kArt62DuplicateCaption = "Предупреждение";
inline constexpr const char* kArt62ConfirmCaption = "Подтвърдете";
inline constexpr const char* kArt62InfoCaption = "Информация";
inline constexpr const char* kArt62OfferDeleteDuplicate = "Отказ от нов дублиран РВМ ?  ";
inline constexpr const char* kArt62DuplicateDeleted = "Нов дублиран РВМ беше изтрито ...    ";
inline constexpr const char* kArt62DuplicateKept =
    "Отказ от изтриване на нов дублиран РВМ  ...    ";
inline constexpr const char* kArt62OfferDeleteIncomplete =
    "Празен РВМ или некоректни данни, да изтрия ли РВМ ?    ";
inline constexpr const char* kArt62IncompleteDeleted =
    "РВМ с некоректни данни беше изтрито ...    ";
inline constexpr const char* kArt62ExitOfferDelete =
    "Празен РВМ или некоректни данни, да изтрия ли записа ?    ";
inline constexpr const char* kArt62ExitOfferDeleteCaption = "Внимание !";
inline constexpr const char* kArt62CloseQuestion = "Изход от въвеждане, сигурни ли сте ?";
inline constexpr const char* kArt62CloseCaption =
    "РВМ за сключване, изменение и прекратяване на ТД";

// Where the checks look and what they compare with.
struct Art62Checks {
    std::string dataDir;  // with its closing separator
    CodeLookups& lookups;
    int currentYear;
    // The record in the window: its number in the table, or the number a new
    // record will get.
    std::uint32_t recNo;
    DuplicateIndex& duplicates;
};

// True when another pending record has the record's kind, correction code,
// document type, personal number and contract basis. A record that comes
// first in the table is not told about later ones with its key; they are
// told about it.
bool IsPendingDuplicate(const RecordValues& values, const Art62Checks& checks);

// Before a record is stored.
enum class StoreVerdict {
    Store,      // the store goes ahead: ERRFLAG "0", F4A the active kind
    BadYear,    // "Невалидна година  ... "
    Incomplete, // the "Задължителни полета" box with the fields missing
    Duplicate,  // the duplicate warning
};
struct StoreCheck {
    StoreVerdict verdict = StoreVerdict::Store;
    // What the user is told when the store stops (UTF-8): the wrong year,
    // the required fields, the duplicate warning.
    std::string caption;
    std::string message;
    // For Incomplete: the controls that hold the faulty values, in the
    // order of the messages ("DBEdit8", "DBComboBox2", "ComboBox1").
    std::vector<std::string> faultyControls;
};

// The names of the controls the error codes of `codes` ("36,5,12") point
// at, in order and each once; codes that name no control are passed over.
std::vector<std::string> ControlsOfErrorCodes(std::string_view codes);
// The values must have been collected with all of a period padded. Throws
// rvm::Error when the classifier database cannot be read.
StoreCheck CheckBeforeStore(const RecordValues& values, const Art62Checks& checks);

// Cancelling the edit of a record that this edit wrote into the table
// without the checks (a new record stored by a picked date or kind, a copy):
// one that duplicates another or fails the checks is offered for deletion.
// A record stored before the edit is never offered: its cancel returns it to
// its stored values.
enum class CancelVerdict { Cancel, OfferDeleteDuplicate, OfferDeleteIncomplete };
struct CancelCheck {
    CancelVerdict verdict = CancelVerdict::Cancel;
    int badYears = 0;  // each is told "Невалидна година  ... "
};
// `writtenUnchecked`: the record is such a record, being edited (not
// inserted) and not exported; any other cancel simply cancels.
CancelCheck CheckBeforeCancel(const RecordValues& values, const Art62Checks& checks,
                              bool writtenUnchecked);

// Leaving the window with "Изход" or Esc.
enum class ExitVerdict {
    Close,          // nothing is being changed
    Duplicate,      // the duplicate warning; the window stays
    StoreAndClose,  // the record is complete: stored (with the store check), then closed
    OfferDelete,    // incomplete: asked whether to delete it
};
ExitVerdict CheckExit(const RecordValues& values, const Art62Checks& checks, bool editing);

// The classifier code boxes of fields 19, 21 and 22.
enum class CodeBox { Occupation, Activity, Settlement };
struct CodeName {
    Cp1251 name;          // cut for its box; empty when the code is unknown
    std::string warning;  // UTF-8; set when a code was given and not found
};
// Throws rvm::Error when the classifier database cannot be read.
CodeName LookupCodeName(CodeBox box, std::string_view code, CodeLookups& lookups);

// The names (and the personal-number kind, when it is "0" or "2") of the
// latest notification in the table about `personalNumber`, compared without
// blanks at its ends. Record `ownRecNo` is the one being filled in (already
// stored when a date was picked for it) and is passed over.
struct EarlierPerson {
    Cp1251 firstName, middleName, familyName;
    Cp1251 idKind;  // "0", "2" or empty
};
std::optional<EarlierPerson> FindLatestPerson(const std::string& dataDir,
                                              std::string_view personalNumber,
                                              std::uint32_t ownRecNo = 0);

// Leaving the personal-number box of the record being changed: when none of
// its names is typed yet, the names and the kind of the latest notification
// about the person, as columns and values; nothing otherwise.
ColumnValues NamesOfEarlierPerson(const std::string& dataDir, std::string_view personalNumber,
                                  bool namesTyped, std::uint32_t ownRecNo);

}  // namespace rvm
