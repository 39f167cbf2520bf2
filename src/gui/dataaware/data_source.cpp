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

bool StartEditing(QWidget* owner, DataSource* source, const QString& fieldName, bool readOnly) {
    if (!source || readOnly) return false;
    dbf::DbfDataSet& ds = source->DataSet();
    if (!ds.Active() || BoundField(ds, fieldName) < 0) return false;
    auto editing = [&] {
        return ds.State() == dbf::DataSetState::Edit || ds.State() == dbf::DataSetState::Insert;
    };
    if (editing()) return true;
    return Guarded(owner, [&] { ds.Edit(); }) && editing();
}

}  // namespace rvm::gui
