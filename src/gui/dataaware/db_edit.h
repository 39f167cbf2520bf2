#pragma once

#include <QLineEdit>

#include "gui/dataaware/field_link.h"

namespace rvm::gui {

// DBEdit: an edit box bound to one column of a data set. It shows the current
// record's value; typing first puts the data set into editing (a refusal
// drops the key) and then changes the column. Its length limit is the
// column's width.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

    void Bind(DataSource* source, const QString& fieldName);
    const QString& FieldName() const { return link_.FieldName(); }
    // Read-only: shows the value, never starts an edit.
    void SetDataReadOnly(bool on);
    bool DataReadOnly() const { return link_.ReadOnly(); }

    // Shows the column's value again.
    void Reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void Store(const QString& text);

    FieldLink link_{this};
    bool loading_ = false;
};

}  // namespace rvm::gui
