#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "core/base/globals.h"

namespace rvm::gui::test {

// A temporary program folder with an empty data folder, made the program's
// folder for the life of the object. Its paths use the system's separators,
// as the program's own folder does.
class GuiProgramFolder {
public:
    GuiProgramFolder();
    ~GuiProgramFolder();

    QString App(const QString& name) const {
        return QDir::toNativeSeparators(dir.path() + QLatin1Char('/') + name);
    }
    QString Data(const QString& name) const { return App(QStringLiteral("data/") + name); }
    std::string DataPath(const char* name) const { return Data(QString::fromUtf8(name)).toStdString(); }

    // Settings of an employer whose required parameters are complete.
    void WriteCompleteSettings(const QString& ownerName = QStringLiteral("Тест ООД"));
    // Settings holding only the given name (empty: none).
    void WriteSettingsWithName(const QString& ownerName);
    // The schema files and the classifier database of the built program.
    void CopyShippedData();
    // Copies a table of the data folder to the folder RVM_KEEP_TABLES names,
    // as `as`, when it names one: the tables typed into the windows of two
    // builds are compared byte for byte by the build scripts.
    void KeepTable(const char* table, const char* as) const;

    QTemporaryDir dir;
    AppFolders folders;

private:
    AppFolders previous_;
};

}  // namespace rvm::gui::test
