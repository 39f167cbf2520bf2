// The export and the re-creation of the Art. 62 file.
//
// How the marks in the table and the file for the agency are kept in
// agreement. Writing the file and marking its rows change two files; no
// failure and no kill between the two may leave rows marked with a file
// number whose file does not exist, nor a file whose rows are still pending
// (they would be sent a second time). The export runs in this order:
//
//  1. The table is opened shared and the record locks of all its rows are
//     taken at once. A row that another copy of the program is changing
//     fails the export here, before anything is written. The window's own
//     data set has stored its record and only browses, so it is no
//     obstacle; rows appended meanwhile lie beyond the locked ones and are
//     left for the next export.
//  2. The selection is read and the document built from the rows as they
//     are under the locks.
//  3. The counter is advanced and the time stamp taken. The number is never
//     given back: a failure from here on leaves a gap in the numbers.
//  4. The file is written under a temporary name beside its final name and
//     held open until it has that name, so that the clean-up of a start
//     elsewhere leaves it alone.
//  5. The journal (core/base/journal.h) is written: the rename of the file
//     into place, and as its arguments the file number, the time stamp, the
//     two identifiers and the numbers of the rows to mark. Until the journal
//     is on disk nothing visible has changed; from then on the export has
//     happened and only has to be completed.
//  6. The file is renamed into place. A refused rename is undone (the
//     journal removed): nothing is marked and there is no file.
//  7. The marks of every row are written in place, one write per row, and
//     the table is flushed.
//  8. The journal is removed.
//
// A kill before 5 leaves the table as it was and at most a temporary file,
// which the next start removes. After a kill from 5 on, the next start
// (FinishArt62Export) does the rename if it is not done and writes the marks
// of every row the journal names, again for the rows that carry them
// already; a row that is neither pending nor marked with this file number
// means the table was replaced meanwhile, and the journal is left for the
// user instead of marking a stranger's rows. A failure in 7 leaves the
// journal as well; the caller is told that the file exists and that its rows
// are marked by the next export (which finishes the journal first) or the
// next start.
//
// The re-creation from a row takes the run of rows with its file number
// around it. A pending row between rows of one file (a row brought over from
// an old table, without a kind of notification, which no export takes) does
// not end the run: it belongs to no file, and the export's rows on both
// sides of it went into the same file. The re-creation from a file number
// takes every row that carries the number, wherever it lies, so that it
// yields exactly the rows the export marked also in a table whose pending
// rows stood before exported ones.

#include "core/art62/export.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/art62/art62_file.h"
#include "core/base/data_files.h"
#include "core/base/file_ops.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/employers/active_employer.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

constexpr std::string_view kNothingToExport = "Няма РВМ за включване в XML!    ";
constexpr std::string_view kNoSubmitter = "не е въведено";
constexpr std::string_view kNothingMarked =
    " Файлът за ЗЕФ не е създаден и нито един запис не е отбелязан като изпратен.";

std::string TablePath(const AppFolders& folders) { return folders.DataDir() + Art62TableName; }
std::string JournalPath(const AppFolders& folders) { return folders.AppDir() + JournalFileName; }

[[noreturn]] void NothingDone(const std::string& why) {
    throw ExportFailed(why + std::string(kNothingMarked), false);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// What an export writes into its rows, kept in the journal until the rows
// carry it.
struct ExportRecord {
    std::string fileNumber;
    Cp1251 timeStamp;
    Cp1251 employerId;
    Cp1251 rememberedId;
    std::vector<std::uint32_t> rows;  // in file order
};

// Row numbers as runs: "4-5,9,11-20".
std::string RunsText(const std::vector<std::uint32_t>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(rows[i]);
        if (j > i) out += '-' + std::to_string(rows[j]);
        i = j + 1;
    }
    return out;
}

std::optional<std::vector<std::uint32_t>> ParseRuns(const std::string& text) {
    std::vector<std::uint32_t> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string run = text.substr(start, comma - start);
        const std::size_t dash = run.find('-');
        try {
            std::size_t used = 0;
            const unsigned long first = std::stoul(run.substr(0, dash), &used);
            if (used != run.substr(0, dash).size()) return std::nullopt;
            unsigned long last = first;
            if (dash != std::string::npos) {
                last = std::stoul(run.substr(dash + 1), &used);
                if (used != run.size() - dash - 1) return std::nullopt;
            }
            if (first < 1 || last < first || last > UINT32_MAX) return std::nullopt;
            for (unsigned long n = first; n <= last; ++n) rows.push_back(std::uint32_t(n));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        start = comma + 1;
    }
    if (rows.empty()) return std::nullopt;
    return rows;
}

Journal ExportJournal(const ExportRecord& r, const std::string& temp, const std::string& target) {
    return {Art62ExportOperation,
            {r.fileNumber, r.timeStamp, r.employerId, r.rememberedId, RunsText(r.rows)},
            {{temp, target, true}}};
}

[[noreturn]] void DamagedJournal(const AppFolders& folders, const std::string& why) {
    throw Error(Format("Прекъснатото създаване на файл за ЗЕФ, записано в %s, не може да бъде "
                       "довършено: %s. Проверете таблицата %s и файла за ЗЕФ и изтрийте %s.",
                       JournalPath(folders), why, TablePath(folders), JournalPath(folders)));
}

ExportRecord FromJournal(const AppFolders& folders, const Journal& journal) {
    const auto& a = journal.arguments;
    if (a.size() != 5 || journal.steps.size() != 1) DamagedJournal(folders, "записът е повреден");
    std::optional<std::vector<std::uint32_t>> rows = ParseRuns(a[4]);
    if (!rows) DamagedJournal(folders, "записът е повреден");
    return {a[0], a[1], a[2], a[3], std::move(*rows)};
}

// The record locks of all rows of the table, held for this opener.
class HeldRows {
public:
    explicit HeldRows(dbf::TableFile& file) : file_(file) {
        file_.RefreshHeader();
        count_ = file_.RecordCount();
        held_ = file_.TryLockRecords(count_);
    }
    ~HeldRows() {
        if (held_) file_.UnlockRecords(count_);
    }
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

    bool Held() const { return held_; }
    std::uint32_t Count() const { return count_; }

private:
    dbf::TableFile& file_;
    std::uint32_t count_ = 0;
    bool held_ = false;
};

std::string LockedMessage(const AppFolders& folders) {
    return "Запис от " + TablePath(folders) +
           " се променя в друго копие на програмата. Опитайте отново, след като то запише или "
           "откаже промяната.";
}

// Writes the marks of the rows into the table, whose rows this opener holds.
// Every row must be pending with a kind of notification, or carry this
// file's number already (an earlier attempt got that far); they are all
// looked at before the first is written.
void WriteMarks(const AppFolders& folders, dbf::TableFile& file, const ExportRecord& r) {
    const dbf::FieldDef& exported = file.Field("EXPORTED");
    const dbf::FieldDef& f1 = file.Field("F1");
    const dbf::FieldDef& intId = file.Field("INTID");
    std::string record(file.RecordLength(), ' ');
    for (const std::uint32_t n : r.rows) {
        if (n > file.RecordCount() || !file.ReadRecord(n, record.data()))
            DamagedJournal(folders, Format("таблицата няма запис %d", n));
        const std::string kind = dbf::FieldString(record.data(), f1);
        const std::string_view exportedRaw = dbf::RawField(record.data(), exported);
        const bool pending = IsArt62Exportable(exportedRaw, kind);
        const bool markedHere = !IsPending(exportedRaw) && kind.size() == 2 &&
                                dbf::FieldString(record.data(), intId) == r.fileNumber;
        if (record[0] != dbf::kLiveFlag || !(pending || markedHere))
            DamagedJournal(folders, Format("запис %d не е нито чакащ, нито от файл %s", n,
                                           r.fileNumber));
    }

    std::vector<const dbf::FieldDef*> markFields;
    for (const auto& [column, value] : Art62ExportMarks(r.fileNumber, r.timeStamp, r.employerId,
                                                        r.rememberedId, 1))
        markFields.push_back(&file.Field(column));
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        file.ReadRecord(r.rows[i], record.data());
        const ExportMarks marks = Art62ExportMarks(r.fileNumber, r.timeStamp, r.employerId,
                                                   r.rememberedId, int(i) + 1);
        for (std::size_t m = 0; m < marks.size(); ++m)
            dbf::PutRawField(record.data(), *markFields[m], marks[m].second);
        file.RewriteRecord(r.rows[i], record.data(), false);
    }
    file.Flush();
}

// An export left unfinished earlier in this run (its marking failed) is
// finished before the table is read again.
void FinishUnfinishedExport(const AppFolders& folders) {
    std::optional<Journal> journal = ReadJournal(folders);
    if (journal && journal->operation == Art62ExportOperation) FinishArt62Export(folders, *journal);
}

// The rows of a new file among records 1 to `last`, in table order; none
// when the last of them is exported or has no kind of notification. Each is
// added to `doc` when given.
std::vector<std::uint32_t> SelectRows(dbf::DbfTable& table, std::uint32_t last,
                                      NotificationDocument* doc) {
    const int exported = table.FieldNumber("EXPORTED");
    const int f1 = table.FieldNumber("F1");
    std::vector<std::uint32_t> rows;
    bool lastTaken = false;
    table.SetReadAhead(true);
    for (table.GotoTop(); !table.Eof() && table.RecNo() <= last; table.Next()) {
        lastTaken = IsArt62Exportable(table.GetFieldRawView(exported), table.GetFieldString(f1));
        if (!lastTaken) continue;
        rows.push_back(table.RecNo());
        if (doc) doc->AddRow(table);
    }
    if (!lastTaken) rows.clear();
    return rows;
}

// ---- re-creation

class RunRules {
public:
    RunRules(const dbf::DbfTable& table, std::string fileNumber)
        : intId_(table.FieldNumber("INTID")),
          f1_(table.FieldNumber("F1")),
          exported_(table.FieldNumber("EXPORTED")),
          fileNumber_(std::move(fileNumber)) {}

    // The current row was written into the file.
    bool Member(const dbf::DbfTable& t) const {
        return t.GetFieldString(intId_) == fileNumber_ && !t.GetFieldString(f1_).empty();
    }
    // The current row is in no file and does not end the run.
    bool PassOver(const dbf::DbfTable& t) const {
        return IsPending(t.GetFieldRawView(exported_)) && !Member(t);
    }

private:
    int intId_, f1_, exported_;
    std::string fileNumber_;
};

WrittenFile SaveRecreated(const AppFolders& folders, const Cp1251& employerId,
                          const std::string& fileNumber, const NotificationDocument& doc) {
    WrittenFile out;
    out.fileNumber = fileNumber;
    out.fileName = Art62FileName(employerId, fileNumber);
    out.path = folders.DataDir() + out.fileName;
    out.count = int(doc.RowCount());
    try {
        dbf::WriteFileAtomically(out.path, doc.Bytes(), true);
    } catch (const Error& e) {
        throw Error(Format("Файлът за ЗЕФ %s не може да бъде записан в %s (%s).", out.fileName,
                           folders.DataDirNoSlash(), e.what()));
    }
    return out;
}

// Writes the file of the run the current row (a member) belongs to.
WrittenFile WriteRun(const AppFolders& folders, const Cp1251& employerId, dbf::DbfTable& table,
                     const std::string& fileNumber) {
    const RunRules rules(table, fileNumber);
    table.SetReadAhead(false);
    std::uint32_t first = table.RecNo();
    for (;;) {
        table.Prior();
        if (table.Bof()) break;
        if (rules.Member(table)) first = table.RecNo();
        else if (!rules.PassOver(table)) break;
    }
    table.SetReadAhead(true);
    Art62Document doc(employerId);
    for (table.Go(first); !table.Eof(); table.Next()) {
        if (rules.Member(table)) doc.AddRow(table);
        else if (!rules.PassOver(table)) break;
    }

    return SaveRecreated(folders, employerId, fileNumber, doc);
}

}  // namespace

bool FinishArt62Export(const AppFolders& folders, const Journal& journal) {
    const ExportRecord r = FromJournal(folders, journal);
    CarryOutRenames(journal);
    if (!FileExists(journal.steps.front().to)) {
        // The file never got its name (its temporary file is gone): nothing
        // was marked, and nothing is.
        RemoveJournal(folders);
        return false;
    }
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::ReadWrite);
    HeldRows held(table.File());
    if (!held.Held())
        throw Error(Format("Отбелязването на записите от файла за ЗЕФ %s не е довършено. ",
                           Art62FileName(r.employerId, r.fileNumber)) +
                    LockedMessage(folders));
    WriteMarks(folders, table.File(), r);
    RemoveJournal(folders);
    return true;
}

ExportPreview PreviewArt62Export(const AppFolders& folders) {
    FinishUnfinishedExport(folders);
    ExportPreview preview;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        preview.count = int(SelectRows(table, table.RecordCount(), nullptr).size());
    }
    const Cp1251 submitter = SubmitterName(folders);
    preview.submitter = submitter.empty() ? std::string(kNoSubmitter) : Cp1251ToUtf8(submitter);
    return preview;
}

WrittenFile ExportArt62(const AppFolders& folders, const Cp1251& employerId,
                        const Cp1251& rememberedEmployerId) {
    try {
        FinishUnfinishedExport(folders);
    } catch (const Error& e) {
        NothingDone(e.what());
    }
    // Another operation's journal would refuse ours only after the counter
    // moved; it is refused before anything happens.
    if (FileExists(JournalPath(folders)))
        NothingDone(Format("Предишна операция с файловете не е довършена (%s). Затворете "
                           "програмата и я стартирайте отново.",
                           JournalPath(folders)));

    // The journal keeps the identifiers on one line between tabs.
    for (const Cp1251& id : {employerId, rememberedEmployerId})
        if (id.find_first_of("\t\r\n") != std::string::npos)
            NothingDone("Идентификаторът на работодателя съдържа непозволени знаци.");

    ExportRecord r;
    r.employerId = TrimmedText(employerId);
    r.rememberedId = rememberedEmployerId;
    Art62Document doc(r.employerId);
    std::optional<dbf::DbfTable> table;
    std::optional<HeldRows> held;
    try {
        table.emplace(TablePath(folders), dbf::TableAccess::ReadWrite);
        held.emplace(table->File());
        if (!held->Held()) NothingDone(LockedMessage(folders));
        r.rows = SelectRows(*table, held->Count(), &doc);
    } catch (const ExportFailed&) {
        throw;
    } catch (const Error& e) {
        NothingDone(Format("Таблицата %s не може да бъде прочетена (%s).", TablePath(folders),
                           e.what()));
    }
    if (r.rows.empty()) throw NothingToWrite(std::string(kNothingToExport));

    try {
        r.fileNumber = FileCounterText(NextFileCounter(folders));
    } catch (const Error& e) {
        NothingDone(Format("Броячът на файловете в %s не може да бъде увеличен (%s).",
                           SettingsPath(folders), e.what()));
    }
    r.timeStamp = ExportTimeStamp();

    WrittenFile out;
    out.fileNumber = r.fileNumber;
    out.fileName = Art62FileName(r.employerId, r.fileNumber);
    out.path = folders.DataDir() + out.fileName;
    out.count = int(r.rows.size());
    auto notWritten = [&](const std::string& why) {
        NothingDone(Format("Файлът за ЗЕФ %s не може да бъде записан в %s (%s). Номер %s остава "
                           "неизползван.",
                           out.fileName, folders.DataDirNoSlash(), why, r.fileNumber));
    };

    std::string temp;
    dbf::OsFile tempFile;
    try {
        temp = dbf::NewTempPathBeside(out.path);
        tempFile = dbf::OsFile::Create(temp, false);
        const std::string bytes = doc.Bytes();
        tempFile.WriteAt(0, bytes.data(), bytes.size());
        tempFile.Sync();
        dbf::SyncFolderOf(temp);
    } catch (const Error& e) {
        tempFile.Close();
        if (!temp.empty()) RemoveQuietly(temp);
        notWritten(e.what());
    }

    const Journal journal = ExportJournal(r, temp, out.path);
    try {
        WriteJournal(folders, journal);
    } catch (const Error& e) {
        tempFile.Close();
        RemoveQuietly(temp);
        notWritten(e.what());
    }
    try {
        CarryOutRenames(journal);
    } catch (const Error& e) {
        // A rename either happened or did not: the file is not there.
        RemoveJournal(folders);
        tempFile.Close();
        RemoveQuietly(temp);
        notWritten(e.what());
    }
    tempFile.Close();

    try {
        WriteMarks(folders, table->File(), r);
    } catch (const Error& e) {
        throw ExportFailed(
            Format("Файлът за ЗЕФ %s е записан в %s, но отбелязването на записите в него като "
                   "изпратени не завърши (%s). То ще бъде довършено при следващото създаване на "
                   "файл за ЗЕФ или при следващото стартиране на програмата.",
                   out.fileName, folders.DataDirNoSlash(), e.what()),
            true);
    }
    RemoveJournal(folders);
    return out;
}

WrittenFile RecreateArt62(const AppFolders& folders, const Cp1251& employerId,
                          std::uint32_t recNo) {
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    table.Go(recNo);
    if (table.Eof() || table.RecNo() != recNo)
        throw Error(Format("Записът %d не съществува в %s.", recNo, TablePath(folders)));
    const std::string fileNumber = table.GetFieldString("INTID");
    if (fileNumber.empty())
        throw Error("Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване.");
    if (table.GetFieldString("F1").empty())
        throw Error(Format("Записът е пренесен от стара таблица без вид на документа и не е във "
                           "файл за ЗЕФ No. %s; файл не е създаден.",
                           Cp1251ToUtf8(fileNumber)));
    return WriteRun(folders, TrimmedText(employerId), table, fileNumber);
}

WrittenFile RecreateArt62File(const AppFolders& folders, const Cp1251& employerId,
                              const std::string& fileNumber) {
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    const RunRules rules(table, fileNumber);
    table.SetReadAhead(true);
    Art62Document doc(TrimmedText(employerId));
    for (table.GotoTop(); !table.Eof(); table.Next())
        if (rules.Member(table)) doc.AddRow(table);
    if (doc.RowCount() == 0)
        throw NothingToWrite(Format("Няма записи от файл за ЗЕФ No. %s в %s; файл не е създаден.",
                                    fileNumber, TablePath(folders)));
    return SaveRecreated(folders, TrimmedText(employerId), fileNumber, doc);
}

bool CopyIntoFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) return false;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return false;
        const std::string target = (fs::path(folder) / fs::path(path).filename()).string();
        if (fs::equivalent(path, target, ec)) return true;
        dbf::WriteFileAtomically(target, bytes, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace rvm
