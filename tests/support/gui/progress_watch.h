#pragma once

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

#include "gui/common/export_progress.h"

namespace rvm::gui::test {

// Watches for the export's progress window while it lives: whether it was
// shown, modal to which window, and the values it showed. The window appears
// at once while the watch lives.
class ProgressWatch : public QObject {
public:
    ProgressWatch() {
        ExportProgressShown::SetDelay(0);
        qApp->installEventFilter(this);
    }
    ~ProgressWatch() override {
        qApp->removeEventFilter(this);
        ExportProgressShown::SetDelay(500);
    }

    // Shown over `window`, blocking it, reaching 100 and gone once the
    // export has ended.
    bool ShownOverAndGone(QWidget* window) const {
        return shown && over == window && modal && lastShownValue == 100 &&
               !window->findChild<QProgressDialog*>();
    }

    bool shown = false;
    QWidget* over = nullptr;  // its parent window
    bool modal = false;
    int lastShownValue = -1;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (dialog && dialog->objectName() == QLatin1String("ExportProgress") &&
            (event->type() == QEvent::Show || event->type() == QEvent::Paint ||
             event->type() == QEvent::Hide)) {
            if (event->type() == QEvent::Show) {
                shown = true;
                over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
                modal = dialog->windowModality() != Qt::NonModal;
            }
            if (dialog->isVisible()) lastShownValue = std::max(lastShownValue, dialog->value());
        }
        return false;
    }
};

}  // namespace rvm::gui::test
