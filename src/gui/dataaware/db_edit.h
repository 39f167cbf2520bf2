#pragma once

#include <QLineEdit>

#include "gui/common/key_filter.h"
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

    // Typed characters and Backspace go through `rule` (a key filter of the
    // core): the data set goes into editing first, the caret to the end of
    // the text, so that typing always appends and Backspace always takes the
    // last character.
    void SetKeyRule(KeyRule rule) { rule_ = std::move(rule); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void Store(const QString& text);
    bool ApplyKeyRule(QKeyEvent* event);

    FieldLink link_{this};
    bool loading_ = false;
    KeyRule rule_;
};

}  // namespace rvm::gui
