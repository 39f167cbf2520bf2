// The export and the re-creation of the Art. 123 file. The marks and the
// file are kept in agreement as core/notifications/export_commit.h
// describes; the journal carries the file number, the time stamp, the
// batch's header values, the active employer and the rows to mark.
//
// The re-creation takes every row that carries the file number, wherever it
// lies. The rows of one file need not lie next to each other: an export
// takes every pending row, also one left between exported rows, so a file
// can hold rows 2, 4 and 5 around the rows 3 of an earlier file. Stopping at
// the first row of another file would write a file with fewer rows than the
// one that was sent.

#include "core/art123/export.h"

#include <optional>
#include <vector>

#include "core/art123/entry_checks.h"
#include "core/base/data_files.h"
#include "core/base/folder_lock.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/employers/active_employer.h"
#include "core/notifications/export_check.h"
#include "core/notifications/export_commit.h"
#include "core/notifications/export_run.h"
#include "core/records/layouts.h"

namespace rvm {
namespace {

std::string TablePath(const AppFolders& folders) {
    return dbf::ResolveFileName(folders.DataDir() + ActiveTableName(NotificationKind::Art123));
}

ExportTable Table(const AppFolders& folders) {
    return {NotificationKind::Art123, TablePath(folders), Art123ExportOperation,
            FinishArt123Export};
}

// What an export writes into its rows, kept in the journal until the rows
// carry it.
struct ExportRecord : ExportStamp {
    Art123Header header;
    Cp1251 activeId;
};

// The marks of the row at `position` (from 1) in the file, whose F5 stood
// at `rowF5` before.
ExportMarks MarksOf(const ExportRecord& r, std::string_view rowF5, int position) {
    return Art123ExportMarks(r.fileNumber, r.timeStamp, rowF5, r.header, r.activeId, position);
}

// Writes the marks of the rows into the table, whose rows this opener holds.
// Every row must be pending, or carry this file's number already (an
// earlier attempt got that far; its FILENAME, named after the F5 it had
// before, stays); they are all looked at before the first is written.
void WriteMarks(const AppFolders& folders, dbf::TableFile& file, const ExportRecord& r,
                const ExportProgress& progress = {}) {
    const dbf::FieldDef& exported = file.Field(control::Exported);
    const dbf::FieldDef& intId = file.Field(control::IntId);
    const dbf::FieldDef& f5 = file.Field(art123::NewEmployer);
    std::vector<bool> markedHere;
    CheckMarkable(folders, Table(folders), file, r, [&](std::size_t, const char* record) {
        const bool pending = IsPending(dbf::RawField(record, exported));
        const bool here = !pending && dbf::FieldString(record, intId) == r.fileNumber;
        markedHere.push_back(here);
        return pending || here;
    });

    std::vector<const dbf::FieldDef*> markFields;
    for (const auto& [column, value] : MarksOf(r, "", 1))
        markFields.push_back(&file.Field(column));
    const dbf::FieldDef* const fileName = &file.Field(control::FileName);
    MarkRows(
        file, r,
        [&](std::size_t i, char* record) {
            const ExportMarks marks = MarksOf(r, dbf::FieldString(record, f5), int(i) + 1);
            for (std::size_t m = 0; m < marks.size(); ++m) {
                if (markedHere[i] && markFields[m] == fileName) continue;
                dbf::PutRawField(record, *markFields[m], marks[m].second);
            }
        },
        progress);
}

void FinishUnfinishedExport(const AppFolders& folders) {
    FinishEarlierExport(folders, Table(folders));
}

// The rows of a new file among records 1 to `last`: every pending row, in
// table order, each added to `doc` as it will stand marked and checked by
// `check` when given. None when the last row is exported: there is nothing
// new, whatever lies before it.
std::vector<std::uint32_t> SelectRows(dbf::DbfTable& table, std::uint32_t last,
                                      const ExportRecord& r, NotificationDocument* doc,
                                      const ExportProgress& progress,
                                      ExportRowCheck* check = nullptr) {
    const int exported = table.FieldNumber(control::Exported);
    // The document holds no mark but the header values and F5, which do not
    // depend on the file number or the row's place.
    const ExportMarks marks = MarksOf(r, "", 1);
    auto pending = [&](dbf::DbfTable& t) { return IsPending(t.GetFieldRawView(exported)); };
    return SelectExportRows(table, last, progress, pending, [&](dbf::DbfTable& t) {
        auto marked = [&](std::string_view column) -> Cp1251 {
            for (const auto& [name, value] : marks)
                if (name == column) return value;
            return t.GetFieldString(column);
        };
        if (doc) doc->AddRow(marked);
        if (check) {
            // The row as the window's check before storing reads it, with
            // the values it will carry marked.
            std::vector<Cp1251> texts;
            for (const char* column : kArt123ScreenColumns) texts.push_back(marked(column));
            const Art123Screen screen = Art123ScreenOfRow(texts);
            check->Check(t.RecNo(), CollectArt123Values(screen), screen.personId, screen.personId);
        }
    });
}

}  // namespace

bool FinishArt123Export(const AppFolders& folders, const Journal& journal) {
    FolderLock lock(folders);
    const auto& a = journal.arguments;
    const ExportRecord r{StampOfJournal(folders, Table(folders), journal, 6),
                         {a[2], a[3], a[4], a[5], a[6], {}},
                         a[7]};
    return FinishExportJournal(folders, journal, TablePath(folders),
                               Art123FileName(r.activeId, r.fileNumber),
                               [&](dbf::TableFile& file) { WriteMarks(folders, file, r); });
}

Art123ExportPreview PreviewArt123Export(const AppFolders& folders) {
    FinishUnfinishedExport(folders);
    Art123ExportPreview preview;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        const int exported = table.FieldNumber(control::Exported);
        for (table.GotoBottom(); table.RecNo() != 0 && !table.Bof(); table.Prior()) {
            if (!IsPending(table.GetFieldRawView(exported))) break;
            ++preview.count;
        }
    }
    preview.submitter = Cp1251ToUtf8(SubmitterName(folders));
    return preview;
}

std::string Art123ExportQuestion(const Art123ExportPreview& preview) {
    return "       Потвърдете създаване на файл за ЗЕФ     \n                        с " +
           std::to_string(preview.count) + " РВМ !" + "\n\n" + " име на приносител: " +
           preview.submitter + "\n" + "(името на приносителя може да промените от Параметри) ";
}

std::string Art123RecreateQuestion() {
    return " Повторно създаване XML за ЗЕФ     \n        и/или документи ?";
}

std::string Art123RecreateCaption(const Cp1251& fileName) {
    return "група No." + Cp1251ToUtf8(fileName);
}

void CheckArt123ExportRows(const AppFolders& folders, const Art123Header& header,
                           const Cp1251& activeEmployerId, CodeLookups& lookups) {
    ExportRecord r;
    r.header = header;
    r.activeId = activeEmployerId;
    CheckExportRows(folders, Table(folders), lookups,
                    [&](dbf::DbfTable& table, std::uint32_t last, ExportRowCheck* check) {
                        return SelectRows(table, last, r, nullptr, {}, check);
                    });
}

WrittenFile ExportArt123(const AppFolders& folders, const Art123Header& header,
                         const Cp1251& activeEmployerId, const ExportProgress& progress,
                         CodeLookups* rowCheck) {
    ExportRecord r;
    r.header = header;
    r.activeId = activeEmployerId;
    // The first row's F4 and F5 as marked name the employers of the file.
    Art123Document doc(header.previousEmployer, activeEmployerId);
    ExportHooks hooks;
    hooks.journalValues = {header.relationshipKind, header.correctionCode, header.changeBasis,
                           header.previousEmployer, header.changeDate, activeEmployerId};
    hooks.checkedValues = hooks.journalValues;
    hooks.unfitValues = "Данните в заглавието на РВМ съдържат непозволени знаци.";
    hooks.fileName = [&](const std::string& number) {
        return Art123FileName(activeEmployerId, number);
    };
    hooks.readRows = [&](dbf::DbfTable& table, std::uint32_t last, ExportRowCheck* check) {
        return SelectRows(table, last, r, &doc, progress, check);
    };
    hooks.nothingToWrite = kArt123NothingNew;
    hooks.bytes = [&] { return doc.Bytes(); };
    hooks.writeMarks = [&](dbf::TableFile& file) { WriteMarks(folders, file, r, progress); };
    return RunExport(folders, Table(folders), ExportNumberingOf(folders), hooks, r, progress,
                     rowCheck);
}

WrittenFile RecreateArt123(const AppFolders& folders, std::uint32_t recNo) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    std::string fileNumber;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        table.Go(recNo);
        if (table.Eof() || table.RecNo() != recNo)
            throw Error(Format("Записът %d не съществува в %s.", recNo, TablePath(folders)));
        fileNumber = TrimmedText(table.GetFieldString(control::IntId));
    }
    if (fileNumber.empty())
        throw Error("Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване.");
    return RecreateArt123File(folders, fileNumber);
}

WrittenFile RecreateArt123File(const AppFolders& folders, const std::string& fileNumber) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    const int intId = table.FieldNumber(control::IntId);
    std::optional<Art123Document> doc;
    Cp1251 employerId;
    table.SetReadAhead(true);
    for (table.GotoTop(); !table.Eof(); table.Next()) {
        if (TrimmedText(table.GetFieldString(intId)) != fileNumber) continue;
        if (!doc) {
            employerId = table.GetFieldString(art123::NewEmployer);
            doc.emplace(table.GetFieldString(art123::PreviousEmployer), employerId);
        }
        doc->AddRow(table);
    }
    if (!doc)
        throw NothingToWrite(Format("Няма записи от файл за ЗЕФ No. %s в %s; файл не е създаден.",
                                    fileNumber, TablePath(folders)));
    return SaveRecreated(folders, fileNumber, Art123FileName(employerId, fileNumber),
                         doc->RowCount(), [&] { return doc->Bytes(); });
}

}  // namespace rvm
