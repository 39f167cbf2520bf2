#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/globals.h"
#include "core/records/layouts.h"
#include "core/validation/code_lookups.h"
#include "core/xml/notification_document.h"
#include "core/xml/safe_xml.h"

// Checking a notification file made by other software: first the whole
// document against the schema of its kind, then every notification with the
// record validator, as if it had been typed into the entry window.

namespace rvm {

// Texts of the check (UTF-8).
inline constexpr std::string_view kCountUndetermined = "неопределен";
inline constexpr std::string_view kVerdictSchemaError =
    "Некоректен формат съгласно утвърдена XSD схема.";
inline constexpr std::string_view kVerdictFaulty = "Файлът съдържа некоректно попълнени данни";
inline constexpr std::string_view kVerdictCorrect = "Коректен формат на файла";
inline constexpr std::string_view kVerdictNotChecked = "Проверката не е извършена";
inline constexpr std::string_view kVerdictOtherKind = "Файлът е от другия вид РВМ";
inline constexpr std::string_view kLineCorrect = "Файлът е с коректен формат.";
inline constexpr std::string_view kLineEnd = "  Край на проверката !";
inline constexpr std::string_view kLineCancelled = "Проверката е прекъсната.";

// Files from payroll software hold a few thousand notifications, a few
// megabytes. The check reads a file piece by piece in the same memory
// whatever its size; the bound only keeps a mistaken choice (a disk image, a
// backup) from keeping the user waiting.
inline constexpr std::uintmax_t kMaxCheckedFileBytes = 2048ull * 1024 * 1024;

enum class FileCheckOutcome {
    Correct,        // every notification passed
    FaultyRecords,  // the schema passed, some notifications did not
    SchemaError,    // not well-formed or not of the schema; no record examined (a
                    // file of the other kind says so, and which kind to choose)
    Unreadable,     // the file could not be read (missing, not a file, too large)
    NoSchema,       // the schema file is missing or broken; no record examined
    Cancelled,      // stopped by the caller before the end
};

struct FileCheckResult {
    FileCheckOutcome outcome = FileCheckOutcome::Unreadable;
    // The entries of the message list, in order; an entry for a faulty record
    // holds one line per error, each ending with two blanks and a CR.
    std::vector<std::string> entries;
    std::string verdict;
    bool verdictIsError = false;  // shown in red
    // Number of `rowenum` elements; nullopt while undetermined.
    std::optional<std::size_t> recordCount;

    std::string RecordCountText() const;
};

struct FileCheckOptions {
    std::uintmax_t maxFileBytes = kMaxCheckedFileBytes;
    int maxDepth = xml::kMaxElementDepth;
    // Told the bytes of the file read so far and its size, often while the
    // check runs and once at the end with both equal; false stops the check
    // (outcome Cancelled); what it throws stops the check and reaches the
    // caller.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // When set, the entry of each faulty record is handed over as the record
    // is read instead of being kept in the result's entries, so that memory
    // does not grow with the faulty records. They count only when the
    // outcome is FaultyRecords: a document that fails the schema further on
    // voids those already handed over, and its result holds the schema
    // error alone. What it throws ends the examination of records and
    // reaches the caller as a failing classifier database would.
    std::function<void(const std::string& entry)> faultyRecord;
};

const NotificationFormat& FormatOf(NotificationKind kind);

// AppDir + "data/" + the schema file of the kind.
std::string SchemaPath(NotificationKind kind, const AppFolders& folders);

// The title the check shows for the kind of file examined (two lines
// separated by a CR).
std::string_view FileCheckKindTitle(NotificationKind kind);

// Checks the file at `path` as a file of `kind` against the schema at
// `schemaPath`, validating records as a file's. Never throws for any content of the
// two files; a failing classifier database (rvm::Error from `lookups`) gets
// through, as from the validator.
FileCheckResult CheckNotificationFile(const std::string& path, NotificationKind kind,
                                      const std::string& schemaPath, CodeLookups& lookups,
                                      const FileCheckOptions& options = {});

// The line of the message list for a file of kind `found` checked as one of
// the other kind: what the file is and which kind to choose (UTF-8).
std::string OtherKindLine(NotificationKind found);

// The kind named by the file's root element; nullopt when the file cannot be
// read or its root is neither `rvmemploy` nor `rvm123employer`.
std::optional<NotificationKind> KindOfFile(const std::string& path,
                                           const FileCheckOptions& options = {});

}  // namespace rvm
