/*
 * Writes dates from a pattern of d, m and y runs; any other character is copied. The program-wide
 * pattern lives in a function-local static that SetShortDateFormat replaces, and FormatShortDate
 * reads it at the moment of the call.
 */
#include "core/text/short_date.h"

#include <cstdio>

namespace rvm {
namespace {

std::string& MutableShortDateFormat() {
    // What the system of a Bulgarian desktop uses until the calendar changes it.
    static std::string format = "d.m.yyyy";
    return format;
}

std::string Number(int value, int digits) {
    char buffer[16];
    // The width is a minimum: Number(5, 2) gives "05", while a value with more digits is printed
    // in full.
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    return buffer;
}

// How many times the letter repeats from position i, case-insensitively.
std::size_t RunLength(std::string_view format, std::size_t i) {
    // OR-ing 0x20 folds ASCII capitals to lower case, so "DD" and "dd" form one run.
    const char c = char(format[i] | 0x20);
    std::size_t n = 0;
    while (i + n < format.size() && char(format[i + n] | 0x20) == c) ++n;
    return n;
}

}  // namespace

const std::string& ShortDateFormat() { return MutableShortDateFormat(); }

void SetShortDateFormat(std::string_view format) { MutableShortDateFormat() = format; }

std::string FormatShortDate(int year, int month, int day) {
    return FormatDate(ShortDateFormat(), year, month, day);
}

std::string FormatDate(std::string_view format, int year, int month, int day) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char c = char(format[i] | 0x20);
        if (c != 'd' && c != 'm' && c != 'y') {
            out += format[i++];
            continue;
        }
        const std::size_t n = RunLength(format, i);
        i += n;
        if (c == 'd') out += Number(day, n >= 2 ? 2 : 1);
        if (c == 'm') out += Number(month, n >= 2 ? 2 : 1);
        // "d.m.yyyy" with 2024, 3, 5 gives "5.3.2024", and "dd.mm.yy" gives "05.03.24". A run of
        // three or more y letters gives four digits, and longer d or m runs still give two.
        if (c == 'y') out += n >= 3 ? Number(year, 4) : Number(year % 100, 2);
    }
    return out;
}

}  // namespace rvm
