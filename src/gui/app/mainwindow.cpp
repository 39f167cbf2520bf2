#include "gui/app/mainwindow.h"

#include <QString>

#include "core/app/globals.h"

namespace rvm::gui {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(" ЗЕФ РВМ ") +
                   QString::fromUtf8(VersionText.data(), qsizetype(VersionText.size())));
    setFixedSize(570, 446);
}

}  // namespace rvm::gui
