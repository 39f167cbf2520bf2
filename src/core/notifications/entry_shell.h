#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/dbf/dbf_dataset.h"
#include "core/records/layouts.h"

// What both entry windows show and decide alike about the record in hand,
// whatever the notification: the record counter, the warning that a sent
// record takes no change and the checks before a record is deleted. The
// windows show what these return.

namespace rvm {

// ---- the record counter -------------------------------------------------------

// The word the record counter ends with: " преглeд" (its "e" is Latin),
// " редактиране", " нов эапис"; "друг режим" for any other state.
std::string StateWord(dbf::DataSetState state);

// "3 of 10" followed by the state word; the word alone while inserting or
// when there is no current record (recNo 0).
std::string RecordCounterText(dbf::DataSetState state, std::uint32_t recNo,
                              std::uint32_t count);

// ---- a sent record ----------------------------------------------------------------

// The warning (no caption) when a sent record is to be changed; UTF-8.
inline constexpr const char* kSentRecordLocked = "Промени по изпратен РВМ не са позволени!";

// The red marker of a sent record ("включен във файл"), empty for a pending
// one; UTF-8.
std::string ExportedMarker(bool exported);

// Whether the file of the record in hand can be made again: it has a file
// name and a kind of relationship (field 1).
bool MayRecreateFile(std::string_view fileName, std::string_view kindText);

// ---- deleting the current record ----------------------------------------------------

enum class DeleteVerdict {
    RefuseExported,  // the record is sent: told, nothing deleted
    RefuseEmpty,     // the table has no record: told, nothing deleted
    Ask,             // the question; Yes deletes
};

// Where the deletion was asked for. The windows word their answers a little
// differently for the button bar's Delete and for Ctrl+Del.
enum class DeleteAsked { Bar, Key };

struct DeleteCheck {
    DeleteVerdict verdict = DeleteVerdict::Ask;
    std::string message;  // UTF-8: the refusal or the question
    std::string caption;  // UTF-8
};

// `exportedRaw` is the record's EXPORTED column ("1" for a sent record);
// `tableEmpty` whether the table holds no record.
DeleteCheck CheckDelete(NotificationKind kind, DeleteAsked asked, std::string_view exportedRaw,
                        bool tableEmpty);

}  // namespace rvm
