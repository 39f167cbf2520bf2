#include "gui/dataaware/db_edit.h"

#include <QKeyEvent>

#include "core/text/cp1251.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/code_page.h"

namespace rvm::gui {
namespace {

// Keys that change the text of a line edit.
bool ChangesText(QKeyEvent* event) {
    if (event == QKeySequence::Paste || event == QKeySequence::Cut ||
        event == QKeySequence::Undo || event == QKeySequence::Redo)
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString text = event->text();
    // A character beyond the first 65536 (an emoji) comes as a surrogate
    // pair, which is no printable character by itself.
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0).isHighSurrogate());
}

}  // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
    GuardCodePage(this);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::Store);
    connect(&link_, &FieldLink::changed, this, &DbEdit::Reload);
}

void DbEdit::Bind(DataSource* source, const QString& fieldName) {
    link_.Bind(source, fieldName);
    Reload();
}

void DbEdit::SetDataReadOnly(bool on) {
    link_.SetReadOnly(on);
    setReadOnly(on);
}

void DbEdit::Reload() {
    loading_ = true;
    const QString text = link_.Text();
    // Setting the limit sets the text anew, which takes the caret to its end.
    const int limit = link_.Field() >= 0 ? link_.Width() : 32767;
    if (maxLength() != limit) setMaxLength(limit);
    if (text != this->text()) {
        setText(text);
        // A long value in a box nobody types in is read from its start.
        if (link_.ReadOnly()) setCursorPosition(0);
    }
    loading_ = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    if (rule_ && !isReadOnly() && ApplyKeyRule(event)) return;
    if (ChangesText(event) && !link_.StartEditing()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!link_.StartEditing()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

bool DbEdit::ApplyKeyRule(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    char typed = 0;
    if (event->key() == Qt::Key_Backspace) {
        typed = kBackspaceKey;
    } else {
        const QString text = event->text();
        // Control characters (Enter, Tab, Esc) are not typing.
        if (text.isEmpty() || text[0].unicode() < 0x20) return false;
        const std::string bytes = ToCp1251(text);
        event->accept();
        // A character the code page lacks is no key of any filter.
        if (bytes.size() != 1 || CharactersOutsideCp1251(text.toStdString()).size() > 0)
            return true;
        typed = bytes[0];
    }
    event->accept();
    if (!link_.StartEditing()) return true;
    setCursorPosition(int(this->text().size()));
    const KeyFilterResult result = rule_(ToCp1251(this->text()), typed);
    if (result.rewrite) {
        setText(FromCp1251(result.text));
    } else if (!result.consumed) {
        if (result.key == kBackspaceKey) {
            backspace();
        } else {
            insert(FromCp1251(std::string(1, result.key)));
        }
    } else {
        return true;
    }
    setCursorPosition(int(this->text().size()));
    link_.Store(this->text());
    return true;
}

void DbEdit::Store(const QString& text) {
    if (loading_) return;
    // A change that came without a key press (pasted or dropped with the
    // mouse, undone from the menu) starts the edit as typing does; when the
    // edit is refused the box shows the column's value again.
    const int caret = cursorPosition();
    if (!link_.StartEditing()) {
        if (link_.Field() >= 0) Reload();
        return;
    }
    // Starting the edit shows the record anew, which took the change away.
    if (this->text() != text) {
        loading_ = true;
        setText(text);
        setCursorPosition(caret);
        loading_ = false;
    }
    link_.Store(text);
}

}  // namespace rvm::gui
