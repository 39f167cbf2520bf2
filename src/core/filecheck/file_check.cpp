#include "core/filecheck/file_check.h"

#include <libxml/xmlreader.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/art123/art123_file.h"
#include "core/art62/art62_file.h"
#include "core/file_path.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/record_validator.h"
#include "core/validation/remembering_lookups.h"

namespace rvm {

namespace {

namespace fs = std::filesystem;

// A schema is a few kilobytes; one of megabytes is not ours.
constexpr std::uintmax_t kMaxSchemaBytes = 16u * 1024 * 1024;

// Whether the file can be checked: false with a reason (UTF-8) when it is
// missing, not a file or too large; `size` is its size.
bool CheckableFile(const std::string& path, std::uintmax_t maxBytes, std::uintmax_t& size,
                   std::string& reason) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (ec || !fs::exists(status)) {
        reason = "Файлът " + path + " не съществува.";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        reason = "Файлът " + path + " не може да бъде прочетен: не е обикновен файл.";
        return false;
    }
    size = fs::file_size(PathOf(path), ec);
    if (ec) {
        reason = "Файлът " + path + " не може да бъде прочетен: " + ec.message() + ".";
        return false;
    }
    if (size > maxBytes) {
        reason = "Файлът " + path + " е твърде голям за проверка: " + std::to_string(size) +
                 " байта (допустими са до " + std::to_string(maxBytes) + ").";
        return false;
    }
    return true;
}

// Reads the whole file; false with a reason (UTF-8) when it cannot.
bool ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes,
                   std::string& reason) {
    std::uintmax_t size = 0;
    if (!CheckableFile(path, maxBytes, size, reason)) return false;
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) {
        reason = "Файлът " + path + " не може да бъде прочетен: няма достъп.";
        return false;
    }
    bytes.resize(std::size_t(size));
    in.read(bytes.data(), std::streamsize(size));
    // The file may have shrunk since its size was taken; keep what was read.
    bytes.resize(std::size_t(in.gcount()));
    if (in.bad()) {
        reason = "Файлът " + path + " не може да бъде прочетен: грешка при четене.";
        return false;
    }
    return true;
}

#if LIBXML_VERSION >= 21200
void IgnoreError(void*, const xmlError*) {}
#else
void IgnoreError(void*, xmlErrorPtr) {}
#endif

// The parser's first error as the message list shows it: a negative decimal
// code, " - " and the reason naming the line.
std::string SchemaErrorLine(const xml::XmlProblem& problem) {
    const int code = problem.code > 0 ? -problem.code : (problem.code < 0 ? problem.code : -1);
    std::string reason = problem.message;
    if (problem.line > 0) reason = "Ред " + std::to_string(problem.line) + ": " + reason;
    return std::to_string(code) + " - " + reason;
}

FileCheckResult NotChecked(FileCheckOutcome outcome, std::string line) {
    FileCheckResult r;
    r.outcome = outcome;
    r.entries = {std::move(line), std::string(kLineEnd)};
    r.verdict = kVerdictNotChecked;
    r.verdictIsError = true;
    return r;
}

}  // namespace

std::string FileCheckResult::RecordCountText() const {
    return recordCount ? std::to_string(*recordCount) : std::string(kCountUndetermined);
}

const NotificationFormat& FormatOf(NotificationKind kind) {
    return kind == NotificationKind::Art62 ? Art62Format() : Art123Format();
}

std::string SchemaPath(NotificationKind kind, const AppFolders& folders) {
    return folders.DataDir() + FormatOf(kind).schemaFile;
}

std::string_view FileCheckKindTitle(NotificationKind kind) {
    return kind == NotificationKind::Art62 ? "РВМ за сключване, изменение\rи прекратяване на ТД"
                                           : "РВМ за промяна на работодател\rпо чл.123";
}

FileCheckResult CheckNotificationFile(const std::string& path, NotificationKind kind,
                                      const std::string& schemaPath, CodeLookups& lookups,
                                      const FileCheckOptions& options) {
    std::string reason;
    std::uintmax_t fileBytes = 0;
    if (!CheckableFile(path, options.maxFileBytes, fileBytes, reason))
        return NotChecked(FileCheckOutcome::Unreadable, reason);

    // The schema is ours, but a damaged installation must not pass every file.
    std::string schemaBytes;
    if (!ReadWholeFile(schemaPath, kMaxSchemaBytes, schemaBytes, reason))
        return NotChecked(FileCheckOutcome::NoSchema,
                          "Липсва или не може да се прочете файлът на XSD схемата " + schemaPath +
                              "; записите не са проверени.");
    xml::XmlProblem problem;
    const auto schema = xml::XmlSchema::Compile(schemaBytes, problem);
    if (!schema)
        return NotChecked(FileCheckOutcome::NoSchema,
                          "Файлът на XSD схемата " + schemaPath + " е повреден (" +
                              SchemaErrorLine(problem) + "); записите не са проверени.");

    const NotificationFormat& format = FormatOf(kind);
    RememberingLookups remembering(lookups);
    FileCheckResult result;
    bool faulty = false;
    std::string codes;
    // Records are validated as they are read; their entries count only when
    // the whole document passes the schema. A classifier failure is held
    // until then too, since a document that fails the schema never reaches
    // the classifiers.
    std::exception_ptr failure;
    std::size_t number = 0;
    NotificationStream records(format, [&](const RecordValues& values) {
        ++number;
        if (failure) return;
        try {
            if (ValidateRecord(kind, values, remembering, {.checkingFile = true}, codes)) return;
            faulty = true;
            std::string entry =
                FileCheckLines(int(number), values[std::size_t(format.personalNumberIndex)], codes);
            if (options.faultyRecord)
                options.faultyRecord(entry);
            else
                result.entries.push_back(std::move(entry));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    xml::StreamOptions stream;
    stream.maxDepth = options.maxDepth;
    // The caller's progress runs inside libxml2's reading, which an
    // exception must not cross; it stops the reading and is thrown after.
    std::exception_ptr progressFailure;
    if (options.progress)
        stream.progress = [&](std::uint64_t bytesRead) {
            try {
                return options.progress(bytesRead, fileBytes);
            } catch (...) {
                progressFailure = std::current_exception();
                return false;
            }
        };
    const xml::StreamOutcome outcome =
        xml::ValidateUntrustedFile(path, *schema, records, problem, stream);
    if (progressFailure) std::rethrow_exception(progressFailure);
    if (outcome == xml::StreamOutcome::Cancelled)
        return NotChecked(FileCheckOutcome::Cancelled, std::string(kLineCancelled));
    if (outcome == xml::StreamOutcome::Unreadable)
        return NotChecked(FileCheckOutcome::Unreadable,
                          "Файлът " + path + " не може да бъде прочетен: грешка при четене.");
    if (outcome != xml::StreamOutcome::Valid) {
        result = FileCheckResult();
        result.outcome = FileCheckOutcome::SchemaError;
        result.entries = {SchemaErrorLine(problem), std::string(kLineEnd)};
        result.verdict = kVerdictSchemaError;
        result.verdictIsError = true;
        // The parser's words for a root the schema does not declare say
        // nothing to the user; a file of the other kind is told so.
        if (const std::optional<NotificationKind> found = KindOfFile(path, options);
            found && *found != kind) {
            result.entries.front() = OtherKindLine(*found);
            result.verdict = kVerdictOtherKind;
        }
        if (options.progress) options.progress(fileBytes, fileBytes);
        return result;
    }
    if (failure) std::rethrow_exception(failure);

    result.recordCount = records.Count();
    if (faulty) {
        result.outcome = FileCheckOutcome::FaultyRecords;
        result.verdict = kVerdictFaulty;
        result.verdictIsError = true;
    } else {
        result.outcome = FileCheckOutcome::Correct;
        result.verdict = kVerdictCorrect;
        result.entries.emplace_back(kLineCorrect);
    }
    result.entries.emplace_back(kLineEnd);
    if (options.progress) options.progress(fileBytes, fileBytes);
    return result;
}

std::string OtherKindLine(NotificationKind found) {
    if (found == NotificationKind::Art62)
        return "Файлът съдържа РВМ по чл.62 (сключване, изменение и прекратяване на ТД), а е "
               "избран вид РВМ по чл.123. Изберете вида \"РВМ за сключване, изменение и "
               "прекратяване на ТД\" и проверете файла отново.";
    return "Файлът съдържа РВМ по чл.123 (промяна на работодател), а е избран вид РВМ по чл.62. "
           "Изберете вида \"РВМ за промяна на работодател по чл.123\" и проверете файла отново.";
}

std::optional<NotificationKind> KindOfFile(const std::string& path,
                                           const FileCheckOptions& options) {
    std::error_code ec;
    if (!fs::is_regular_file(PathOf(path), ec) ||
        fs::file_size(PathOf(path), ec) > options.maxFileBytes || ec)
        return std::nullopt;
    // The root stands right after the prolog; the file's beginning is enough.
    std::ifstream in(PathOf(path), std::ios::binary);
    std::string bytes(64 * 1024, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    xml::LockDownLibxml();
    xmlTextReaderPtr reader = xmlReaderForMemory(bytes.data(), int(bytes.size()), nullptr,
                                                 nullptr, XML_PARSE_NONET);
    if (!reader) return std::nullopt;
    xmlTextReaderSetStructuredErrorHandler(reader, IgnoreError, nullptr);
    std::optional<NotificationKind> kind;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_DOCUMENT_TYPE) break;
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
        const std::string_view name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
        if (name == Art62Format().root) kind = NotificationKind::Art62;
        if (name == Art123Format().root) kind = NotificationKind::Art123;
        break;
    }
    xmlFreeTextReader(reader);
    return kind;
}

}  // namespace rvm
