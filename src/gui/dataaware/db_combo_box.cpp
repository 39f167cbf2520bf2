/*
 * Keeps a non-editable combo box's selection in step with one column through a FieldLink. Reload
 * selects the item whose text matches the column, with signals blocked so that selecting never
 * reads as a user choice. Actions that could change the value (opening the list, navigation keys
 * or printable keys) first ask the link to start editing, and are swallowed when it refuses. A
 * chosen item is stored and the box is then reloaded from the column.
 */
#include "gui/dataaware/db_combo_box.h"

#include <QKeyEvent>

namespace rvm::gui {

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DbComboBox::Chosen);
    connect(&link_, &FieldLink::changed, this, &DbComboBox::Reload);
}

void DbComboBox::Bind(DataSource* source, const QString& fieldName) {
    link_.Bind(source, fieldName);
    Reload();
}

void DbComboBox::SetItems(const QStringList& items) {
    const QSignalBlocker quiet(this);
    clear();
    addItems(items);
    Reload();
}

void DbComboBox::Reload() {
    const QString text = link_.Text();
    const QSignalBlocker quiet(this);
    // findText gives -1 when no item matches, and that clears the selection.
    setCurrentIndex(findText(text, Qt::MatchExactly));
}

void DbComboBox::showPopup() {
    emit dropDown();
    if (!link_.StartEditing()) return;
    QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Home: case Qt::Key_End:
            if (!link_.StartEditing()) {
                event->accept();
                return;
            }
            break;
        default:
            if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
                !link_.StartEditing()) {
                event->accept();
                return;
            }
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::Chosen(int index) {
    if (!link_.Source()) return;
    // Store is tried only once StartEditing has succeeded; `changed` is emitted only when both
    // succeed.
    const bool stored = link_.StartEditing() && link_.Store(itemText(index));
    // The column may hold less than the item (its width), or nothing.
    Reload();
    if (stored) emit changed();
}

}  // namespace rvm::gui
