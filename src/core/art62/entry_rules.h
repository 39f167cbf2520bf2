#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/globals.h"
#include "core/text/cp1251.h"
#include "core/validation/record_validator.h"

// What the Art. 62 entry window decides by rule rather than by layout: the
// captions that spell out a code, which field groups a document type shows,
// the employer shown, the padding of codes and periods and the values the
// checks take from the window. The record counter is both windows' (see
// core/notifications/entry_shell.h).

namespace rvm {

// ---- captions ---------------------------------------------------------------

// The drop-down lists whose chosen code a caption spells out.
enum class Art62List { Kind, Correction, DocumentType, WorkingTime, Garnishment };

// The caption of the item at `position` (0 = first) whose text is `item`:
// the kind and the document type go by the item's number, the others by
// position. UTF-8; empty for anything the tables do not name.
std::string CodeNameCaption(Art62List list, int position, std::string_view item);

// "0-ЕГН", "1-Булстат", "2-ЛНЧ"; any other kind as it is (UTF-8).
std::string EmployerKindText(std::string_view kind);

// The employer a record is shown with: a pending record with the active
// employer, an exported one with the identifier it was sent with (an
// 11-character identifier cut to its first 10) and its stored kind.
struct ShownEmployer {
    Cp1251 id;
    Cp1251 kind;
};
ShownEmployer EmployerOfRecord(bool exported, const Cp1251& recordId, const Cp1251& recordKind,
                               const Cp1251& activeId, const Cp1251& activeKind);

// ---- what a record starts with and what changes take with them -------------

// A column and the value a rule puts into it (Windows-1251).
using ColumnValues = std::vector<std::pair<const char*, Cp1251>>;

// A new record: the active employer's identifier and kind.
ColumnValues NewRecordValues(const Cp1251& activeId, const Cp1251& activeKind);

// What a copy of a record leaves empty: everything of its source's sending
// (the marks of the export and of the checks).
const std::vector<const char*>& CopyClearedColumns();

// The columns that choosing correction code `code` empties: a deletion ("2")
// carries no classifier codes, so fields 19, 21 and 22 and their names go.
std::vector<const char*> ColumnsClearedByCorrection(std::string_view code);

// The place of the personal-number kind list for a stored kind: "0" the
// first ("ЕГН"), "2" the second ("ЛНЧ"), nullopt for any other.
std::optional<int> PersonKindPlace(std::string_view kind);
// The stored kind of the list's place (0: "0", 1: "2").
const char* PersonKindOfPlace(int place);

// ---- which fields a document type shows ---------------------------------------

// The groups of the contract block that come and go with field 3. Fields 1
// to 10, 12 and 14 always show.
enum class Art62Group {
    F11, F13, F15, F16, F16A, F17, F18, F19, F20, F21, F22, F23, F23A, F24,
    F25, F26, F27, F28, F29, F30, F31, F32, F33,
};
inline constexpr std::size_t kArt62GroupCount = std::size_t(Art62Group::F33) + 1;

enum class GroupShown { Show, Hide, Unchanged };
using Art62Arrangement = std::array<GroupShown, kArt62GroupCount>;

// The arrangement for the document type "1", "2", "3" or empty; nullopt for
// any other text, which changes nothing.
std::optional<Art62Arrangement> ArrangeFields(std::string_view documentType);

// ---- typing aids ----------------------------------------------------------------

// A code left in a box, padded, and whether it lies in its range. nullopt
// for an empty box, which is left alone.
struct PaddedCode {
    Cp1251 text;
    bool inRange = false;
};
// The contract bases the pick list offers and the record check accepts.
inline constexpr int kLastContractBasis = 21;
// Field 12: one character gets a "0" in front; 1 to kLastContractBasis are
// in range.
std::optional<PaddedCode> PadContractBasis(std::string_view text);
// Field 27: to three characters with zeros in front; 1 to 64 are in range.
std::optional<PaddedCode> PadTerminationBasis(std::string_view text);

// A classifier name as the read-only name boxes hold it: its first 60
// characters.
Cp1251 NameForBox(std::string_view name);

// ---- the values the checks take -------------------------------------------------

// What the window shows, as the checks read it. `fields` is indexed like
// RecordValues (23A and 16A at Art62Field23A and Art62Field16A) and holds
// the lists' texts whole; field 6 is the text of the personal-number kind
// list ("ЕГН" or "ЛНЧ" in Windows-1251, empty when nothing is selected).
// Fields 30 and 31 are given as their three boxes.
struct Art62Screen {
    RecordValues fields = RecordValues(std::size_t(Art62ValueCount));
    std::array<Cp1251, 3> service;     // field 30: years, months, days
    std::array<Cp1251, 3> nonService;  // field 31
};

enum class PeriodPadding {
    MonthsAndDays,  // leaving the window, cancelling
    All,            // storing: the years as well
};

// Pads a period whose boxes are not all empty: an empty box becomes "00",
// one character gets a "0" in front. The years only with PeriodPadding::All.
void PadPeriod(std::array<Cp1251, 3>& boxes, PeriodPadding padding);

// The record's values as the validator takes them. Pads the periods of
// `screen` in place, so that the window can show and store what was checked.
RecordValues CollectRecordValues(Art62Screen& screen, PeriodPadding padding);

// The fields whose year is wrong, in the order they are looked at (10, 15,
// 26, 16): characters 7 to 10 of the date, when there are any, must be a
// four-digit year not before `currentYear` - 40.
std::vector<int> BadYearFields(const RecordValues& values, int currentYear);

// What the duplicate index is searched for: fields 1, 2, 3, 5 and 12 joined.
Cp1251 DuplicateSearchText(const RecordValues& values);

}  // namespace rvm
