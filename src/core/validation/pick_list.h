#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/user_message.h"
#include "core/text/cp1251.h"

namespace rvm {

// The five classifier lists a user picks a code from.
enum class PickListKind { Settlements, Occupations, Activities, ContractBases, TerminationBases };

// Where a list's rows come from: a table of the classifier database, the
// columns read (the ones a user sees; the key is among them) and the order.
struct PickListSource {
    const char* table;
    std::vector<const char*> columns;
    const char* orderBy;  // a column, or "rowid" for the order the rows were stored in
    int keyColumn;        // the column a caller's code is found in
};
const PickListSource& SourceOf(PickListKind kind);

// Whether a choice from the list carries a text for the caller's name field
// beside the code: the settlements, occupations and activities do, the
// bases do not.
bool HandsText(PickListKind kind);

// All rows of one list, read at once and kept: the lists are small (the
// largest, the settlements, has a few thousand rows), and filtering and
// searching in memory needs no query text built from what the user types.
class PickListRows {
public:
    PickListRows() = default;
    // Throws rvm::Error naming the file when it is missing, is not a
    // classifier database or lacks the list's table.
    static PickListRows Read(const std::string& dbPath, PickListKind kind);

    PickListKind Kind() const { return kind_; }
    std::size_t Size() const { return rowCount_; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int ColumnIndex(std::string_view name) const;  // -1 when the list has no such column
    const Cp1251& Value(std::size_t row, int column) const {
        return values_[row * columns_.size() + static_cast<std::size_t>(column)];
    }
    const Cp1251& Value(std::size_t row, std::string_view column) const;
    // The value upper-cased, for matching without regard to case. A column
    // is upper-cased whole the first time it is matched, not on reading:
    // most lists are only ever narrowed by one or two columns.
    const Cp1251& Folded(std::size_t row, int column) const;

    // The first row whose key equals `code` byte for byte.
    std::optional<std::size_t> FindCode(std::string_view code) const;

private:
    PickListKind kind_ = PickListKind::Settlements;
    std::vector<std::string> columns_;
    std::size_t rowCount_ = 0;
    std::vector<Cp1251> values_;  // row by row
    mutable std::vector<std::vector<Cp1251>> folded_;  // by column, filled when first needed
};

// What a user narrows a list with: per column a text the value must start
// with, and a text one of the `searchColumns` must contain. Letters match
// without regard to case; every other character, quotes, '%' and '_'
// included, stands for itself.
struct RowFilter {
    std::vector<Cp1251> prefixes;  // by column; empty or missing: any value
    Cp1251 contains;
    std::vector<int> searchColumns;
};

// The rows that pass, in list order.
std::vector<std::size_t> FilterRows(const PickListRows& rows, const RowFilter& filter);

// Orders `shown` by the values of `column`, ascending or descending; rows
// with equal values keep their order.
void SortRows(const PickListRows& rows, std::vector<std::size_t>& shown, int column, bool ascending);

// The position in `shown`, from `from` on, of the first row one of whose
// `columns` contains `text` (letters without regard to case); wraps around
// to the start. nullopt when no row does or the text is empty.
std::optional<std::size_t> FindText(const PickListRows& rows, const std::vector<std::size_t>& shown,
                                    std::size_t from, const std::vector<int>& columns,
                                    std::string_view text);

// Who opened the list and how the user chose.
struct PickContext {
    // The contract-basis list opened from the Art. 62 window, whose
    // correction code (field 2) is `correction`.
    bool fromArt62 = false;
    Cp1251 correction;
    bool byDoubleClick = false;
};

// The outcome of choosing a row: the code and, for the settlements,
// occupations and activities, the text that goes with it; or the message
// that keeps the list open.
struct PickChoice {
    bool accepted = false;
    Cp1251 code;
    Cp1251 text;
    UserMessage refusal;
};

PickChoice ChooseRow(const PickListRows& rows, std::size_t row, const PickContext& context);

}  // namespace rvm
