/*
 * Checks the conversions between table values in the single-byte code page and the forms written
 * to or read from the notification file. Strict converters return no value on bad input, while the
 * reverse converters return an empty string. It also checks the export time stamp and the error
 * line numbers. The time stamp follows the process-wide short date format, so the test saves that
 * format and sets it back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/text/cp1251.h"
#include "core/text/short_date.h"
#include "core/xml/export_marks.h"
#include "core/xml/notification_document.h"

namespace rvm {
namespace {

// Converts UTF-8 literals into the code page the converters work in, so Cyrillic cases are
// compared in the table's encoding.
std::string U(const std::string& utf8) { return Utf8ToCp1251(utf8); }

TEST(ValueForms, TableToFile) {
    EXPECT_EQ(TrimmedText("  01 "), "01");
    EXPECT_EQ(NameText(U(" иван ")), U("ИВАН"));
    EXPECT_EQ(NameText(U("Ётов-mac")), U("ЁТОВ-MAC"));

    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // Leading zeros and a plus sign are dropped, and a minus sign is kept ("-03" gives "-3").
    // Empty text, a lone sign, non-digits and a number too long to hold give no value.
    for (const Case& c : {Case{"0", "0"}, {"08", "8"}, {" 12 ", "12"}, {"-03", "-3"},
                          {"+4", "4"}, {"", std::nullopt}, {"1a", std::nullopt},
                          {"-", std::nullopt}, {"99999999999999999999", std::nullopt}})
        EXPECT_EQ(IntegerText(c.in), c.out) << c.in;

    // Trailing fraction zeros are dropped, and very small values take exponent form ("0.00001"
    // gives "1E-5"). A comma separator, a second point, "inf" and "nan" give no value.
    for (const Case& c : {Case{"1500.00", "1500"}, {"1234.50", "1234.5"}, {" 0.10 ", "0.1"},
                          {"1500", "1500"}, {"-0", "0"}, {"999999999999999", "999999999999999"},
                          {"1E20", "1E20"}, {"0.00001", "1E-5"}, {"1,5", std::nullopt},
                          {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
                          {"", std::nullopt}, {"1.2.3", std::nullopt}})
        EXPECT_EQ(AmountText(c.in), c.out) << c.in;

    EXPECT_EQ(FileDate("05.01.2019"), "2019-01-05");
    EXPECT_EQ(FileDate(" 31.12.2024"), "2024-12-31");
    // A damaged date is rewritten by position all the same; the check reports it.
    EXPECT_EQ(FileDate("5.1.2019"), "19-.2-5.");

    // The first part is kept as it is, and the second and third are padded to two digits:
    // "02","3","" gives "02"+"03"+"00", and "","","7" gives ""+"00"+"07".
    EXPECT_EQ(PeriodText("02", "03", "00"), "020300");
    EXPECT_EQ(PeriodText("02", "3", ""), "020300");
    EXPECT_EQ(PeriodText("", "", "7"), "0007");
    EXPECT_EQ(PeriodText("1", "11", "30"), "11130");
}

TEST(ValueForms, FileToRecordValues) {
    // Reorders yyyy-mm-dd by position into dd.mm.yyyy. A bare year keeps its dots, but an
    // all-empty result is dropped.
    EXPECT_EQ(TableDate("2019-01-05"), "05.01.2019");
    EXPECT_EQ(TableDate(""), "");  // ".." becomes empty
    EXPECT_EQ(TableDate("2019"), "..2019");

    // Failure gives an empty string, not a missing value; "1.0" is refused as an integer.
    for (const auto& [in, out] : {std::pair{"0", "0"}, {"007", "7"}, {" 12\n", "12"},
                                  {"+1", "1"}, {"x", ""}, {"", ""}, {"1.0", ""}})
        EXPECT_EQ(IntegerValue(in), out) << in;

    for (const auto& [in, out] : {std::pair{"1500", "1500"}, {"1500.00", "1500"},
                                  {"1234.50", "1234.5"}, {"0.1", "0.1"}, {".5", "0.5"},
                                  {"100000000", "100000000"}, {"-2.5", "-2.5"}, {"12a", ""},
                                  {"", ""}, {"NaN", ""}, {"999999999999999", "999999999999999"},
                                  {"1234567890123456", "1.23456789012346E15"},
                                  {"0.00001", "1E-5"}})
        EXPECT_EQ(AmountValue(in), out) << in;
}

TEST(ExportMarks, TimeStampAndPosition) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 0;
    t.tm_year = 125;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    const std::string saved = ShortDateFormat();
    SetShortDateFormat("d.m.yyyy");  // before the calendar was used
    EXPECT_EQ(ExportTimeStamp(t), "5.1.2025 9:07:03");
    SetShortDateFormat("dd.mm.yyyy");
    EXPECT_EQ(ExportTimeStamp(t), "05.01.2025 9:07:03");
    t.tm_hour = 23;
    t.tm_mday = 28;
    t.tm_mon = 11;
    // With no argument the current time is used, and the result must fit a 20-character column.
    EXPECT_LE(ExportTimeStamp().size(), 20u);  // fits the column
    SetShortDateFormat("dd.mm.yyyy 'г.'");      // a longer system format is cut
    EXPECT_EQ(ExportTimeStamp(t), "28.12.2025 23:07:03");
    SetShortDateFormat(saved);
    // Pads to five digits; longer numbers are kept whole.
    EXPECT_EQ(ErrLineText(1), "00001");
    EXPECT_EQ(ErrLineText(12345), "12345");
    EXPECT_EQ(ErrLineText(123456), "123456");
    // An empty mark and "0" both count as not yet sent.
    EXPECT_TRUE(IsPending(""));
    EXPECT_TRUE(IsPending("0"));
    EXPECT_FALSE(IsPending("1"));
}

}  // namespace
}  // namespace rvm
