/*
 * Checks each single-value predicate of the validator against tables of input text and expected
 * result. Texts with Cyrillic letters go through Cyr so the predicates see CP1251 bytes as in a
 * record. ParseInteger is checked for what it accepts around the number and at the int32 limits;
 * IsOutOfRange shows that a text ParseInteger refuses counts as out of range.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/cp1251.h"
#include "core/validation/value_checks.h"

namespace rvm {
namespace {

// Pairs an input with the expected result for the table-driven tests, which print the text on
// failure.
struct TextCase {
    std::string text;
    bool expected;
};

// Source literals are UTF-8, while the name checks read CP1251 bytes.
std::string Cyr(const char* utf8) { return Utf8ToCp1251(utf8); }

TEST(ValueChecks, ParseIntegerTakesBlanksAndSignButNothingAfter) {
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("  7"), 7);
    EXPECT_EQ(ParseInteger("-12"), -12);
    EXPECT_EQ(ParseInteger("+3"), 3);
    EXPECT_EQ(ParseInteger("002"), 2);
    EXPECT_EQ(ParseInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseInteger("2147483647"), INT32_MAX);
    // Trailing blanks, decimals, a lone sign and anything just past INT32_MAX are refused rather
    // than truncated or wrapped.
    for (const char* bad : {"", " ", "-", "1a", "1 ", "1.0", "2147483648", "99999999999999999999"})
        EXPECT_FALSE(ParseInteger(bad).has_value()) << '"' << bad << '"';
}

TEST(ValueChecks, HasNonDigit) {
    EXPECT_FALSE(HasNonDigit(""));
    EXPECT_FALSE(HasNonDigit("0123456789"));
    EXPECT_TRUE(HasNonDigit("12 3"));
    EXPECT_TRUE(HasNonDigit("-1"));
    EXPECT_TRUE(HasNonDigit(Cyr("1О")));  // Cyrillic О looks like a zero
}

TEST(ValueChecks, IsOutOfRange) {
    EXPECT_TRUE(IsOutOfRange("", 0, 2));
    EXPECT_TRUE(IsOutOfRange("1a", 0, 2));
    EXPECT_FALSE(IsOutOfRange("02", 0, 2));
    // The leading blank is skipped as in ParseInteger, so " 0" lies in range.
    EXPECT_FALSE(IsOutOfRange(" 0", 0, 2));
    EXPECT_TRUE(IsOutOfRange("3", 0, 2));
    EXPECT_TRUE(IsOutOfRange("-1", 0, 2));
    EXPECT_TRUE(IsOutOfRange("99999999999", 0, INT32_MAX));
}

TEST(ValueChecks, IsValidEgn) {
    const TextCase cases[] = {
        {"7501020018", true},
        {"7501020017", false},   // wrong check digit
        {"750102001", false},    // 9 characters
        {"75010200180", false},  // 11 characters
        // Weighted sum with remainder 10: only '0' is the check digit.
        {"7500000070", true},
        {"7500000071", false},
        {"750000007:", false},  // ':' is '0' + 10, but not a digit
        {"75010200 8", false},
        {"", false},
    };
    // Only exactly 10 digits can pass, and the last must match the weighted sum.
    for (const auto& c : cases) EXPECT_EQ(IsValidEgn(c.text), c.expected) << c.text;
}

TEST(ValueChecks, IsValidBulstat) {
    const TextCase cases[] = {
        {"121759222", true},
        {"121759223", false},
        {"100000086", true},   // first remainder 10, second pass gives 6
        {"100000085", false},
        {"100000550", true},   // both passes give 10: the check digit is 0
        {"100000551", false},
        {"1217592220004", true},
        {"1217592220005", false},  // 13th digit wrong, first nine valid
        {"1217592221543", false},
        {"1217592220154", true},   // 13-digit second pass
        {"1217592229994", false},
        {"1217592222", false},     // 10 digits
        {"12175922", false},
        {"12175922A", false},
        {"121759222000A", false},
        {"", false},
    };
    // Only 9- and 13-digit texts pass in these cases. 8 or 10 digits and any letter fail.
    for (const auto& c : cases) EXPECT_EQ(IsValidBulstat(c.text), c.expected) << c.text;
}

// An empty name passes here, so a blank field is left to the required-field rules.
TEST(ValueChecks, IsValidNameText) {
    const TextCase cases[] = {
        {"", true},
        {Cyr("Иван"), true},
        {Cyr("Петрова-Иванова"), true},
        {Cyr("Д. Ал Дин"), true},
        {Cyr("яЯаА"), true},
        {"Ivan", false},
        {Cyr("Иван2"), false},
        {Cyr("Ёлка"), false},  // Ё and ё lie outside the letter range
        {Cyr("ёлка"), false},
        {Cyr("Иван,"), false},
    };
    // Printed back as UTF-8 so the failure message is readable.
    for (const auto& c : cases) EXPECT_EQ(IsValidNameText(c.text), c.expected) << Cp1251ToUtf8(c.text);
}

TEST(ValueChecks, IsValidDate) {
    // Day and month may have one or two digits, but the whole text must be at least 8 characters.
    // Years 1 to 9999 pass, and 29 February follows the Gregorian rule: 2000 and 2024 pass, 1900
    // and 2023 fail.
    const TextCase cases[] = {
        {"1.1.2025", true},
        {"1.2.2025", true},
        {"01.02.25", true},  // year 25
        {"31.12.9999", true},
        {"29.02.2024", true},
        {"29.02.2000", true},
        {"29.02.1900", false},
        {"29.02.2023", false},
        {"31.04.2025", false},
        {"00.01.2025", false},
        {"01.13.2025", false},
        {"01.00.2025", false},
        {"01.01.0000", false},
        {"01.01.10000", false},
        {"1.1.25", false},      // shorter than 8
        {"01012025", false},    // no points
        {"01.012025", false},
        {"0a.01.2025", false},
        {"-1.01.2025", false},
        {"65537.1.2025", false},  // not read as day 1
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidDate(c.text), c.expected) << c.text;
}

TEST(ValueChecks, IsValidAmount) {
    // The amount must be above zero with at most two decimals after a point, and the point may
    // start the text.
    const TextCase cases[] = {
        {"1500", true},
        {"1500.5", true},
        {"1500.50", true},
        {"12.3", true},
        {".5", true},
        {"999999999999999.99", true},
        {"0", false},
        {"0.00", false},
        {"1500.505", false},
        {"12.345", false},
        {"abc", false},
        {"-5", false},
        {"12,5", false},
        {"1.2.3", false},
        {".", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidAmount(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace rvm
