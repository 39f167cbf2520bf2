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
  void dataChanged(const rvm::dbf::DataChange& change);

private:
    dbf::DbfDataSet& dataSet_;
    int listener_;
};

}  // namespace rvm::gui
