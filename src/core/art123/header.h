#pragma once

#include "core/text/cp1251.h"

namespace rvm {

// The six values a batch of Art. 123 notifications shares, edited once at
// the top of the entry window: what new rows receive, what a changed header
// spreads over the pending rows, what the checks read and what the export
// writes into every row it marks. Windows-1251 texts, in the order the
// export marks them.
struct Art123Header {
    Cp1251 relationshipKind;  // F1: "01"
    Cp1251 correctionCode;    // F2: "0", "1", "2"
    Cp1251 changeBasis;       // F3: "1" ... "11"
    Cp1251 previousEmployer;  // F4
    Cp1251 changeDate;        // F13
    // F5. The export does not take it from here: a row is marked with the
    // active employer.
    Cp1251 newEmployer;
};

}  // namespace rvm
