#pragma once

#include <QComboBox>

#include "gui/dataaware/field_link.h"

namespace rvm::gui {

// DBComboBox: a drop-down list bound to one column, with a fixed list of
// items and no typing. It selects the item equal to the current record's
// value (none when no item is). Opening the list or choosing by key first
// puts the data set into editing; a refusal keeps the list closed and the
// value unchanged. The chosen item's text is stored in the column.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    void Bind(DataSource* source, const QString& fieldName);
    void SetItems(const QStringList& items);
    const QString& FieldName() const { return link_.FieldName(); }
    void SetDataReadOnly(bool on) { link_.SetReadOnly(on); }

    void Reload();
    void showPopup() override;

signals:
    // Before the list opens (and before the edit starts).
    void dropDown();
    // The user chose an item and the column holds it.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Chosen(int index);

    FieldLink link_{this};
};

}  // namespace rvm::gui
