#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/art123/header.h"
#include "core/base/globals.h"
#include "core/text/cp1251.h"

// What the Art. 123 entry window decides by rule rather than by layout: the
// texts that spell out the header codes, the identifier-kind flag of the
// grid, the employer shown, the header values a batch of pending rows shares
// (Art123Header) and which rows they spread to, and the calendar's preset.
// The window shows what these return; the record counter is both windows'
// (core/notifications/entry_shell.h).

namespace rvm {

// ---- the header lists and their texts ----------------------------------------

// The three header lists: F1 (kind of relationship), F2 (correction code),
// F3 (basis of the change).
enum class Art123List { Kind, Correction, ChangeBasis };

// The items of a list, in order: "01"; "0", "1", "2"; "1" ... "11".
const std::vector<std::string>& Art123ListItems(Art123List list);

// The text shown beside a list for its item `item`; UTF-8, empty for an item
// the list does not have.
std::string Art123CodeCaption(Art123List list, std::string_view item);

// ---- the grid ------------------------------------------------------------------

// The calculated column "7.1.Флаг": "ЕГН" for F7 "0", "ЛНЧ" for "2", empty
// for anything else. Windows-1251, as the column holds it.
Cp1251 PersonIdKindFlag(std::string_view f7);

// The F7 column takes only these two characters; every other key, Enter
// included, is dropped there.
bool IsPersonIdKindKey(char key);

// The pick list of the F7 column ("0-ЕГН", "2-ЛНЧ"), UTF-8; the column keeps
// the first character of the item.
const std::vector<std::string>& PersonIdKindPickList();

// ---- what the window shows about the current row ------------------------------

// The F5 label: the active employer's identifier for a pending row, the
// row's own F5 for an exported one.
Cp1251 ShownNewEmployer(bool exported, const Cp1251& rowF5, const Cp1251& activeId);

// The active employer's name beside the F5 label with a blank on each side;
// nullopt (the label hidden) when the name is empty.
std::optional<Cp1251> ShownEmployerName(const Cp1251& activeName);

// ---- the header of a batch ------------------------------------------------------

// One of the six header columns.
enum class Art123HeaderField { F1, F2, F3, F4, F5, F13 };
const char* HeaderColumn(Art123HeaderField field);  // "F1", ..., "F13"
Cp1251& HeaderValue(Art123Header& header, Art123HeaderField field);

// The remembered values when the window is shown: those of the table's last
// row; all empty for an empty table.
Art123Header HeaderOfLastRow(const AppFolders& folders);

// Before a row is inserted: when the table's last row is exported a new
// batch starts, and F1, F2, F3 and F5 are forgotten; F4 and F13 stay.
void StartBatchIfExported(Art123Header& header, bool lastRowExported);

// The columns a new row receives when it is initialised: in a table with
// rows, the remembered F1, F2, F3, F4 and F13 and the active employer as F5;
// nothing in an empty table.
std::vector<std::pair<std::string, Cp1251>> NewRowValues(const Art123Header& header,
                                                         const Cp1251& activeId,
                                                         bool tableHasRows);

// The rows of the current batch: the pending rows after the last exported
// row (deleted rows passed over), in table order. A pending row before an
// exported one belongs to no batch and keeps its values.
std::vector<std::uint32_t> BatchRows(const AppFolders& folders);

// Writes `value` into `column` of every row of the batch and flushes the
// table, without the save check (each row is checked at its next ordinary
// save). The window has stored its own row first and only browses. Returns
// the rows written. rvm::Error with the store's message, writing nothing,
// when another copy of the program holds one of them.
std::vector<std::uint32_t> SpreadOverBatch(const AppFolders& folders, Art123HeaderField field,
                                           const Cp1251& value);

}  // namespace rvm
