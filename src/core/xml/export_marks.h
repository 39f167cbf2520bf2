#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/cp1251.h"

namespace rvm {

// Column values written into a row when it goes into an export file, in the
// order they are written (with PutFieldRaw, the row in editing state).
using ExportMarks = std::vector<std::pair<std::string, Cp1251>>;

// The time stamp of one export: the date in the program-wide short date
// format cut to 10 characters, a blank, and the time as a Bulgarian system
// writes its long time ("9:07:03"). Taken once per file.
Cp1251 ExportTimeStamp(const std::tm& now);
Cp1251 ExportTimeStamp();

// A row's place within its file, from 1: "00001", "00002", ... (longer
// numbers are written whole).
Cp1251 ErrLineText(int position);

// A row is pending until an export marks it.
inline bool IsPending(std::string_view exportedRaw) { return exportedRaw != "1"; }

}  // namespace rvm
