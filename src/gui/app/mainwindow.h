#pragma once

#include <QWidget>

namespace rvm::gui {

// The program's main window. For now it only carries the caption; its buttons
// arrive with the windows they open.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace rvm::gui
