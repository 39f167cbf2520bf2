#pragma once

#include <cstdint>
#include <string>

#include "core/art123/art123_file.h"
#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/notifications/export_outcome.h"
#include "core/notifications/file_delivery.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"

// Making the Art. 123 file for the agency from the table in the data folder:
// the export of every pending notification into a new file (marking them
// exported with the batch's header) and the re-creation of an earlier file.
// The window and the command-line tool ask their questions first and then
// call these; neither asks anything itself. The marks and the file agree
// after any failure or kill, as for the Art. 62 export.

namespace rvm {

// ---- before the export -----------------------------------------------------------

// What the question before an export needs: the pending rows at the end of
// the table, counted from the last row back to the first exported one (0
// when the table is empty or its last row is exported: kArt123NothingNew),
// and the authorised person's name.
struct Art123ExportPreview {
    int count = 0;
    std::string submitter;  // UTF-8, as the settings hold it (may be empty)
};
Art123ExportPreview PreviewArt123Export(const AppFolders& folders);

inline constexpr const char* kArt123NothingNew = "Няма нови РВМ !    ";
inline constexpr const char* kArt123NothingNewCaption = "файл за ЗЕФ";
inline constexpr const char* kArt123ExportCaption = kExportFileCaption;

// The question before an export (caption kArt123ExportCaption, a warning,
// Yes/No with No in focus); UTF-8.
std::string Art123ExportQuestion(const Art123ExportPreview& preview);

// The question before a re-creation (Yes/No, a question icon) and its
// caption "група No." + the row's FILENAME; UTF-8.
std::string Art123RecreateQuestion();
std::string Art123RecreateCaption(const Cp1251& fileName);

// ---- the export and the re-creation ---------------------------------------------------

// Writes every pending row into the next file and marks it: INTID, DATETIME,
// EXPORTED "1", FILENAME, the batch's header values `header` (F1, F2, F3, F4
// and F13; not its F5), `activeEmployerId` as F5, and ERRLINE its place in
// the file ("00001", ...). Every pending row goes in, also one that lies between
// exported rows and is not in the preview's count. The file is named after
// the first row's F5 as marked.
//
// NothingToWrite (kArt123NothingNew) when the table's last row is exported
// or no row is pending. ExportFailed otherwise when the export did not end
// with its file written and its rows marked; FileWritten() says which way
// it ended. A row held by another copy of the program refuses the export
// before anything is written.
// `progress`, when given, is told how far the export has got.
//
// With `rowCheck` (the classifiers), every row to be written is first
// checked, as it will stand marked, the way the window checks a row before
// storing it; a row that fails stops the export with RowsRefused
// (core/notifications/export_check.h) before a file number is taken. The
// window and the tool always check.
WrittenFile ExportArt123(const AppFolders& folders, const Art123Header& header,
                         const Cp1251& activeEmployerId, const ExportProgress& progress = {},
                         CodeLookups* rowCheck = nullptr);

// The check of ExportArt123's `rowCheck` alone, for the question before an
// export: throws RowsRefused when a row the export would write, marked with
// `header` and `activeEmployerId`, fails; changes nothing.
void CheckArt123ExportRows(const AppFolders& folders, const Art123Header& header,
                           const Cp1251& activeEmployerId, CodeLookups& lookups);

// The journal kind of an Art. 123 export that has put its file in place and
// not yet finished marking its rows.
inline constexpr const char* Art123ExportOperation = "art123-export";

// Finishes an export that a kill or a failed marking left in the journal
// (see FinishArt62Export): true when the file is there and its rows are
// marked, false when the file never got into place and nothing was marked.
bool FinishArt123Export(const AppFolders& folders, const Journal& journal);

// Writes the file of the row `recNo` anew from every row that carries its
// file number, in table order; changes no row and no counter. rvm::Error
// when the row is in no file.
WrittenFile RecreateArt123(const AppFolders& folders, std::uint32_t recNo);
// The same from a file number ("00008"); NothingToWrite when no row carries
// it.
WrittenFile RecreateArt123File(const AppFolders& folders, const std::string& fileNumber);

// After the file is written, the window hands it over as
// core/notifications/file_delivery.h says.

}  // namespace rvm
