#pragma once

// Small xBase expressions over the columns of one record: the record filter of
// a data set, the FOR condition and the key of an index.
//
// What is understood:
//   column names        case-insensitive; the column's raw text at full width,
//                       trailing blanks included (N and F columns give a number,
//                       L columns a logical, every other type text)
//   literals            'text', "text", [text] (no escapes); numbers such as
//                       12, 1.5, .5; .T. and .F.
//   grouping            ( )
//   operators, by binding strength, strongest first:
//     unary + -
//     ** ^              power
//     * /
//     + -               numbers: arithmetic; texts: + joins keeping blanks,
//                       - moves the left side's trailing blanks to the end
//     = == <> != # < > <= =< >= => $
//     .NOT.
//     .AND.
//     .OR.
//
// Text comparisons drop trailing blanks on both sides (and upper-case both with
// the case-insensitive option). When wildcards are allowed and the right side
// starts or ends with '*', it is a pattern: a leading '*' means the rest occurs
// somewhere in the left side, a trailing '*' means the left side starts with
// the rest, and '?' stands for any one character; a match counts as equal for
// every comparison operator. Otherwise texts are ordered byte by byte as
// unsigned values, so "<" and ">" are case-sensitive and a text sorts before
// any longer text that starts with it. A locale ordering would rank letters
// differently, but our own expressions only test texts for equality, where
// both orderings agree.
//
// "a $ b" is true when text a occurs in text b, both taken at full width
// (upper-cased with the case-insensitive option).
//
// Names, literals and the types of operands are all checked when the
// expression is compiled, so evaluating a compiled expression raises no
// rvm::Error. Nesting deeper than kMaxExpressionDepth and text results longer
// than kMaxExpressionText bytes are refused with the syntax error message
// rather than risking the stack or memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf/format.h"

namespace rvm::dbf {

inline constexpr int kMaxExpressionDepth = 100;
inline constexpr std::size_t kMaxExpressionText = 1 << 20;

struct ExprOptions {
    bool caseInsensitive = false;
    // '*' and '?' in the right side of a text comparison act as patterns.
    bool wildcards = true;

    friend bool operator==(const ExprOptions&, const ExprOptions&) = default;
};

enum class ExprType { Text, Number, Date, Logical };

// A compiled expression. Copies are cheap enough to keep one per data set or
// index; evaluation does not change the object, so one compiled expression
// serves every record of a table.
class Expression {
public:
    // An empty expression: Empty() is true and it must not be evaluated.
    Expression() = default;

    // Throws rvm::Error with the user-facing message when the text is not a
    // valid expression over `columns`.
    static Expression Compile(std::string_view text, const std::vector<FieldDef>& columns,
                              ExprOptions options = {});
    // As Compile, and the result must be logical.
    static Expression CompileFilter(std::string_view text, const std::vector<FieldDef>& columns,
                                    ExprOptions options = {});

    bool Empty() const { return code_.empty(); }
    ExprType Type() const { return type_; }
    // The width of every text result; 0 for other types.
    std::size_t TextLength() const { return textLength_; }
    const std::string& Source() const { return source_; }
    const ExprOptions& Options() const { return options_; }

    // `record` holds the record bytes as stored in the table, byte 0 being the
    // deletion flag. Columns reaching past its end read as blanks.
    // Each Evaluate* requires the matching Type(); calling the wrong one throws
    // std::logic_error (a programming error, not a user's).
    std::string EvaluateText(std::string_view record) const;
    // As EvaluateText, into `out`, whose storage is used again: evaluating a
    // key per record then allocates nothing.
    void EvaluateTextTo(std::string_view record, std::string& out) const;
    double EvaluateNumber(std::string_view record) const;
    bool EvaluateBool(std::string_view record) const;

private:
    friend class ExpressionCompiler;

    struct Instruction {
        std::uint8_t op = 0;
        std::uint8_t flag = 0;        // comparison kind
        std::uint32_t offset = 0;     // column offset, or literal index
        std::uint32_t width = 0;      // column width
        double number = 0;            // number literal
    };

    struct Stacks;
    void Run(std::string_view record, Stacks& stacks) const;
    // The stacks of one evaluation, emptied, kept from call to call on each
    // thread so that evaluating a key or a condition per record allocates
    // nothing once they have grown. Evaluations never nest.
    static Stacks& ReusedStacks();

    std::string source_;
    ExprOptions options_;
    ExprType type_ = ExprType::Logical;
    std::size_t textLength_ = 0;
    std::vector<Instruction> code_;      // postfix: evaluation needs no recursion
    // Only columns joined with "+": the text is the columns' bytes in the
    // order they were pushed, and is put together without the stacks.
    bool columnsOnly_ = false;
    // Two texts (columns or literals) compared, case kept: compared in place,
    // without the stacks.
    bool plainComparison_ = false;
    std::vector<std::string> literals_;  // text literals, referred to by index
};

}  // namespace rvm::dbf
