#include "core/validation/value_checks.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace rvm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte value as the code page numbers it (0..255), whatever the signedness
// of char.
int Code(char c) { return static_cast<unsigned char>(c); }

// The number parser of the amount check: leading and trailing blanks, a sign,
// digits with at most one '.', an optional exponent. Anything else is a
// conversion error.
std::optional<double> ParseAmountNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    int digits = 0;
    while (i < end && IsDigit(text[i])) ++i, ++digits;
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == end || !IsDigit(text[i])) return std::nullopt;
        while (i < end && IsDigit(text[i])) ++i;
    }
    if (i != end) return std::nullopt;

    // from_chars takes no '+' and never looks at the locale, so the decimal
    // point stays '.' whatever the desktop's settings are.
    std::string number(text.substr(start, end - start));
    if (number[0] == '+') number.erase(0, 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
    return negative ? -value : value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool HasNonDigit(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c)) return true;
    return false;
}

bool IsOutOfRange(std::string_view text, std::int32_t min, std::int32_t max) {
    auto value = ParseInteger(text);
    return !value || *value < min || *value > max;
}

bool IsValidEgn(std::string_view text) {
    static const std::uint8_t kEgnWeights[9] = {2, 4, 8, 5, 10, 9, 7, 3, 6};
    // Only digits can make a personal number: a file may carry anything, and
    // the bare formula would take e.g. ':' as the check digit "10".
    if (text.size() != 10 || HasNonDigit(text)) return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (text[i] - '0') * kEgnWeights[i];
    const int r = sum % 11;
    const char check = text[9];
    return r == 10 ? check == '0' : check == '0' + r;
}

bool IsValidBulstat(std::string_view text) {
    if (text.size() != 9 && text.size() != 13) return false;
    if (HasNonDigit(text)) return false;

    // Sums in 16 bits, as the code has always been checked; with digits they
    // cannot overflow.
    auto d = [&](std::size_t position) { return static_cast<std::uint16_t>(text[position - 1] - '0'); };
    auto remainder = [&](std::size_t first, const std::uint16_t* weights, std::size_t count) {
        std::uint16_t s = 0;
        for (std::size_t k = 0; k < count; ++k)
            s = static_cast<std::uint16_t>(s + d(first + k) * weights[k]);
        return static_cast<std::uint16_t>(s % 11);
    };
    // A remainder of 10 is computed again with the second weights; a second
    // 10 stands for 0.
    auto checkDigit = [&](std::size_t first, const std::uint16_t* w1, const std::uint16_t* w2,
                          std::size_t count) {
        std::uint16_t r = remainder(first, w1, count);
        if (r == 10) r = remainder(first, w2, count);
        return r == 10 ? std::uint16_t{0} : r;
    };

    static const std::uint16_t kFirst9[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const std::uint16_t kSecond9[8] = {3, 4, 5, 6, 7, 8, 9, 10};
    if (d(9) != checkDigit(1, kFirst9, kSecond9, 8)) return false;
    if (text.size() == 9) return true;

    static const std::uint16_t kFirst13[4] = {2, 7, 3, 5};
    static const std::uint16_t kSecond13[4] = {4, 9, 5, 7};
    return d(13) == checkDigit(9, kFirst13, kSecond13, 4);
}

bool IsValidNameText(std::string_view text) {
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '.') continue;
        if (Code(c) >= 0xC0) continue;
        return false;
    }
    return true;
}

std::optional<DateParts> SplitDate(std::string_view text) {
    const std::size_t first = text.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find('.');
    if (second == std::string_view::npos) return std::nullopt;
    auto day = ParseInteger(text.substr(0, first));
    auto month = ParseInteger(rest.substr(0, second));
    auto year = ParseInteger(rest.substr(second + 1));
    if (!day || !month || !year) return std::nullopt;
    return DateParts{*day, *month, *year};
}

bool IsValidDate(std::string_view text) {
    if (text.size() < 8) return false;
    auto parts = SplitDate(text);
    if (!parts) return false;
    // Parts are checked on their full value: a day of 65537 is not day 1.
    const auto [day, month, year] = *parts;
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidAmount(std::string_view text) {
    if (text.empty()) return false;
    auto value = ParseAmountNumber(text);
    if (!value || !(*value > 0)) return false;
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos && text.size() - dot - 1 > 2) return false;
    return true;
}

}  // namespace rvm
