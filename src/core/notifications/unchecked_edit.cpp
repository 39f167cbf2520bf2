/*
 * Keeps the state needed to undo an unchecked store. Remember saves the record's raw values once
 * per edit, and Store writes the record through StoreAsIs with the checks off and notes whether it
 * was new. Restore puts the saved values back, and Forget clears all of this.
 */
#include "core/notifications/unchecked_edit.h"

#include "core/records/layouts.h"

namespace rvm {

void UncheckedEdit::Remember(const dbf::DbfDataSet& data) {
    if (written_ != Written::None) return;
    stored_.clear();
    for (const dbf::DataSetField& field : data.Fields())
        if (!field.calculated) stored_.emplace_back(field.name, data.GetFieldRaw(field.name));
}

void UncheckedEdit::StoreAsIs(dbf::DbfDataSet& data) {
    checksOn_ = false;
    try {
        data.Post();
    } catch (...) {
        checksOn_ = true;
        throw;
    }
    checksOn_ = true;
}

void UncheckedEdit::Store(dbf::DbfDataSet& data, const std::function<void()>& change) {
    if (!data.Editing()) data.Edit();
    // The Insert state is read before the post changes it; a second Store in the same edit keeps
    // the first answer.
    const Written written = written_ != Written::None                  ? written_
                            : data.State() == dbf::DataSetState::Insert ? Written::NewRecord
                                                                        : Written::StoredRecord;
    change();
    data.PutFieldRaw(control::ErrFlag, "");
    StoreAsIs(data);
    written_ = written;
    data.Edit();
    MarkUnchecked(data);
}

void UncheckedEdit::Restore(dbf::DbfDataSet& data) {
    for (const auto& [name, value] : stored_) data.PutFieldRaw(name, value);
    StoreAsIs(data);
}

void UncheckedEdit::Forget() {
    written_ = Written::None;
    stored_.clear();
}

void UncheckedEdit::MarkUnchecked(dbf::DbfDataSet& data) {
    data.PutFieldRaw(control::ErrFlag, "");
}

}  // namespace rvm
