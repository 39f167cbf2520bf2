#include "gui/dataaware/field_link.h"

#include <QScopedValueRollback>

#include "gui/common/prompter.h"
#include "gui/dataaware/code_page.h"

namespace rvm::gui {

FieldLink::FieldLink(QWidget* control) : control_(control) {}

void FieldLink::Bind(DataSource* source, const QString& fieldName) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    fieldName_ = fieldName;
    if (source_) connect(source_, &DataSource::dataChanged, this, &FieldLink::Changed);
    Resolve();
}

void FieldLink::Resolve() {
    field_ = -1;
    if (!source_) return;
    const dbf::DbfDataSet& ds = source_->DataSet();
    if (ds.Active()) field_ = ds.FieldIndex(ToCp1251(fieldName_));
}

void FieldLink::Changed(const dbf::DataChange& change) {
    using Kind = dbf::DataChange::Kind;
    // The fields exist only while the data set is open.
    if (change.kind == Kind::StateChanged || change.kind == Kind::DataSetChanged) Resolve();
    // A control storing its typing already shows it: reloading would drop
    // the blanks the column trims and move the caret.
    if (storing_) return;
    if (change.kind == Kind::FieldChanged && change.field != field_) return;
    emit changed();
}

bool FieldLink::Linked() const {
    // Notifications held across a close leave the index behind.
    return field_ >= 0 && source_ && source_->DataSet().Active();
}

int FieldLink::Field() const {
    return Linked() ? field_ : -1;
}

QString FieldLink::Text() const {
    if (!Linked()) return {};
    return FromCp1251(source_->DataSet().FieldText(field_));
}

int FieldLink::Width() const {
    if (!Linked()) return 0;
    return int(source_->DataSet().Fields()[std::size_t(field_)].width);
}

bool FieldLink::StartEditing() {
    if (readOnly_ || !Linked()) return false;
    dbf::DbfDataSet& ds = source_->DataSet();
    if (ds.Editing()) return true;
    return Guarded(control_, [&] { ds.Edit(); }) && ds.Editing();
}

bool FieldLink::Store(const QString& text) {
    if (!Linked()) return false;
    dbf::DbfDataSet& ds = source_->DataSet();
    if (!ds.Editing()) return false;
    if (!FitsCodePageOrTell(control_, text)) {
        emit changed();  // the control shows the column's value again
        return false;
    }
    const QScopedValueRollback<bool> storing(storing_, true);
    return Guarded(control_, [&] { ds.SetFieldText(field_, ToCp1251(text)); });
}

}  // namespace rvm::gui
