/*
 * Puts per-box key rules between the keyboard and a line edit. The filter turns each printable key
 * or Backspace into one CP1251 byte and hands the core rule the text before the caret. It then
 * carries out the rule's verdict: it rewrites the whole text, drops the key, or inserts or erases
 * one character. The three rule makers bind a length, today's date or nothing into the core
 * filters.
 */
#include "gui/common/key_filter.h"

#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>

#include "gui/common/prompter.h"

namespace rvm::gui {
namespace {

class KeyRuleFilter : public QObject {
public:
    // Parented to the edit, so the filter is deleted along with the box.
    KeyRuleFilter(QLineEdit* edit, KeyRule rule) : QObject(edit), edit_(edit), rule_(std::move(rule)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress || edit_->isReadOnly())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl and Alt combinations pass untouched, so shortcuts and clipboard keys keep working.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        char typed = 0;
        if (key->key() == Qt::Key_Backspace) {
            typed = kBackspaceKey;
        } else {
            const QString text = key->text();
            // Control characters (Enter, Tab, Esc) are not typing.
            if (text.size() != 1 || text[0].unicode() < 0x20) return false;
            const std::string bytes = ToCp1251(text);
            // A character that CP1251 cannot hold in one byte is swallowed and never typed.
            if (bytes.size() != 1) return true;
            typed = bytes[0];
        }
        const KeyFilterResult result =
            rule_(ToCp1251(edit_->text().left(edit_->cursorPosition())), typed);
        if (result.rewrite) {
            edit_->setText(FromCp1251(result.text));
            // After a rewrite, the caret goes to the end of the new text.
            edit_->setCursorPosition(int(edit_->text().size()));
            return true;
        }
        if (result.consumed) return true;
        // The rule may answer with a different key than the one typed; that key is what gets
        // inserted or erased.
        if (result.key == kBackspaceKey) {
            edit_->backspace();
        } else {
            edit_->insert(FromCp1251(std::string(1, result.key)));
        }
        return true;
    }

private:
    QLineEdit* edit_;
    KeyRule rule_;
};

}  // namespace

void FilterKeys(QLineEdit* edit, KeyRule rule) {
    edit->installEventFilter(new KeyRuleFilter(edit, std::move(rule)));
}

KeyRule DigitsRule(int maxLength) {
    return [maxLength](std::string_view text, char key) {
        return DigitKeyFilter(text, key, maxLength);
    };
}

KeyRule DateRule() {
    return [](std::string_view text, char key) {
        // Today is read at each key press, so a window left open past midnight judges against the
        // new day; 10 is the date's maximum length.
        const QDate today = QDate::currentDate();
        return DateKeyFilter(text, key, 10, {today.year(), today.month(), today.day()});
    };
}

KeyRule AmountRule() {
    return [](std::string_view text, char key) { return AmountKeyFilter(text, key); };
}

}  // namespace rvm::gui
