/*
 * Converts between a column's text value and its fixed-width bytes in a record. RawField and
 * FieldString read a column; PutRawField writes the given bytes, and PutStringField first turns
 * date, numeric and logical text into the stored form and then hands it to PutRawField. Every
 * function finds the column through FieldDef's offset and width, so the record must be at least
 * offset + width bytes long.
 */
#include "core/dbf/field_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/text/trim.h"

namespace rvm::dbf {
namespace {

bool IsNumeric(const FieldDef& f) { return f.type == 'N' || f.type == 'F'; }

}  // namespace

std::string_view RawField(const char* record, const FieldDef& field) {
    return std::string_view(record + field.offset, field.width);
}

std::string FieldString(const char* record, const FieldDef& field) {
    std::string_view v = RawField(record, field);
    v = TrimRight(v, Blanks::Control);
    // Numbers are stored right-aligned, so "   12" in a width-5 column reads back as "12".
    if (IsNumeric(field))
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    return std::string(v);
}

void PutRawField(char* record, const FieldDef& field, std::string_view text) {
    char* dst = record + field.offset;
    // Blank-filling first pads the unused part. Text longer than the column keeps its first width
    // bytes in either alignment. With width 5, right-aligned, "12" gives "   12".
    std::memset(dst, ' ', field.width);
    std::size_t n = std::min<std::size_t>(text.size(), field.width);
    if (field.LeftAligned())
        std::memcpy(dst, text.data(), n);
    else
        std::memcpy(dst + field.width - n, text.data(), n);
}

void PutStringField(char* record, const FieldDef& field, std::string_view text) {
    switch (field.type) {
        case 'D': {
            std::string_view t = Trim(text);
            if (t.empty()) return PutRawField(record, field, "");
            int d = 0, m = 0, y = 0;
            char s1 = 0, s2 = 0;
            // sscanf needs a terminated string, which the trimmed view is not.
            std::string copy(t);
            // Any single characters are accepted as separators, and only the day and month ranges
            // and a positive year are checked; "5.3.2024" is stored as "20240305".
            if (std::sscanf(copy.c_str(), "%2d%c%2d%c%4d", &d, &s1, &m, &s2, &y) != 5 || d < 1 ||
                d > 31 || m < 1 || m > 12 || y < 1)
                throw Error(Format("Invalid %s value for field %s", "Date", field.name));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
            return PutRawField(record, field, buf);
        }
        case 'N':
        case 'F': {
            std::string_view t = Trim(text);
            if (t.empty()) return PutRawField(record, field, "");
            std::string copy(t);
            char* end = nullptr;
            double v = std::strtod(copy.c_str(), &end);
            // The whole trimmed text must be a number: strtod stops before the end of "12x", so it
            // is refused.
            if (end == copy.c_str() || *end != '\0')
                throw Error(Format("Invalid %s value for field %s", "Number", field.name));
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", int(field.decimals), v);
            return PutRawField(record, field, buf);
        }
        case 'L': {
            std::string_view t = Trim(text);
            if (t.empty()) return PutRawField(record, field, "");
            char c = t.front();
            // Only the first character decides; any other character, such as "N" or "1", stores F.
            bool yes = c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'J' || c == 'j';
            return PutRawField(record, field, yes ? "T" : "F");
        }
        default:
            return PutRawField(record, field, text);
    }
}

}  // namespace rvm::dbf
