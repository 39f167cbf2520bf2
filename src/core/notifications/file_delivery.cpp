// The Art. 62 notices name the re-created file as "Файла" and keep the
// caption of a re-creation for all three; the Art. 123 notices say
// "Файлът" and their caption follows what happened (a failed copy is told
// as a re-copy, a copy as the export). The re-created Art. 62 file left in
// the data folder has always been named with the folder's separator and two
// blanks before the name.

#include "core/notifications/file_delivery.h"

namespace rvm {
namespace {

const char* CaptionOf(bool recreated) { return recreated ? kRecopyCaption : kExportFileCaption; }

std::string FileIsIn(NotificationKind kind, bool recreated) {
    return kind == NotificationKind::Art62 && recreated ? "Файла за ЗЕФ е в "
                                                        : "Файлът за ЗЕФ е в ";
}

}  // namespace

FolderChoice ClassifyFolder(const AppFolders& folders, const std::string& chosen) {
    if (chosen.empty()) return FolderChoice::None;
    if (chosen == folders.AppDir() + "data") return FolderChoice::DataFolder;
    return FolderChoice::Other;
}

bool LetterForFileInDataFolder(NotificationKind kind) { return kind == NotificationKind::Art62; }

FileNotice FileInDataFolderNotice(NotificationKind kind, const AppFolders& folders,
                                  const WrittenFile& file, bool recreated) {
    std::string folder = folders.DataDir();
    std::string named = " с име " + file.fileName;
    if (kind == NotificationKind::Art62) {
        if (recreated) named = " с име  " + file.fileName;
        else folder = folders.DataDirNoSlash();
    }
    return {CaptionOf(recreated), FileIsIn(kind, recreated) + folder + named};
}

FileNotice FileCopiedNotice(NotificationKind kind, const WrittenFile& file,
                            const std::string& folder, bool recreated) {
    const bool art62 = kind == NotificationKind::Art62;
    return {CaptionOf(art62 && recreated),
            FileIsIn(kind, recreated) + folder + " с име " + file.fileName};
}

FileNotice CopyFailedNotice(NotificationKind kind, const WrittenFile& file,
                            const std::string& folder, bool recreated) {
    const bool art62 = kind == NotificationKind::Art62;
    return {CaptionOf(!art62 || recreated),
            "Неуспешен опит за копиране на " + file.path + " в <Dir> " + folder};
}

}  // namespace rvm
