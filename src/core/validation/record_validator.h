#pragma once

#include <string>
#include <vector>

#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"

namespace rvm {

// One notification as the validator takes it: index = printed field number,
// index 0 unused. An Art. 62 list has Art62ValueCount entries (index 34 holds
// field 23A, index 35 field 16A); any other length is an Art. 123 list of
// Art123ValueCount entries. Missing entries read as empty.
using RecordValues = std::vector<Cp1251>;

// Checks one notification and puts the error codes it breaks into `codes`, in
// rule order, comma-separated without blanks ("36,5,12"); empty when the
// record is valid. Returns true exactly when `codes` is empty.
//
// Never throws for any content of `values`; only a failing classifier
// database (rvm::Error from `lookups`) gets through, because that is not a
// fault of the record. Reads FileCheckMode.
bool ValidateRecord(const RecordValues& values, CodeLookups& lookups, std::string& codes);

}  // namespace rvm
