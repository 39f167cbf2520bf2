#pragma once

#include <QString>

class QWidget;

namespace rvm::gui {

// Help topics are numbered as the windows number them (main window 1, the
// entry windows and their fields 100-117 and 200-205); "help.html" beside
// the program has one anchor per number.

// The anchor of topic `context` in help.html ("help-1").
QString HelpAnchor(int context);
// "help.html" in the program folder.
QString HelpFilePath();

void SetHelpContext(QWidget* widget, int context);
// The topic of the widget, or of the nearest parent that has one; 0 for none.
int HelpContextOf(const QWidget* widget);

// F1: opens the help page at the topic of `widget` (the focused control).
void ShowHelpFor(const QWidget* widget);

}  // namespace rvm::gui
