#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace rvm::gui {

// The tables and the files keep Windows-1251, which has no room for emoji,
// Greek or most accented Latin letters; such text would be stored with
// question marks. These refuse it where the user types or pastes it.

// True when `text` can be stored; otherwise the user is told which
// characters cannot be, and the answer is false.
bool FitsCodePageOrTell(QWidget* parent, const QString& text);

// Typing, pasting or dropping text that cannot be stored leaves `edit` as it
// was, and the user is told once for that change.
void GuardCodePage(QLineEdit* edit);

}  // namespace rvm::gui
