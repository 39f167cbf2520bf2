#include "gui/dataaware/db_edit.h"

#include <QKeyEvent>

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
    setMaxLength(link_.Field() >= 0 ? link_.Width() : 32767);
    if (text != this->text()) setText(text);
    loading_ = false;
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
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

void DbEdit::Store(const QString& text) {
    if (!loading_) link_.Store(text);
}

}  // namespace rvm::gui
