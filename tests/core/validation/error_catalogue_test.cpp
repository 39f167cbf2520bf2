/*
 * Checks the validation error catalogue, which maps each error code to its message text, a
 * one-byte kind and a control number. Entries are quoted verbatim, down to trailing spaces,
 * doubled spaces and Latin letters inside Cyrillic words. Codes 4 and 104 are empty gaps, and any
 * code outside 1..`kLastErrorCode` has an empty entry. Two formatters are also tested:
 * `RequiredFieldsText` and `FileCheckLines` turn a comma-separated code list into `\r`-terminated
 * message lines.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/text/cp1251.h"
#include "core/validation/error_catalogue.h"

namespace rvm {
namespace {

// Messages are compared byte for byte, so the trailing spaces of 14 and 39 and the doubled space
// of 81 belong to the entries.
TEST(ErrorCatalogue, QuotedEntries) {
    struct Case {
        int code;
        char kind;
        int control;
        std::string message;
    };
    const Case cases[] = {
        {1, 'C', 2, "Недопустима стойност за код корекция"},
        {5, 'E', 2, "Некоректен ЕГН,ЛНЧ(не е 10 цифри) или флаг"},
        {13, 'E', 10,
         "Невалидна основна заплата - формат nnnnn.nn цифри и по-голяма от 0/или стойността е "
         "много голяма"},
        {14, 'E', 11, "Некоректна дата в поле срок на договора "},
        {17, 'E', 6, "Некоректен код по ЕКАТТЕ"},
        {20, 'u', 0, "Некоректен флаг за източник"},
        {27, 'E', 3, "Некоректна дата на промяна на работодател"},
        {28, 'G', 0, "Некоректен ЕГН/ЛНЧ на наетото лице"},
        {35, 'e', 1, "Задължително поле [3.ЕИК по Булстат] не е попълнено"},
        {37, 'c', 1, "Задължително поле [флаг за ЕГН/ЛНЧ/] не е попълнено"},
        {39, 'E', 4, "Задължително поле [8.Презиме] не е попълнено. (за ЕГН) "},
        {66, '\xC5', 7, "[10.Дата на сключване] трябва да е по-голяма/равна от/на 01.01.1990 г."},
        {81, 'E', 8, "Задължително поле [23. Код за  работно време] не е попълнено"},
        {109, 'E', 3,
         "В поле ДД на [30.Продължителност на времето, което се признава за трудов стаж "
         "максималната] стойност е 30"},
        {115, 'E', 3,
         "При поле [23.Код работно време] = 1 допустимите стойности за [23A.Продължителност на "
         "работното време] са меду 1-8"},
        {130, 'E', 9,
         "Задължително празно поле [32. Продължителност на времето, което се признава за служебен "
         "стаж или за стаж в дипломатическа служба] е попълнено"},
    };
    for (const auto& c : cases) {
        const auto& e = ErrorCatalogue(c.code);
        EXPECT_EQ(e.message, c.message) << c.code;
        EXPECT_EQ(e.kind, c.kind) << c.code;
        EXPECT_EQ(e.control, c.control) << c.code;
    }
}

TEST(ErrorCatalogue, LatinLettersAndCyrillicKinds) {
    // "Kод" with a Latin K, "корekция" with Latin e and k.
    EXPECT_EQ(ErrorCatalogue(47).message, "Задължително поле [19.Kод по НКПД] не е попълнено");
    // Locates the Latin K itself, so a lookalike Cyrillic letter would fail.
    EXPECT_NE(ErrorCatalogue(47).message.find("[19.K"), std::string_view::npos);
    EXPECT_EQ(ErrorCatalogue(49).message, "Задължително поле [21.Kод по КИД] не е попълнено");
    EXPECT_EQ(ErrorCatalogue(61).message,
              "Не се допуска осн.на договор с код[07] при код корekция[0] и тип док.[0,1,2]");
    EXPECT_NE(ErrorCatalogue(49).message.find("[21.K"), std::string_view::npos);
    // The literal is split into pieces so the Latin "ek" stands apart; the compiler joins adjacent
    // literals into one.
    EXPECT_NE(ErrorCatalogue(61).message.find("кор" "ek" "ция"), std::string_view::npos);
    for (int code : {61, 62, 63, 66}) {
        EXPECT_EQ(ErrorCatalogue(code).kind, kControlCyrillicE) << code;
        // `kControlCyrillicE` is the one-byte Windows-1251 encoding of Cyrillic Е.
        EXPECT_EQ(std::string(1, ErrorCatalogue(code).kind), Utf8ToCp1251("Е")) << code;
    }
}

TEST(ErrorCatalogue, EveryCodeHasAnEntryExceptTheTwoGaps) {
    const std::set<char> kinds = {'e', 'E', 'c', 'C', 'G', 'u', '\xC5'};
    for (int code = 1; code <= kLastErrorCode; ++code) {
        const auto& e = ErrorCatalogue(code);
        // The gaps have entries, but every part of them is empty or zero.
        if (code == 4 || code == 104) {
            EXPECT_TRUE(e.message.empty());
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.control, 0);
        } else {
            EXPECT_FALSE(e.message.empty()) << code;
            EXPECT_TRUE(kinds.count(e.kind)) << code;
        }
    }
    // Zero, negative and past-the-end codes all give an empty entry rather than failing.
    for (int code : {0, 131, 132, -1, 500}) EXPECT_TRUE(ErrorCatalogue(code).message.empty());
}

TEST(ErrorCatalogue, RequiredFieldsText) {
    // Each code in turn gives its message followed by two spaces and `\r`. A gap still gives the
    // two spaces and `\r`, repeated codes repeat, and an empty list gives nothing.
    EXPECT_EQ(RequiredFieldsText("36,5,12"),
              "Задължително поле [5.ЕГН/ЛНЧ/] не е попълнено  \r"
              "Некоректен ЕГН,ЛНЧ(не е 10 цифри) или флаг  \r"
              "Невалидни данни за дата на сключване на договора  \r");
    EXPECT_EQ(RequiredFieldsText("4"), "  \r");
    EXPECT_EQ(RequiredFieldsText("104,104"), "  \r  \r");
    EXPECT_EQ(RequiredFieldsText(""), "");
}

TEST(ErrorCatalogue, FileCheckLines) {
    // One line per code in the list: the record number, the personal number and the message, with
    // the same two-space `\r` ending.
    EXPECT_EQ(FileCheckLines(3, "7501020018", "77"),
              "РВМ 3 за ЕГН 7501020018: Изберете 1. Вид правоотношение  \r");
    EXPECT_EQ(FileCheckLines(1, "", "16,18"),
              "РВМ 1 за ЕГН : Некоректен код по НКПД  \r"
              "РВМ 1 за ЕГН : Некоректен код по КИД  \r");
    // The personal number is a record value and arrives as Windows-1251.
    EXPECT_EQ(FileCheckLines(2, Utf8ToCp1251("АБ"), "7"),
              "РВМ 2 за ЕГН АБ: Некоректен флаг за ЕГН/ЛНЧ  \r");
}

}  // namespace
}  // namespace rvm
