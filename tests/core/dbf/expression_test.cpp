/*
 * Checks the expression compiler against a fixed set of nine columns. Columns gives the
 * definitions with offsets, Record builds a record of raw bytes, and each expression is compiled
 * against the columns and evaluated on such records. Compile gives text, numeric or logical
 * expressions, while CompileFilter also requires a logical result. Texts are converted to
 * Windows-1251 before compiling, since records hold that encoding. Errors surface when compiling,
 * as exceptions whose messages the tests compare word for word.
 */
#include "core/dbf/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
namespace {

// The columns of the duplicate key of an Art. 62 notification, the export
// flag, and one numeric and one logical column.
std::vector<FieldDef> Columns() {
    // Types: C is character, N numeric, L logical. AssignOffsets fills in each column's byte
    // position within the record.
    std::vector<FieldDef> columns = {
        {"F1", 'C', 2, 0, 0},  {"F2", 'C', 1, 0, 0},       {"F3", 'C', 1, 0, 0},
        {"F5", 'C', 10, 0, 0}, {"F12", 'C', 3, 0, 0},      {"EXPORTED", 'C', 1, 0, 0},
        {"NUM", 'N', 5, 0, 0}, {"FLAG", 'L', 1, 0, 0},     {"NAME", 'C', 20, 0, 0},
    };
    AssignOffsets(columns);
    return columns;
}

// Test texts are written in UTF-8; tables and expressions hold Windows-1251.
std::string W(const std::string& utf8) { return Utf8ToCp1251(utf8); }

// A live record with the given column values, left-aligned and blank-padded.
std::string Record(std::initializer_list<std::pair<std::string, std::string>> values) {
    const auto columns = Columns();
    // 1 deletion byte plus the column widths 2+1+1+10+3+1+5+1+20 gives a 45-byte record of blanks.
    std::string record(1 + 2 + 1 + 1 + 10 + 3 + 1 + 5 + 1 + 20, ' ');
    for (const auto& [name, value] : values) {
        for (const FieldDef& f : columns) {
            // Values are converted first, so each Cyrillic letter takes one byte. Names that match
            // no column are ignored.
            if (f.name == name) record.replace(f.offset, W(value).size(), W(value));
        }
    }
    return record;
}

bool Eval(const std::string& text, const std::string& record, ExprOptions options = {}) {
    // Only the expression text is converted here; the record passed in is already in Windows-1251.
    return Expression::CompileFilter(W(text), Columns(), options).EvaluateBool(record);
}

std::string CompileError(const std::string& text, ExprOptions options = {}) {
    try {
        // The text is passed without conversion; every expression tested this way is ASCII.
        Expression::Compile(text, Columns(), options);
    } catch (const Error& e) {
        return e.what();
    }
    // Returned when compiling succeeds, so a failed expectation shows that no error was raised.
    return "(compiled)";
}

TEST(Expression, DuplicateKeyJoinsColumnsAtFullWidth) {
    const Expression key = Expression::Compile("f1+f2+f3+f5+f12", Columns());
    EXPECT_EQ(key.Type(), ExprType::Text);
    // 2+1+1+10+3 = 17: each column keeps its full width, blanks included.
    EXPECT_EQ(key.TextLength(), 17u);
    const std::string record =
        Record({{"F1", "01"}, {"F2", "1"}, {"F3", "1"}, {"F5", "1234567"}, {"F12", "01"}});
    EXPECT_EQ(key.EvaluateText(record), "0111" "1234567   " "01 ");
    // A record cut short reads as blanks instead of running past its end.
    EXPECT_EQ(key.EvaluateText(record.substr(0, 7)), "0111" "12        " "   ");
    EXPECT_EQ(key.EvaluateText(""), std::string(17, ' '));
    // Into a text that held a longer key, and grouped the other way round.
    std::string into(40, 'x');
    // The 40-character target ends up holding exactly the 17-character key, so nothing from the
    // longer text is left.
    key.EvaluateTextTo(record.substr(0, 7), into);
    EXPECT_EQ(into, "0111" "12        " "   ");
    EXPECT_EQ(Expression::Compile("f12+(f1+f5)", Columns()).EvaluateText(record),
              "01 " "01" "1234567   ");
}

TEST(Expression, ExportedFilterKeepsEverythingButOne) {
    // The four spellings differ in spacing, column-name case, '#' for not-equal and double quotes.
    for (const char* text : {"exported <>'1'", "exported<>'1'", "  EXPORTED <> '1'  ", "Exported#\"1\""}) {
        SCOPED_TRACE(text);
        // A blank EXPORTED is not '1', so the record passes the filter.
        EXPECT_TRUE(Eval(text, Record({})));
        EXPECT_TRUE(Eval(text, Record({{"EXPORTED", "0"}})));
        EXPECT_FALSE(Eval(text, Record({{"EXPORTED", "1"}})));
    }
}

TEST(Expression, EvaluatesOperators) {
    struct Case {
        const char* text;
        bool expected;
    };
    const std::string record = Record({{"F1", "AB"},
                                       {"F5", "12345"},
                                       {"NAME", "Иван Петров"},
                                       {"NUM", "   12"},
                                       {"FLAG", "T"}});
    // Example for text minus: F5 holds "12345" plus five blanks. Minus "X" moves the blanks to the
    // end, giving "12345X" plus five blanks, which equals '12345X' since trailing blanks are not
    // compared. In Windows-1251 'я' is 0xFF, so it sorts after 'z'.
    const Case cases[] = {
        // equality spellings; trailing blanks never count, leading ones do
        {"f1 = 'AB'", true}, {"f1 == \"AB\"", true}, {"f1 = [AB   ]", true}, {"f1 = ' AB'", false},
        {"f5 = '1234'", false}, {"f5 = '123456'", false}, {"'' = ''", true}, {"f2 = ''", true},
        {"f1 <> 'AB'", false}, {"f1 != 'AC'", true}, {"f1 # 'AB'", false},
        // ordering: bytes as unsigned values, shorter prefix first
        {"f1 < 'AC'", true}, {"f1 > 'AA'", true}, {"f1 < 'ABC'", true}, {"'a' > 'B'", true},
        {"'я' > 'z'", true}, {"f1 >= 'AB'", true}, {"f1 => 'AC'", false}, {"f1 <= 'AB'", true},
        {"f1 =< 'AA'", false},
        // patterns
        {"name = 'Иван*'", true}, {"name = '*Петров'", true}, {"name = '*ан П*'", true},
        {"name = 'Ив?н*'", true}, {"name = '*'", true}, {"name = 'Петров*'", false},
        {"name = 'Иван'", false}, {"name = 'Ив?н'", false}, {"name <> 'Иван*'", false},
        {"f2 = '*'", true}, {"f1 = 'ABC*'", false},
        // containment, at full width
        {"'23' $ f5", true}, {"'32' $ f5", false}, {"f1 $ 'xxABxx'", true},
        {"'5 ' $ f5", true},
        // text minus moves the left side's blanks to the end
        {"f5 - 'X' = '12345X'", true}, {"f5 + 'X' = '12345     X'", true},
        // numbers
        {"1 + 2 * 3 = 7", true}, {"(1 + 2) * 3 = 9", true}, {"2 ** 3 = 8", true}, {"2 ^ 3 = 8", true},
        {"7 / 2 = 3.5", true}, {"-2 + 5 = 3", true}, {"- -2 = 2", true}, {".5 + 1. = 1.5", true},
        {"10 - 4 - 3 = 3", true}, {"num > 10", true}, {"num = 12", true}, {"num < 12", false},
        // logicals
        {".T.", true}, {".f.", false}, {"flag", true}, {".NOT. flag", false},
        {"flag .AND. f1 = 'AB'", true}, {".F. .OR. f1 = 'AB'", true}, {".F. .and. .T. .or. .T.", true},
        {".not. .T. .or. .T.", true}, {".NOT. (.T. .OR. .T.)", false}, {"flag = .T.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Eval(c.text, record), c.expected);
    }
}

TEST(Expression, CaseInsensitiveOptionFoldsBothSides) {
    const std::string record = Record({{"NAME", "Иван"}});
    EXPECT_FALSE(Eval("name = 'ИВАН'", record));
    // The option folds both sides, and the folding covers Cyrillic letters.
    EXPECT_TRUE(Eval("name = 'ИВАН'", record, {.caseInsensitive = true}));
    EXPECT_TRUE(Eval("name = 'иВ*'", record, {.caseInsensitive = true}));
    EXPECT_TRUE(Eval("'ВА' $ name", record, {.caseInsensitive = true}));
}

TEST(Expression, WithoutWildcardsStarIsAPlainCharacter) {
    const ExprOptions exact{.wildcards = false};
    // With wildcards off, '*' must match itself, so only the literal "12*" is equal.
    EXPECT_FALSE(Eval("f5 = '12*'", Record({{"F5", "12345"}}), exact));
    EXPECT_TRUE(Eval("f5 = '12*'", Record({{"F5", "12*"}}), exact));
    // Default options keep wildcards on.
    EXPECT_FALSE(Eval("f5 = '?2*'", Record({{"F5", "2"}})));  // a pattern; '?' needs one character
    EXPECT_TRUE(Eval("f5 = '?2*'", Record({{"F5", "12"}})));
}

TEST(Expression, ReportsErrors) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string mismatch = "The two sides of an operation do not match";
    auto syntax = [](const std::string& text) { return "Syntax Error in expression \"" + text + "\""; };
    // An unknown name is reported as a missing function, whether or not it is followed by
    // parentheses.
    const Case cases[] = {
        {"f9", "There is no function for f9"},
        {"f1 + Upper(f2)", "There is no function for Upper"},
        {"exported <> '1", "Missing closing \"'\" on literal"},
        {"exported <> \"1", "Missing closing \"\"\" on literal"},
        {"exported <> [1", "Missing closing \"]\" on literal"},
        {"(f1 = 'a'", "Missing closing parentheses"},
        {"((.T.)", "Missing closing parentheses"},
        {"", syntax("")},
        {"   ", syntax("   ")},
        {"f1 =", syntax("f1 =")},
        {"f1 = 'a')", syntax("f1 = 'a')")},
        {"(f1 f2)", syntax("(f1 f2)")},
        {"f1 @ f2", syntax("f1 @ f2")},
        {"f1 ! f2", syntax("f1 ! f2")},
        {".X.", syntax(".X.")},
        {".AND", syntax(".AND")},
        {"f1 f2", syntax("f1 f2")},
        {"1.2.3", syntax("1.2.3")},
        {"()", syntax("()")},
        {"f1 = 1", mismatch},
        {"f1 + 1", mismatch},
        {"f1 * f2", mismatch},
        {"-f1", mismatch},
        {".NOT. f1", mismatch},
        {"f1 .AND. .T.", mismatch},
        {".T. + .T.", mismatch},
        {"1 $ f1", mismatch},
        {"num = flag", mismatch},
        {"1.AND..T.", mismatch},  // "1." does not swallow the dot of ".AND."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CompileError(c.text), c.message);
    }
}

TEST(Expression, FilterMustBeLogical) {
    for (const char* text : {"f1+f2", "num * 2"}) {
        SCOPED_TRACE(text);
        // Compile itself accepts text and numeric results; only CompileFilter demands a logical
        // one.
        EXPECT_NO_THROW(Expression::Compile(text, Columns()));
        try {
            Expression::CompileFilter(text, Columns());
            ADD_FAILURE() << "compiled";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Filter expression must return boolean result");
        }
    }
}

TEST(Expression, RefusesDeepNestingInsteadOfOverflowing) {
    const std::size_t deep = 100000;
    // Three kinds of nesting, each 100000 deep: parentheses, .NOT. and unary minus.
    const std::string parens = std::string(deep, '(') + ".T." + std::string(deep, ')');
    const std::string nots = [&] {
        std::string s;
        for (std::size_t i = 0; i < deep; ++i) s += ".NOT.";
        return s + ".T.";
    }();
    const std::string minuses = std::string(deep, '-') + "1 = 1";
    for (const std::string& text : {parens, nots, minuses})
        EXPECT_EQ(CompileError(text), "Syntax Error in expression \"" + text + "\"");

    const std::string shallow = std::string(50, '(') + ".T." + std::string(50, ')');
    EXPECT_TRUE(Eval(shallow, Record({})));
}

TEST(Expression, LongChainsEvaluateWithoutRecursion) {
    std::string text = "f1 = 'x'";
    // Only the last of the 50002 comparisons can be true, so evaluation has to reach the end of
    // the chain. The false case checks that the whole chain evaluates to false.
    for (int i = 0; i < 50000; ++i) text += " .OR. f1 = 'x'";
    text += " .OR. f1 = 'AB'";
    EXPECT_TRUE(Eval(text, Record({{"F1", "AB"}})));
    EXPECT_FALSE(Eval(text, Record({{"F1", "AC"}})));
}

}  // namespace
}  // namespace rvm::dbf
