// What the windows tell after an export or a re-creation, for both kinds of
// notification: the folder chosen, the letter for a file left in the data
// folder, and the notices, exact to the blank.

#include "core/notifications/file_delivery.h"

#include <gtest/gtest.h>

#include <string>

namespace rvm {
namespace {

// One folder set built on "/opt/rvm" serves every test here and FileNamed, and the expected
// strings are built from its AppDir, DataDir and DataDirNoSlash, so they follow whatever those
// accessors return.
const AppFolders kFolders(std::string("/opt/rvm"));

TEST(FileDelivery, ClassifiesTheChosenFolder) {
    const AppFolders& folders = kFolders;
    // ClassifyFolder gives None for an empty choice, DataFolder only for the exact text AppDir() +
    // "data", and Other for a different letter case or a trailing slash, so the match is a plain
    // string comparison.
    EXPECT_EQ(ClassifyFolder(folders, ""), FolderChoice::None);
    EXPECT_EQ(ClassifyFolder(folders, folders.AppDir() + "data"), FolderChoice::DataFolder);
    EXPECT_EQ(ClassifyFolder(folders, folders.AppDir() + "Data"), FolderChoice::Other);
    EXPECT_EQ(ClassifyFolder(folders, folders.AppDir() + "data/"), FolderChoice::Other);
}

// Only an Art. 62 file left in the data folder calls for the letter; an Art. 123 file does not.
TEST(FileDelivery, LetterForAFileLeftInTheDataFolder) {
    EXPECT_TRUE(LetterForFileInDataFolder(NotificationKind::Art62));
    EXPECT_FALSE(LetterForFileInDataFolder(NotificationKind::Art123));
}

// The path is DataDir() joined with the name, so a failed-copy notice, which shows this path,
// reads as data + name with no separator added.
WrittenFile FileNamed(const std::string& name) {
    WrittenFile file;
    file.fileName = name;
    file.path = kFolders.DataDir() + name;
    return file;
}

// The last argument of each notice call picks the first-created or the re-created wording; for
// Art. 62 it also changes the data-folder text: the slashless folder and one blank before the name
// become the slashed folder and two blanks.
TEST(FileDelivery, NoticesOfEachKind) {
    using K = NotificationKind;
    const AppFolders& folders = kFolders;
    const std::string data = folders.DataDir(), dataNoSlash = folders.DataDirNoSlash();
    const WrittenFile art62 = FileNamed("RVM121759222_00008.xml");
    const WrittenFile art123 = FileNamed("RVM123_121759222-00008.xml");
    const std::string created = "Създаване на файл за ЗЕФ", recopy = "Повторно копиране на данни";
    const struct {
        FileNotice notice;
        std::string caption;
        std::string text;
    } cases[] = {
        // Art. 62: the re-created file is "Файла", and its caption is the re-copy's.
        {FileInDataFolderNotice(K::Art62, folders, art62, false), created,
         "Файлът за ЗЕФ е в " + dataNoSlash + " с име RVM121759222_00008.xml"},
        {FileInDataFolderNotice(K::Art62, folders, art62, true), recopy,
         "Файла за ЗЕФ е в " + data + " с име  RVM121759222_00008.xml"},
        {FileCopiedNotice(K::Art62, art62, "/media/usb", false), created,
         "Файлът за ЗЕФ е в /media/usb с име RVM121759222_00008.xml"},
        {FileCopiedNotice(K::Art62, art62, "/media/usb", true), recopy,
         "Файла за ЗЕФ е в /media/usb с име RVM121759222_00008.xml"},
        {CopyFailedNotice(K::Art62, art62, "/media/usb", false), created,
         "Неуспешен опит за копиране на " + data + "RVM121759222_00008.xml в <Dir> /media/usb"},
        {CopyFailedNotice(K::Art62, art62, "/media/usb", true), recopy,
         "Неуспешен опит за копиране на " + data + "RVM121759222_00008.xml в <Dir> /media/usb"},
        // Art. 123: the caption follows what happened to the file.
        {FileInDataFolderNotice(K::Art123, folders, art123, false), created,
         "Файлът за ЗЕФ е в " + data + " с име RVM123_121759222-00008.xml"},
        {FileInDataFolderNotice(K::Art123, folders, art123, true), recopy,
         "Файлът за ЗЕФ е в " + data + " с име RVM123_121759222-00008.xml"},
        {FileCopiedNotice(K::Art123, art123, "/media/usb", false), created,
         "Файлът за ЗЕФ е в /media/usb с име RVM123_121759222-00008.xml"},
        {FileCopiedNotice(K::Art123, art123, "/media/usb", true), created,
         "Файлът за ЗЕФ е в /media/usb с име RVM123_121759222-00008.xml"},
        {CopyFailedNotice(K::Art123, art123, "/media/usb", false), recopy,
         "Неуспешен опит за копиране на " + data +
             "RVM123_121759222-00008.xml в <Dir> /media/usb"},
    };
    // The text goes with a caption failure because several cases share a caption and only the text
    // tells them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(c.notice.caption, c.caption) << c.text;
        EXPECT_EQ(c.notice.text, c.text);
    }
}

}  // namespace
}  // namespace rvm
