/*
 * Builds a temporary program folder for GUI tests and makes it the program's folder until the
 * object is destroyed. It writes settings files in CP1251 and copies in the built program's data
 * files.
 */
#include "support/gui/program_folder.h"

#include <QDir>
#include <QFile>

#include "core/text/cp1251.h"

namespace rvm::gui::test {
namespace {

// Any failure to open stops the whole test run through qFatal; the text is converted from UTF-8 to
// CP1251 bytes before writing.
void WriteCp1251(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    const std::string bytes = Utf8ToCp1251(text.toStdString());
    file.write(bytes.data(), qint64(bytes.size()));
}

}  // namespace

// The folders in use before are saved first, so that the destructor can restore them.
GuiProgramFolder::GuiProgramFolder() : previous_(ProgramFolders()) {
    QDir(dir.path()).mkdir(QStringLiteral("data"));
    folders = AppFolders(QDir::toNativeSeparators(dir.path()).toStdString());
    SetProgramFolders(folders);
}

GuiProgramFolder::~GuiProgramFolder() { SetProgramFolders(previous_); }

void GuiProgramFolder::WriteCompleteSettings(const QString& ownerName) {
    // Lines end in CRLF, and %1 takes the owner's name.
    WriteCp1251(App(QStringLiteral("qm.ini")),
                QStringLiteral("[Counter]\r\nInternalRefCount=0\r\n"
                               "[Owner]\r\nOwnerName=%1\r\nOwnerNo=1234567890\r\nOwnerNoFlag=2\r\n"
                               "BossName=Иван Петров\r\n"
                               "[Location]\r\nCity=София\r\nAddressK=София, ул. Първа 1\r\n"
                               "Address8=София, ул. Първа 1\r\n")
                    .arg(ownerName));
}

void GuiProgramFolder::WriteSettingsWithName(const QString& ownerName) {
    WriteCp1251(App(QStringLiteral("qm.ini")),
                QStringLiteral("[Counter]\r\nInternalRefCount=0\r\n[Owner]\r\nOwnerName=%1\r\n"
                               "BossName=\r\n[Location]\r\nAddressK=\r\nAddress8=\r\n")
                    .arg(ownerName));
}

void GuiProgramFolder::CopyShippedData() {
    // Each of the three files must copy, or the run stops.
    for (const char* name : {"rvm_employ_restrict.xsd", "rvm_123_employer.xsd", "NKPD2006.db"}) {
        const QString from = QStringLiteral(RVM_DIST "/data/") + QLatin1String(name);
        if (!QFile::copy(from, Data(QLatin1String(name))))
            qFatal("cannot copy %s", qPrintable(from));
    }
}

void GuiProgramFolder::KeepTable(const char* table, const char* as) const {
    const QString keep = qEnvironmentVariable("RVM_KEEP_TABLES");
    // Without RVM_KEEP_TABLES set, nothing is copied.
    if (keep.isEmpty()) return;
    const QString to = keep + QLatin1Char('/') + QLatin1String(as);
    // An earlier copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    if (!QFile::copy(Data(QLatin1String(table)), to)) qFatal("cannot keep %s", qPrintable(to));
}

}  // namespace rvm::gui::test
