#pragma once

#include <string>
#include <string_view>

#include "core/text/cp1251.h"
#include "core/xml/export_marks.h"
#include "core/xml/notification_document.h"

namespace rvm {

// The Art. 62 notification file: root `rvmemploy` with `eik` and `contract`,
// one `rowenum` per notification.
const NotificationFormat& Art62Format();

// "RVM" + employer + "_" + file number + ".xml"; the employer identifier is
// trimmed, the file number is the five-digit counter text. An identifier
// that is not digits is refused with an error (it would name a file
// elsewhere).
std::string Art62FileName(std::string_view employerId, std::string_view fileNumber);

// An Art. 62 file being written; `employerId` goes into `eik`, trimmed.
class Art62Document : public NotificationDocument {
public:
    explicit Art62Document(std::string_view employerId);
};

// A row goes into a new file when it is pending and its F1 (as GetFieldString
// gives it) is exactly two characters long; rows brought over from old tables
// with a blank F1 never do.
bool IsArt62Exportable(std::string_view exportedRaw, std::string_view f1);

// The marks of an exported row: INTID, DATETIME, EXPORTED, FILENAME, F4 and
// ERRLINE. `rememberedEmployerId` is the identifier the window took on
// activation; `position` counts the rows of the file from 1.
ExportMarks Art62ExportMarks(std::string_view fileNumber, std::string_view timeStamp,
                             std::string_view employerId, std::string_view rememberedEmployerId,
                             int position);

}  // namespace rvm
