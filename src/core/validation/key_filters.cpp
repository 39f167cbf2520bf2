/*
 * Decides, for one key press, whether a digit, amount or date box swallows the key, lets the box
 * handle it (possibly as another key), or replaces the text up to the caret with new text. Small
 * helpers build the three kinds of answer. The date rules work on fixed positions: day at 0–1, a
 * separator at 2, month at 3–4, a separator at 5, and the year from 6. Nothing is kept between
 * calls; each answer depends only on the text to the caret, the key and, for dates, today.
 */
#include "core/validation/key_filters.h"

#include <cstdio>

#include "core/validation/value_checks.h"

namespace rvm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumed with no rewrite: the key is swallowed and the text stays as it is.
KeyFilterResult Consume() { return {}; }

KeyFilterResult Rewrite(Cp1251 text) {
    KeyFilterResult r;
    r.rewrite = true;
    r.text = std::move(text);
    return r;
}

KeyFilterResult PassOn(char key) {
    KeyFilterResult r;
    r.consumed = false;
    r.key = key;
    return r;
}

// Backspace is answered as a rewrite, so even on empty text the box never handles the key itself.
KeyFilterResult Backspace(std::string_view text) {
    if (!text.empty()) text.remove_suffix(1);
    return Rewrite(Cp1251(text));
}

// A maximum length of 0 means the box has no limit.
bool IsFull(std::string_view text, int maxLength) {
    return maxLength > 0 && text.size() >= static_cast<std::size_t>(maxLength);
}

std::string TwoDigits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

std::string FourDigitYear(int year) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

}  // namespace

KeyFilterResult DigitKeyFilter(std::string_view text, char key, int maxLength) {
    if (key == kBackspaceKey) return Backspace(text);
    // Backspace is tested before the length, so it still works in a full box.
    if (!IsDigit(key)) return Consume();
    if (IsFull(text, maxLength)) return Consume();
    return Rewrite(Cp1251(text) + key);
}

KeyFilterResult AmountKeyFilter(std::string_view text, char key) {
    const std::size_t dot = text.find('.');
    const bool hasDot = dot != std::string_view::npos;
    if (key == kBackspaceKey) return Backspace(text);
    // With no point yet, a comma is handed back as '.' for the box to insert itself. Once a point
    // exists, a second comma or point is swallowed.
    if (key == ',') return hasDot ? Consume() : PassOn('.');
    if (key == '.') return hasDot ? Consume() : Rewrite(Cp1251(text) + '.');
    if (!IsDigit(key)) return Consume();
    if (!hasDot) {
        // Before the point the whole text to the caret counts, so a 16th digit is refused.
        if (text.size() >= 15) return Consume();
        return Rewrite(Cp1251(text) + key);
    }
    // Digits after the point: for "12.3" that is 4 - 2 - 1 = 1, so one more digit passes; for
    // "12.34" it is 2 and the key is swallowed.
    if (text.size() - dot - 1 >= 2) return Consume();
    return PassOn(key);
}

Cp1251 CompleteDatePart(std::string_view part, int index, const CalendarDay& today,
                        char dateSeparator) {
    if (!part.empty() && part.back() == dateSeparator) part.remove_suffix(1);
    if (index == 3) {
        const std::string year = FourDigitYear(today.year);
        if (part.empty()) return year;
        if (part.size() >= 4) return Cp1251(part);
        // A short year takes its missing leading digits from today's year: a typed "7" keeps
        // today's first three digits and ends in 7.
        return year.substr(0, 4 - part.size()) + Cp1251(part);
    }
    if (part.empty()) return TwoDigits(index == 1 ? today.day : today.month);
    // Only digits reach here from the aid; anything else is left as typed
    // rather than turned into a number it does not say.
    auto value = ParseInteger(part);
    if (!value || *value < 0) return Cp1251(part);
    // %02d pads a single digit, so "7" becomes "07".
    return TwoDigits(*value);
}

KeyFilterResult DateKeyFilter(std::string_view text, char key, int maxLength,
                              const CalendarDay& today, char sep) {
    const std::size_t n = text.size();
    if (key == kBackspaceKey) return Backspace(text);

    // A blank fills in the part the caret is in: "7" becomes "07.", and "07." gets today's month
    // and a separator. From a typed month on, the year is completed too, so "07.3" becomes
    // "07.03." followed by today's year.
    if (key == ' ') {
        Cp1251 out;
        if (n == 0) {
            out = TwoDigits(today.day) + sep;
        } else if (n <= 2) {
            out = CompleteDatePart(text, 1, today, sep) + sep;
        } else if (n == 3) {
            out = Cp1251(text) + TwoDigits(today.month) + sep;
        } else if (n <= 5) {
            out = Cp1251(text.substr(0, 3)) + CompleteDatePart(text.substr(3), 2, today, sep) +
                  sep + FourDigitYear(today.year);
        } else if (n == 6) {
            out = Cp1251(text) + FourDigitYear(today.year);
        } else {
            out = Cp1251(text.substr(0, 6)) + CompleteDatePart(text.substr(6), 3, today, sep);
        }
        return Rewrite(std::move(out));
    }

    if (IsDigit(key)) {
        // Days and months that cannot exist are refused as soon as they show.
        const bool rejected =
            (n == 1 && text == "3" && key >= '2') ||
            (n == 3 && (text == "30." || text == "31.") && key == '2') ||
            (n == 4 && (text == "30.0" || text == "31.0") && key == '2') ||
            (n == 3 && text == "31." && (key == '2' || key == '4' || key == '6' || key == '9')) ||
            (n == 4 && text == "31.0" && (key == '2' || key == '4' || key == '6' || key == '9')) ||
            (n == 4 && text == "31.1" && key == '1') ||
            (n == 4 && text[3] == '1' && key >= '3');
        // The refusals cover days of 32 or more, the 30th or 31st of February, the 31st of April,
        // June, September or November, and months of 13 or more. A first month digit '2' is padded
        // to "02" below, which is why '2' alone stands for February.
        if (rejected || IsFull(text, maxLength)) return Consume();

        Cp1251 out(text);
        // Text whose digits end at position 2 or 5, as after a backspace removed a separator, gets
        // the separator back before the digit.
        if (n == 2 || n == 5) {
            out += sep;
            out += key;
        } else if (n == 0 && key >= '4') {
            out = Cp1251("0") + key + sep;
        } else if (n == 3 && key >= '2') {
            out += '0';
            out += key;
            out += sep;
        } else {
            out += key;
        }
        // Completing the second digit of a day or month adds the separator: "1" then '5' gives
        // "15.".
        if (out.size() == 2 || out.size() == 5) out += sep;
        return Rewrite(std::move(out));
    }

    // A separator typed after a one-digit month pads it, so "15.3" becomes "15.03.". Elsewhere the
    // text stays and only the caret moves to its end. A separator right after another one, or
    // after a single character, is swallowed.
    if (key == sep && n >= 2 && text.back() != sep) {
        if (n == 4) return Rewrite(Cp1251(text.substr(0, 3)) + '0' + text[3] + sep);
        return Rewrite(Cp1251(text));
    }
    return Consume();
}

}  // namespace rvm
