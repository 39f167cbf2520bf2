#pragma once

#include <functional>

#include <QObject>

#include "core/dbf/dbf_dataset.h"

namespace rvm::gui {

// The link between one data set and the controls bound to it. Controls
// connect to dataChanged; the window's own rules go into OnDataChange, which
// runs after the controls have been brought up to date and may throw (an
// rvm::SilentAbort or rvm::Error then reaches whoever changed the data set).
//
// The data set must outlive its DataSource; the controls may outlive both.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(dbf::DbfDataSet& dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    dbf::DbfDataSet& DataSet() const { return dataSet_; }
    std::function<void(const dbf::DataChange&)> OnDataChange;

signals:
    void dataChanged(int kind, int field);

private:
    dbf::DbfDataSet& dataSet_;
    int listener_;
};

// The column index of `fieldName` in the open data set; -1 when closed or
// missing.
int BoundField(const dbf::DbfDataSet& dataSet, const QString& fieldName);

// Puts the data set behind a bound control into editing before the control
// changes its column; an error (a locked record, a read-only table) is shown
// over `owner`. True when the column may be changed now.
bool StartEditing(QWidget* owner, DataSource* source, const QString& fieldName, bool readOnly);

}  // namespace rvm::gui
