#include "gui/dataaware/db_edit.h"

#include <QKeyEvent>

#include "gui/app/prompter.h"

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
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &DbEdit::Store);
}

void DbEdit::Bind(DataSource* source, const QString& fieldName) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    fieldName_ = fieldName;
    if (source_) connect(source_, &DataSource::dataChanged, this, &DbEdit::Changed);
    Reload();
}

void DbEdit::SetDataReadOnly(bool on) {
    dataReadOnly_ = on;
    setReadOnly(on);
}

void DbEdit::Reload() {
    loading_ = true;
    QString text;
    int width = 32767;
    if (source_) {
        const dbf::DbfDataSet& ds = source_->DataSet();
        const int field = BoundField(ds, fieldName_);
        if (field >= 0) {
            text = FromCp1251(ds.FieldText(field));
            width = int(ds.Fields()[std::size_t(field)].width);
        }
    }
    setMaxLength(width);
    if (text != this->text()) setText(text);
    loading_ = false;
}

void DbEdit::Changed(int kind, int field) {
    // Our own typing is not reloaded: the column drops trailing blanks, and
    // the caret would jump.
    if (!source_ || storing_) return;
    if (kind == int(dbf::DataChange::Kind::FieldChanged) &&
        field != BoundField(source_->DataSet(), fieldName_))
        return;
    Reload();
}

bool DbEdit::StartEdit() { return StartEditing(this, source_, fieldName_, dataReadOnly_); }

void DbEdit::keyPressEvent(QKeyEvent* event) {
    if (ChangesText(event) && !StartEdit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!StartEdit()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void DbEdit::Store(const QString& text) {
    if (loading_ || !source_) return;
    dbf::DbfDataSet& ds = source_->DataSet();
    const int field = BoundField(ds, fieldName_);
    if (field < 0) return;
    if (ds.State() != dbf::DataSetState::Edit && ds.State() != dbf::DataSetState::Insert) return;
    storing_ = true;
    Guarded(this, [&] { ds.SetFieldText(field, ToCp1251(text)); });
    storing_ = false;
}

}  // namespace rvm::gui
