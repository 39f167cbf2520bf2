#include <gtest/gtest.h>

#include <string>

#include "core/validation/key_filters.h"

namespace rvm {
namespace {

const CalendarDay kToday{2025, 3, 7};

// What the box ends up showing after a key: the rewritten text, the text
// with the passed-on key appended (the caret is at the end in these cases),
// or the text unchanged when the key is swallowed.
std::string Apply(const std::string& text, const KeyFilterResult& r) {
    if (r.rewrite) return r.text;
    if (!r.consumed) return text + r.key;
    return text;
}

std::string TypeDate(const std::string& keys, std::string text = "") {
    for (char k : keys) text = Apply(text, DateKeyFilter(text, k, 10, kToday));
    return text;
}

struct KeyCase {
    std::string text;
    char key;
    std::string expected;
};

TEST(DigitKeyFilter, Keys) {
    const KeyCase cases[] = {
        {"12", '3', "123"},
        {"12", 'a', "12"},
        {"12", '-', "12"},
        {"12", '\b', "1"},
        {"", '\b', ""},
        {"12345", '6', "12345"},  // at the maximum length
    };
    for (const auto& c : cases) {
        const auto r = DigitKeyFilter(c.text, c.key, 5);
        EXPECT_TRUE(r.consumed);
        EXPECT_EQ(Apply(c.text, r), c.expected) << c.text << " + " << c.key;
    }
    // No maximum set: the box takes any number of digits.
    EXPECT_EQ(Apply("", DigitKeyFilter("", '7', 0)), "7");
}

TEST(AmountKeyFilter, Keys) {
    const KeyCase cases[] = {
        {"12", '5', "125"},
        {"12", ',', "12."},
        {"12.5", ',', "12.5"},
        {"12", '.', "12."},
        {"12.", '.', "12."},
        {"12.3", '4', "12.34"},
        {"12.34", '5', "12.34"},  // a third decimal
        {"123456789012345", '6', "123456789012345"},  // a 16th integer digit
        {"12345678901234", '5', "123456789012345"},
        {"12", 'x', "12"},
        {"12.3", '\b', "12."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.text, AmountKeyFilter(c.text, c.key)), c.expected) << c.text << " + " << c.key;

    // The comma is not typed by the aid itself: it becomes a point that the
    // box inserts like any typed character; decimals are left to the box too.
    const auto comma = AmountKeyFilter("12", ',');
    EXPECT_FALSE(comma.consumed);
    EXPECT_EQ(comma.key, '.');
    EXPECT_FALSE(comma.rewrite);
    EXPECT_FALSE(AmountKeyFilter("12.3", '4').consumed);
}

TEST(DateKeyFilter, TypedSequences) {
    struct Case {
        std::string keys;
        std::string expected;
    };
    const Case cases[] = {
        {"35", "3"},  // no day 35
        {"7", "07."},
        {"1205", "12.05."},
        {"12052025", "12.05.2025"},
        {"120520251", "12.05.2025"},  // full
        {"312", "31."},               // a month starting with 2 would be February
        {"3102", "31.0"},             // no 31 February, April, June, September
        {"3104", "31.0"},
        {"3106", "31.0"},
        {"3109", "31.0"},
        {"3103", "31.03."},
        {"3111", "31.1"},  // no 31 November
        {"3112", "31.12."},
        {"302", "30."},
        {"3002", "30.0"},
        {"2902", "29.02."},
        {"1113", "11.1"},  // no month 13..19
        {"1110", "11.10."},
        {"15", "15."},
        {"153", "15.03."},  // a month digit 2..9 is a whole month
        {"1a", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeDate(c.keys), c.expected) << c.keys;
}

TEST(DateKeyFilter, SeparatorsAndEditing) {
    // After a deleted separator the next digit brings it back.
    EXPECT_EQ(TypeDate("3", "12"), "12.3");
    EXPECT_EQ(TypeDate("2", "12.05"), "12.05.2");
    // A typed separator pads a one-digit month, and is not doubled.
    EXPECT_EQ(TypeDate(".", "12.5"), "12.05.");
    EXPECT_EQ(TypeDate(".", "12."), "12.");
    EXPECT_EQ(TypeDate(".", "1"), "1");
    EXPECT_EQ(TypeDate("\b", "12.05."), "12.05");
    // The system separator is taken from the caller.
    auto r = DateKeyFilter("1", '2', 10, kToday, '/');
    EXPECT_EQ(r.text, "12/");
}

TEST(DateKeyFilter, BlankCompletesFromToday) {
    const KeyCase cases[] = {
        {"", ' ', "07."},
        {"5", ' ', "05."},
        {"12", ' ', "12."},
        {"12.", ' ', "12.03."},
        {"12.5", ' ', "12.05.2025"},
        {"12.11", ' ', "12.11.2025"},
        {"12.05.", ' ', "12.05.2025"},
        {"12.05.2", ' ', "12.05.2022"},
        {"12.05.24", ' ', "12.05.2024"},
        {"12.05.199", ' ', "12.05.2199"},
        {"12.05.1999", ' ', "12.05.1999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apply(c.text, DateKeyFilter(c.text, c.key, 10, kToday)), c.expected) << c.text;
}

TEST(DateKeyFilter, OtherKeysAreSwallowed) {
    for (char k : {'a', '-', ',', '/'}) {
        const auto r = DateKeyFilter("12.", k, 10, kToday);
        EXPECT_TRUE(r.consumed);
        EXPECT_FALSE(r.rewrite);
    }
}

TEST(CompleteDatePart, Parts) {
    EXPECT_EQ(CompleteDatePart("", 1, kToday), "07");
    EXPECT_EQ(CompleteDatePart("", 2, kToday), "03");
    EXPECT_EQ(CompleteDatePart("", 3, kToday), "2025");
    EXPECT_EQ(CompleteDatePart("5.", 1, kToday), "05");
    EXPECT_EQ(CompleteDatePart("11", 2, kToday), "11");
    EXPECT_EQ(CompleteDatePart("25", 3, kToday), "2025");
    EXPECT_EQ(CompleteDatePart("5", 3, kToday), "2025");
    EXPECT_EQ(CompleteDatePart("1999", 3, kToday), "1999");
    EXPECT_EQ(CompleteDatePart("5/", 1, kToday, '/'), "05");
}

}  // namespace
}  // namespace rvm
