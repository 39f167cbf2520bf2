#pragma once

#include <string>
#include <string_view>

#include "core/art123/header.h"
#include "core/text/cp1251.h"
#include "core/xml/export_marks.h"
#include "core/xml/notification_document.h"

namespace rvm {

// The Art. 123 notification file: root `rvm123employer` with `formereik`,
// `eik` and `contract`, one `rowenum` per notification.
const NotificationFormat& Art123Format();

// "RVM123_" + new employer + "-" + file number + ".xml"; the employer
// identifier is trimmed, and one that is not digits is refused with an error
// (it would name a file elsewhere).
std::string Art123FileName(std::string_view employerId, std::string_view fileNumber);

// An Art. 123 file being written. Both identifiers come from the first row
// written (its F4 and F5) and are trimmed.
class Art123Document : public NotificationDocument {
public:
    Art123Document(std::string_view formerEmployerId, std::string_view newEmployerId);
};

// The marks of a row going into a new file: INTID, DATETIME, EXPORTED,
// FILENAME (named after the row's F5 as it stood before marking), F1, F2, F3,
// F4, F13, F5 (the active employer) and ERRLINE.
ExportMarks Art123ExportMarks(std::string_view fileNumber, std::string_view timeStamp,
                              std::string_view rowF5, const Art123Header& header,
                              std::string_view activeEmployerId, int position);

}  // namespace rvm
