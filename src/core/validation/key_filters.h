#pragma once

#include <string>
#include <string_view>

#include "core/text/cp1251.h"

// Keyboard aids of the digit, amount and date boxes. Each takes the box's text
// up to the caret and the typed key and says what the box should do; the
// windows only carry the answer out, so the rules stay testable without a
// window.

namespace rvm {

inline constexpr char kBackspaceKey = '\b';

// What a key filter decided about one key press.
struct KeyFilterResult {
    // The box must not handle the key itself.
    bool consumed = true;
    // When not consumed: the key the box handles in place of the typed one.
    char key = 0;
    // The box's text is replaced by `text` and the caret goes to its end.
    bool rewrite = false;
    Cp1251 text;
};

// A day of the calendar, for the parts the date aid fills in from today.
struct CalendarDay {
    int year;
    int month;
    int day;
};

// Digits only, at most maxLength characters (0: no limit).
KeyFilterResult DigitKeyFilter(std::string_view textToCaret, char key, int maxLength);

// "nnnnn.nn": at most 15 digits before the point and two after it; a comma is
// typed as the point.
KeyFilterResult AmountKeyFilter(std::string_view textToCaret, char key);

// "dd.mm.yyyy" typed with the separators put in by the aid, impossible days
// refused early, and a blank completing the part being typed from today.
KeyFilterResult DateKeyFilter(std::string_view textToCaret, char key, int maxLength,
                              const CalendarDay& today, char dateSeparator = '.');

// Completes one typed part of a date from today: index 1 day, 2 month, 3 year.
// A trailing separator is dropped, an empty part becomes today's, day and
// month get two digits, a short year gets today's leading year digits.
Cp1251 CompleteDatePart(std::string_view part, int index, const CalendarDay& today,
                        char dateSeparator = '.');

}  // namespace rvm
