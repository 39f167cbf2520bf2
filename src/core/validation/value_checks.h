#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text/cp1251.h"

// Single-value checks shared by the entry windows, the parameters dialog and
// the record validator. They work on Windows-1251 bytes, never throw and have
// no side effects: a value that cannot be parsed is simply not valid.

namespace rvm {

// The integer parser every check uses: leading blanks and one sign are
// allowed, then at least one digit and nothing after the digits. Values
// outside the 32-bit range are parse errors, as with the platform parser the
// stored data was checked with.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// True when any byte is not '0'..'9'; false for empty text.
bool HasNonDigit(std::string_view text);

// True when the text is not a whole number or lies outside [min, max]; empty
// text is out of range.
bool IsOutOfRange(std::string_view text, std::int32_t min, std::int32_t max);

// Personal number (ЕГН): ten digits whose last is the check digit. The date
// inside the number is not checked.
bool IsValidEgn(std::string_view text);

// Company code (ЕИК по БУЛСТАТ): 9 or 13 digits with one or two check digits.
bool IsValidBulstat(std::string_view text);

// Person names: blanks, '-', '.' and the Cyrillic letters 0xC0..0xFF only.
bool IsValidNameText(std::string_view text);

// A real calendar date written day.month.year.
bool IsValidDate(std::string_view text);

// A positive amount with at most two decimals, '.' as the decimal point.
bool IsValidAmount(std::string_view text);

// The day, month and year of a date text when its three parts are whole
// numbers (whether or not they form a real date), so that dates can be put in
// order as yyyymmdd.
struct DateParts {
    std::int32_t day;
    std::int32_t month;
    std::int32_t year;
};
std::optional<DateParts> SplitDate(std::string_view text);

}  // namespace rvm
