#pragma once

#include <string>

#include "core/base/globals.h"
#include "core/notifications/export_outcome.h"
#include "core/records/layouts.h"

// What the windows do with a file that an export or a re-creation wrote,
// for both kinds of notification: the user chooses a folder to copy it into
// (a folder chooser titled kFolderTitle). Choosing none leaves the file in
// the data folder and says so; choosing the data folder itself needs
// nothing; another folder gets a copy, the cover letter and a notice. The
// texts are each kind's own, as the user has always read them.

namespace rvm {

inline constexpr const char* kExportFileCaption = "Създаване на файл за ЗЕФ";
inline constexpr const char* kRecopyCaption = "Повторно копиране на данни";
inline constexpr const char* kFolderTitle = "Изберете директория";

// What the folder chooser's answer means: nothing chosen, the data folder
// itself (AppDir + "data", compared as texts, case-sensitive: nothing to
// copy and nothing to say), or a folder to copy the file into.
enum class FolderChoice { None, DataFolder, Other };
FolderChoice ClassifyFolder(const AppFolders& folders, const std::string& chosen);

// Whether a file left in the data folder gets the cover letter too (naming
// the file's path): an Art. 62 file does, an Art. 123 file only with a copy.
bool LetterForFileInDataFolder(NotificationKind kind);

// A message box's caption and text, UTF-8.
struct FileNotice {
    std::string caption;
    std::string text;
};
// `file`, written by an export or (`recreated`) a re-creation.
// No folder chosen: the file is in the data folder (a warning).
FileNotice FileInDataFolderNotice(NotificationKind kind, const AppFolders& folders,
                                  const WrittenFile& file, bool recreated);
// The copy into `folder` succeeded, after the cover letter (a warning).
FileNotice FileCopiedNotice(NotificationKind kind, const WrittenFile& file,
                            const std::string& folder, bool recreated);
// The copy failed (an OK button, no icon); no cover letter.
FileNotice CopyFailedNotice(NotificationKind kind, const WrittenFile& file,
                            const std::string& folder, bool recreated);

}  // namespace rvm
