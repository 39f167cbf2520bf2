/*
 * Hands a file that was just written over to the user. A folder is asked for and classified
 * against the program's folders, and the file is copied there only when another folder is chosen.
 * The cover letter and a notice follow, and which of them are given depends on the folder chosen
 * and on whether the copy succeeded.
 */
#include "gui/forms/file_delivery.h"

#include <QDir>

#include "core/base/globals.h"
#include "core/notifications/file_delivery.h"
#include "gui/common/prompter.h"

namespace rvm::gui {

void DeliverWrittenFile(QWidget* parent, NotificationKind kind, const WrittenFile& file,
                        bool recreated, const ShowLetterFunction& showLetter) {
    const AppFolders& folders = ProgramFolders();
    const QString folder =
        QDir::toNativeSeparators(Prompt().FolderName(parent, Q(kFolderTitle), QString()));
    // The letter gets the file's number and count together with whichever path it is given, so
    // each branch passes the place where the file lies at that moment.
    auto letter = [&](const QString& lies) {
        if (showLetter) showLetter(Q(file.fileNumber), file.count, lies);
    };
    auto tell = [parent](const FileNotice& notice, MessageIcon icon) {
        Tell(parent, Q(notice.caption), Q(notice.text), icon);
    };
    // With no folder the file stays where it was written, and the letter is printed only for kinds
    // that LetterForFileInDataFolder allows; choosing the data folder itself needs no copy and
    // gives no letter or notice.
    switch (ClassifyFolder(folders, folder.toStdString())) {
        case FolderChoice::None:
            if (LetterForFileInDataFolder(kind)) letter(QDir::toNativeSeparators(Q(file.path)));
            tell(FileInDataFolderNotice(kind, folders, file, recreated), MessageIcon::Warning);
            return;
        case FolderChoice::DataFolder:
            return;  // the file is there already
        case FolderChoice::Other:
            break;
    }
    // A failed copy ends with its notice alone, and no cover letter is printed.
    if (!CopyIntoFolder(file.path, folder.toStdString())) {
        tell(CopyFailedNotice(kind, file, folder.toStdString(), recreated), MessageIcon::None);
        return;
    }
    // The letter names the copy in the chosen folder, not the file in the data folder.
    letter(folder + QDir::separator() + Q(file.fileName));
    tell(FileCopiedNotice(kind, file, folder.toStdString(), recreated), MessageIcon::Warning);
}

}  // namespace rvm::gui
