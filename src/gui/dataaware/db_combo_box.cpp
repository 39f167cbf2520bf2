#include "gui/dataaware/db_combo_box.h"

#include <QKeyEvent>

#include "gui/app/prompter.h"

namespace rvm::gui {

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DbComboBox::Chosen);
}

void DbComboBox::Bind(DataSource* source, const QString& fieldName) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    fieldName_ = fieldName;
    if (source_) connect(source_, &DataSource::dataChanged, this, &DbComboBox::Changed);
    Reload();
}

void DbComboBox::SetItems(const QStringList& items) {
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    Reload();
}

void DbComboBox::Reload() {
    QString text;
    if (source_) {
        const dbf::DbfDataSet& ds = source_->DataSet();
        const int field = BoundField(ds, fieldName_);
        if (field >= 0) text = FromCp1251(ds.FieldText(field));
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(findText(text, Qt::MatchExactly));
}

void DbComboBox::Changed(int kind, int field) {
    if (!source_) return;
    if (kind == int(dbf::DataChange::Kind::FieldChanged) &&
        field != BoundField(source_->DataSet(), fieldName_))
        return;
    Reload();
}

bool DbComboBox::StartEdit() { return StartEditing(this, source_, fieldName_, dataReadOnly_); }

void DbComboBox::showPopup() {
    emit dropDown();
    if (!StartEdit()) return;
    QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Home: case Qt::Key_End:
            if (!StartEdit()) {
                event->accept();
                return;
            }
            break;
        default:
            if (!event->text().isEmpty() && event->text().at(0).isPrint() && !StartEdit()) {
                event->accept();
                return;
            }
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::Chosen(int index) {
    if (!source_) return;
    dbf::DbfDataSet& ds = source_->DataSet();
    const int field = BoundField(ds, fieldName_);
    if (field < 0 || !StartEdit()) {
        Reload();
        return;
    }
    if (Guarded(this, [&] { ds.SetFieldText(field, ToCp1251(itemText(index))); }))
        emit changed();
}

}  // namespace rvm::gui
