#pragma once

#include <QLineEdit>
#include <QPointer>

#include "gui/dataaware/data_source.h"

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
    const QString& FieldName() const { return fieldName_; }
    // Read-only: shows the value, never starts an edit.
    void SetDataReadOnly(bool on);
    bool DataReadOnly() const { return dataReadOnly_; }

    // Shows the column's value again.
    void Reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool StartEdit();
    void Store(const QString& text);
    void Changed(int kind, int field);

    QPointer<DataSource> source_;
    QString fieldName_;
    bool dataReadOnly_ = false;
    bool loading_ = false;
    bool storing_ = false;
};

}  // namespace rvm::gui
