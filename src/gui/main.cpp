#include <QApplication>
#include <QDir>
#include <QWidget>

#include "core/app/globals.h"
#include "gui/app/mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rvm::SetProgramFolders(rvm::AppFolders(QDir(QCoreApplication::applicationDirPath())
                                               .absolutePath()
                                               .toStdString()));
    rvm::gui::MainWindow window;
    window.show();
    return app.exec();
}
