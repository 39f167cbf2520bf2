#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "gui/dataaware/data_source.h"

class QWidget;

namespace rvm::gui {

// What every control bound to one column shares: the source and the column,
// the column's index (found again only when the data set opens, closes or
// changes wholesale), the choice of which changes concern the control (all
// but the changes of other columns, and none caused by its own storing),
// putting the data set into editing and storing a value.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // Errors are shown over `control`.
    explicit FieldLink(QWidget* control);

    void Bind(DataSource* source, const QString& fieldName);
    DataSource* Source() const { return source_; }
    const QString& FieldName() const { return fieldName_; }
    // Read-only: StartEditing refuses.
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool ReadOnly() const { return readOnly_; }

    // The column's index among the data set's fields; -1 when unbound,
    // closed or missing.
    int Field() const;
    // The current record's text of the column; empty when Field() is -1.
    QString Text() const;
    // The column's width; 0 when Field() is -1.
    int Width() const;

    // Puts the data set into editing before the control changes the column;
    // an error (a locked record, a read-only table) is shown. True when the
    // column may be changed now.
    bool StartEditing();
    // Stores the text in the column of the record being edited; nothing when
    // the data set is not editing. An error is shown. True when stored.
    bool Store(const QString& text);

signals:
    // The control must show the column's value again.
    void changed();

private:
    bool Linked() const;
    void Resolve();
    void Changed(const dbf::DataChange& change);

    QWidget* control_;
    QPointer<DataSource> source_;
    QString fieldName_;
    int field_ = -1;
    bool readOnly_ = false;
    bool storing_ = false;
};

}  // namespace rvm::gui
