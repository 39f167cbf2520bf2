#pragma once

#include <QString>

class QWidget;

namespace rvm::gui {

// Gives `window` the title `caption`. A window with no title would have the
// window system show the program's name there ("rvm"); a box whose caption is
// empty gets a blank title instead.
void SetWindowCaption(QWidget* window, const QString& caption);

}  // namespace rvm::gui
