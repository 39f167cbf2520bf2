/*
 * Forwards each change of the data set first to the bound controls through dataChanged, then to
 * OnDataChange, and removes its listener on destruction.
 */
#include "gui/dataaware/data_source.h"

namespace rvm::gui {

DataSource::DataSource(dbf::DbfDataSet& dataSet, QObject* parent)
    : QObject(parent), dataSet_(dataSet) {
    listener_ = dataSet_.AddListener([this](const dbf::DataChange& change) {
        emit dataChanged(change);
        if (OnDataChange) OnDataChange(change);
    });
}

DataSource::~DataSource() { dataSet_.RemoveListener(listener_); }

}  // namespace rvm::gui
