#include "gui/common/window_title.h"

#include <QWidget>

namespace rvm::gui {

// A single space makes the title blank instead of leaving it empty.
void SetWindowCaption(QWidget* window, const QString& caption) {
    window->setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
}

}  // namespace rvm::gui
