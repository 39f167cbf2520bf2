#pragma once

#include <QWidget>

class QLabel;

namespace rvm::gui {

// TSplashForm: the version window "Версия" shows for a moment.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    QLabel* Label1;  // "Стартиране...", replaced by the version before showing

    // Shows the window with `version` for `milliseconds`, answering no input
    // meanwhile, then hides it.
    void ShowFor(const QString& version, int milliseconds);
};

}  // namespace rvm::gui
