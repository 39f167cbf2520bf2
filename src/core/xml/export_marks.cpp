/*
 * Builds two texts written into rows at export: the time stamp of one export, and a row's place in
 * its file padded to five digits.
 */
#include "core/xml/export_marks.h"

#include <cstdio>

#include "core/dbf/system.h"
#include "core/text/short_date.h"

namespace rvm {

Cp1251 ExportTimeStamp(const std::tm& now) {
    std::string date = FormatShortDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    if (date.size() > 10) date.resize(10);
    char time[32];
    std::snprintf(time, sizeof time, "%d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return date + " " + time;
}

Cp1251 ExportTimeStamp() {
    std::time_t t = std::time(nullptr);
    return ExportTimeStamp(dbf::LocalTime(t));
}

Cp1251 ErrLineText(int position) {
    char buf[32];
    // Precision 5 on %d pads with zeros, so 7 gives "00007" and 123456 stays whole.
    std::snprintf(buf, sizeof buf, "%.*d", 5, position);
    return buf;
}

}  // namespace rvm
