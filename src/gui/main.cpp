#include <memory>

#include <QApplication>
#include <QDir>
#include <QLockFile>

#include "core/base/globals.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rvm::SetProgramFolders(rvm::AppFolders(
        QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString()));
    rvm::gui::PrepareApplication(app);
    // Held until the process ends.
    const std::unique_ptr<QLockFile> oneCopy = rvm::gui::TakeOneCopyLockOrTell();
    if (!oneCopy) return 0;
    rvm::gui::TForm1 window;
    window.show();
    return app.exec();
}
