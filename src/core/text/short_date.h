#pragma once

#include <string>
#include <string_view>

namespace rvm {

// The program-wide short date format, in the letters of the system it comes
// from: d/dd day, m/mm month, yy/yyyy year; everything else is copied. It
// starts as the system's format and becomes "dd.mm.yyyy" for the rest of the
// run once the user has confirmed a date in the calendar; the export time
// stamps are written with whatever it is at that moment.
const std::string& ShortDateFormat();
void SetShortDateFormat(std::string_view format);

// The date written with the current short date format.
std::string FormatShortDate(int year, int month, int day);
// The date written with `format`.
std::string FormatDate(std::string_view format, int year, int month, int day);

}  // namespace rvm
