#include <memory>

#include <QApplication>
#include <QDir>

#include "core/base/program_place.h"
#include "core/error.h"
#include "core/file_path.h"
#include "gui/common/application.h"
#include "gui/common/prompter.h"
#include "gui/shell/mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rvm::gui::PrepareApplication(app);
    try {
        // Installed, this also makes the per-user folder on the first start.
        // The folder's name as UTF-8, whatever the system's narrow code page.
        rvm::SetProgramFolders(rvm::FoldersForProgramIn(rvm::PathOf(
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString())));
    } catch (const rvm::Error& e) {
        rvm::gui::Tell(nullptr, QString::fromUtf8("РВМ на ЗЕФ"), QString::fromStdString(e.what()),
                       rvm::gui::MessageIcon::Error);
        return 1;
    }
    // Held until the process ends.
    const std::unique_ptr<rvm::gui::OneCopyLock> oneCopy = rvm::gui::TakeOneCopyLockOrTell();
    if (!oneCopy) return 0;
    rvm::gui::TForm1 window;
    window.show();
    return app.exec();
}
