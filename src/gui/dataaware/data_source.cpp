#include "gui/dataaware/data_source.h"

#include "gui/app/prompter.h"

namespace rvm::gui {

DataSource::DataSource(dbf::DbfDataSet& dataSet, QObject* parent)
    : QObject(parent), dataSet_(dataSet) {
    listener_ = dataSet_.AddListener([this](const dbf::DataChange& change) {
        emit dataChanged(int(change.kind), change.field);
        if (OnDataChange) OnDataChange(change);
    });
}

DataSource::~DataSource() { dataSet_.RemoveListener(listener_); }

int BoundField(const dbf::DbfDataSet& dataSet, const QString& fieldName) {
    if (!dataSet.Active()) return -1;
    return dataSet.FieldIndex(ToCp1251(fieldName));
}

}  // namespace rvm::gui
