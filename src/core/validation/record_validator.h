#pragma once

#include <string>
#include <vector>

#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "core/validation/code_lookups.h"

namespace rvm {

// One notification as the validator takes it: index = printed field number,
// index 0 unused. An Art. 62 list has Art62ValueCount entries (the two fields
// without a number of their own come after field 33), an Art. 123 list
// Art123ValueCount entries. Missing entries read as empty, extra ones are not
// looked at.
using RecordValues = std::vector<Cp1251>;

// The places of the Art. 62 fields 23A and 16A in RecordValues.
inline constexpr int Art62Field23A = 34;  // working hours
inline constexpr int Art62Field16A = 35;  // the day an agreement takes effect

// Where the record is checked. In a file made elsewhere the settlement of
// field 22 is judged by its code and by the 17/18 bases rather than by the
// required-field mask alone.
struct ValidationContext {
    bool checkingFile = false;
};

// Checks one notification and puts the error codes it breaks into `codes`, in
// rule order, comma-separated without blanks ("36,5,12"); empty when the
// record is valid. Returns true exactly when `codes` is empty.
//
// Never throws for any content of `values`; only a failing classifier
// database (rvm::Error from `lookups`) gets through, because that is not a
// fault of the record.
bool ValidateRecord(NotificationKind kind, const RecordValues& values, CodeLookups& lookups,
                    const ValidationContext& context, std::string& codes);

}  // namespace rvm
