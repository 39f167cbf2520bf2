#pragma once

#include <functional>
#include <string_view>

#include "core/validation/key_filters.h"

class QLineEdit;

namespace rvm::gui {

// A key filter of the core with the box's own settings bound in: it gets the
// text up to the caret and the typed character (kBackspaceKey for Backspace).
using KeyRule = std::function<KeyFilterResult(std::string_view textToCaret, char key)>;

// The rules the boxes of the program take: digits up to `maxLength`, a date
// (judged against the day the key is typed), an amount.
KeyRule DigitsRule(int maxLength);
KeyRule DateRule();
KeyRule AmountRule();

// Puts `rule` between the keyboard and `edit` for typed characters and
// Backspace; Enter, Tab and the moving keys pass untouched, and so does
// everything while the box is read-only.
void FilterKeys(QLineEdit* edit, KeyRule rule);

}  // namespace rvm::gui
