#pragma once

#include <string>

#include "core/reports/report_document.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
class DbfTable;
}

namespace rvm::report {

// The two printed inquiries of the Art. 62 window: the history of the person
// shown in the window, and the notifications that have not gone into a file
// yet. Both read the current Art. 62 table of the data folder through a handle
// of their own, so the window's position is left alone, and come out as
// landscape pages that may be printed but not saved.

// What the Art. 62 window knows when an inquiry is asked for.
struct InquirySource {
    std::string dataDir;            // the data folder, as AppFolders::DataDir()
    std::string employerKindLabel;  // UTF-8, the window's "0-ЕГН", "1-Булстат", "2-ЛНЧ"
    Cp1251 employerId;              // the active employer, as ActiveEmployerId()
    Cp1251 employerName;            // as ActiveEmployerName()
};

// The person as the window's edits show it, UTF-8.
struct PersonShown {
    std::string idKindEntry;  // the entry chosen in the ЕГН/ЛНЧ list
    std::string id;           // field 5; the rows whose F5 contains it are listed
    std::string firstName;    // field 7
    std::string middleName;   // field 8
    std::string familyName;   // field 9
};

// Every row of the person, exported or not, in record order, each with its
// occupation, activity, settlement and export file. An empty `id` lists none.
// Throws rvm::Error when the table cannot be read.
Document PersonHistory(const InquirySource& source, const PersonShown& person);

// The pending rows at the end of the table, newest first, back to the first
// exported row met on the way; an exported last row does not stop the walk.
// Throws rvm::Error when the table cannot be read.
Document UnsentList(const InquirySource& source);

// The fixed-pitch line of the current row under the column header, in the
// table's Windows-1251: 14 values right-aligned in their widths, a longer
// value printed whole.
Cp1251 DataLine(const dbf::DbfTable& table);

}  // namespace rvm::report
