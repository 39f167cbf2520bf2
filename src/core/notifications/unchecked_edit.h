#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/dbf/dbf_dataset.h"

namespace rvm {

// An entry window stores a record without its checks when the user picks a
// date or a kind, so that the pick is not lost, and goes on editing it.
// This keeps what such an edit wrote, so that its cancel can undo it: a
// record the edit brought into the table (a new one, a copy) is offered for
// deletion, a record stored before gets back the values it had when the edit
// began. While the record is stored unchecked, the window's checks before
// storing are off.
class UncheckedEdit {
public:
    enum class Written { None, NewRecord, StoredRecord };

    Written What() const { return written_; }
    // The window's checks before storing apply (off while this stores).
    bool ChecksOn() const { return checksOn_; }

    // As an edit of `data` begins: its stored values, unless this edit has
    // already written unchecked.
    void Remember(const dbf::DbfDataSet& data);
    // Puts the record into editing if it is not, lets `change` change it,
    // stores it unchecked and edits it again, marked as not yet checked.
    void Store(dbf::DbfDataSet& data, const std::function<void()>& change);
    // Stores `data`'s record as it is with the checks off: a copy's cleared
    // marks, the stored values put back.
    void StoreAsIs(dbf::DbfDataSet& data);
    // The record being edited came into the table unchecked (a copy).
    void Created() { written_ = Written::NewRecord; }
    // Puts back the remembered values and stores them unchecked.
    void Restore(dbf::DbfDataSet& data);
    // The edit is over.
    void Forget();

    // Not yet checked, and changed as far as the data set knows: an edit
    // that ends other than by the window's store or cancel (a new record, a
    // search, a move) stores the record with its checks, and stops when they
    // refuse it, instead of leaving it quietly as written.
    static void MarkUnchecked(dbf::DbfDataSet& data);

private:
    Written written_ = Written::None;
    bool checksOn_ = true;
    std::vector<std::pair<std::string, std::string>> stored_;
};

}  // namespace rvm
