#include "core/art123/export.h"

#include "core/employers/active_employer.h"

namespace rvm {

Art123ExportPreview PreviewArt123Export(const AppFolders& folders) {
    (void)folders;
    return {};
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

WrittenFile ExportArt123(const AppFolders& folders, const Art123Header& header,
                         const Cp1251& activeEmployerId) {
    (void)folders;
    (void)header;
    (void)activeEmployerId;
    throw NothingToWrite(kArt123NothingNew);
}

bool FinishArt123Export(const AppFolders& folders, const Journal& journal) {
    (void)folders;
    (void)journal;
    return false;
}

WrittenFile RecreateArt123(const AppFolders& folders, std::uint32_t recNo) {
    (void)folders;
    (void)recNo;
    throw NothingToWrite("");
}

WrittenFile RecreateArt123File(const AppFolders& folders, const std::string& fileNumber) {
    (void)folders;
    (void)fileNumber;
    throw NothingToWrite("");
}

FolderChoice ClassifyFolder(const AppFolders& folders, const std::string& chosen) {
    if (chosen.empty()) return FolderChoice::None;
    if (chosen == folders.AppDir() + "data") return FolderChoice::DataFolder;
    return FolderChoice::Other;
}

Art123Notice FileInDataFolderNotice(const AppFolders& folders, const WrittenFile& file,
                                    bool recreated) {
    return {recreated ? kArt123RecopyCaption : kArt123ExportCaption,
            "Файлът за ЗЕФ е в " + folders.DataDir() + " с име " + file.fileName};
}

Art123Notice FileCopiedNotice(const WrittenFile& file, const std::string& folder) {
    return {kArt123ExportCaption, "Файлът за ЗЕФ е в " + folder + " с име " + file.fileName};
}

Art123Notice CopyFailedNotice(const WrittenFile& file, const std::string& folder) {
    return {kArt123RecopyCaption,
            "Неуспешен опит за копиране на " + file.path + " в <Dir> " + folder};
}

}  // namespace rvm
