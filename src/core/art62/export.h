#pragma once

#include <cstdint>
#include <string>

#include "core/base/globals.h"
#include "core/base/journal.h"
#include "core/error.h"
#include "core/notifications/export_outcome.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"

// Making the Art. 62 file for the agency from the table in the data folder:
// the export of every pending notification into a new file (marking them
// exported) and the re-creation of an earlier file. The window and the
// command-line tool ask their questions first and then call these; neither
// asks anything itself.

namespace rvm {

// What an export would take: the number of notifications (0 when the last
// row of the table is exported or has no kind, which ends the export with
// "Няма РВМ за включване в XML!    "), and the name of the authorised person
// for the question ("не е въведено" when there is none).
struct ExportPreview {
    int count = 0;
    std::string submitter;          // UTF-8
    bool submitterEntered = false;  // the settings name an authorised person
};
ExportPreview PreviewArt62Export(const AppFolders& folders);

// The question before an export (caption kExportFileCaption, a warning,
// Yes/No with No in focus, the buttons reading "Yes" and "No" as its text
// does); UTF-8. Without an authorised person it says how to enter one.
std::string Art62ExportQuestion(const ExportPreview& preview);

// Writes every pending notification into the next file and marks them with
// that file. `employerId` names the file and goes into `eik`;
// `rememberedEmployerId` goes into F4 of every marked row. Throws
// ExportFailed with the user's message when the export did not end with the
// file written and its rows marked; the message and FileWritten() say which
// way it ended. The marks and the file always agree (see the definition).
// `progress`, when given, is told how far the export has got.
//
// With `rowCheck` (the classifiers), every row to be written is first
// checked as the window checks a record before storing it, and a row that
// fails stops the export with RowsRefused (core/notifications/
// export_check.h) before a file number is taken. The window and the tool
// always check.
WrittenFile ExportArt62(const AppFolders& folders, const Cp1251& employerId,
                        const Cp1251& rememberedEmployerId, const ExportProgress& progress = {},
                        CodeLookups* rowCheck = nullptr);

// The check of ExportArt62's `rowCheck` alone, for the question before an
// export: throws RowsRefused when a row the export would write fails;
// changes nothing.
void CheckArt62ExportRows(const AppFolders& folders, const Cp1251& employerId,
                          CodeLookups& lookups);

// The journal kind of an export that has put its file in place and not yet
// finished marking its rows.
inline constexpr const char* Art62ExportOperation = "art62-export";

// Finishes an export that a kill or a failed marking left in the journal:
// puts the file in place if that was not done, marks the rows the journal
// names (again, for those already marked) and removes the journal. True
// when the file is there and the rows are marked; false when the file never
// got into place and nothing was marked. The start-up calls it; so do the
// export and the re-creation before they begin.
bool FinishArt62Export(const AppFolders& folders, const Journal& journal);

// Writes the file of the export run that record `recNo` belongs to anew,
// changing no record and no counter. `employerId` names the file. The run
// is the rows around `recNo` with its file number and a kind of
// notification; pending rows between them (rows without a kind that no
// export takes) do not end it. rvm::Error when the row is in no file.
WrittenFile RecreateArt62(const AppFolders& folders, const Cp1251& employerId,
                          std::uint32_t recNo);
// The file of the file number `fileNumber` ("00008") from every row that
// carries it and has a kind of notification, in table order: exactly the
// rows its export marked. NothingToWrite when no row does.
WrittenFile RecreateArt62File(const AppFolders& folders, const Cp1251& employerId,
                              const std::string& fileNumber);

}  // namespace rvm
