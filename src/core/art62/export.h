#pragma once

#include <cstdint>
#include <string>

#include "core/base/globals.h"
#include "core/text/cp1251.h"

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
    std::string submitter;  // UTF-8
};
ExportPreview PreviewArt62Export(const AppFolders& folders);

// A file written into the data folder.
struct WrittenFile {
    std::string fileNumber;  // "00008"
    std::string fileName;    // "RVM123456789_00008.xml"
    std::string path;        // in the data folder
    int count = 0;           // notifications in the file
};

// Writes every pending notification into the next file and marks them with
// that file. `employerId` names the file and goes into `eik`;
// `rememberedEmployerId` goes into F4 of every marked row. Throws rvm::Error
// with the user's message when nothing could be done or the outcome must be
// told; the marks and the file always agree (see the definition).
WrittenFile ExportArt62(const AppFolders& folders, const Cp1251& employerId,
                        const Cp1251& rememberedEmployerId);

// Writes the file of the export run that record `recNo` belongs to anew,
// changing no record and no counter. `employerId` names the file.
WrittenFile RecreateArt62(const AppFolders& folders, const Cp1251& employerId,
                          std::uint32_t recNo);
// The same for the file number `fileNumber` ("00008"), from the first row that
// carries it; rvm::Error when no row does.
WrittenFile RecreateArt62File(const AppFolders& folders, const Cp1251& employerId,
                              const std::string& fileNumber);

// Copies `path` into `folder`, replacing a file of the same name; false when
// the copy failed.
bool CopyIntoFolder(const std::string& path, const std::string& folder);

}  // namespace rvm
