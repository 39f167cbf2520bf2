/*
 * Compiles xBase-style expressions over a table's columns into postfix instructions and evaluates
 * them against raw record bytes. ExpressionCompiler tokenises the text and parses it by recursive
 * descent, checking operand types and text lengths as it goes and appending instructions and
 * literals to the Expression being built. Compile then marks two fast paths: text made only of
 * column pushes and concatenations, and one case-sensitive comparison of two texts. Evaluation
 * runs the code over three typed stacks shared by every expression on a thread, and each Evaluate
 * method takes the top of the stack of its own type.
 */
#include "core/dbf/expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/error.h"
#include "core/text/cp1251.h"
#include "core/text/trim.h"

namespace rvm::dbf {
namespace {

// Each instruction pops its operands from the stack of their type and pushes its result;
// kCompareNumber, for one, pops two numbers and pushes a logical.
enum Op : std::uint8_t {
    kPushText,      // literal `offset`
    kPushColumn,    // text of the column at `offset`, `width` bytes
    // Reads the column bytes as a number and pushes it on the number stack.
    kPushColumnNumber,
    // Pushes true when the column's first byte reads as yes, false otherwise.
    kPushColumnLogical,
    kPushNumber,    // `number`
    kPushLogical,   // `flag`
    kConcat,
    // The text "-" operator: joins the two sides and moves the left side's trailing blanks to the
    // end.
    kConcatTrimmed,
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kNegate,
    kCompareText,    // `flag` is a Comparison
    kCompareNumber,
    kCompareLogical,
    kContains,
    kAnd,
    kOr,
    kNot,
};

// Stored in an instruction's flag, so one compare op serves all six relations.
enum Comparison : std::uint8_t { kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters only, so a Windows-1251 letter outside a literal cannot start a name and ends in a
// syntax error.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Parses "12", "-1.5", ".5", "1."; anything unreadable counts as 0, as an
// empty numeric column does.
double ParseNumber(std::string_view s) {
    s = Trim(s);
    // std::from_chars accepts no leading '+', so it is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    // Only a failure to read any number gives 0; characters after a readable prefix are ignored,
    // so "12AB" gives 12, and an out-of-range value also gives 0.
    return ec == std::errc() ? value : 0.0;
}

std::string_view ColumnBytes(std::string_view record, std::uint32_t offset, std::uint32_t width) {
    // A record too short for the column gives a short or empty view; callers that need the full
    // width pad with blanks.
    if (offset >= record.size()) return {};
    return record.substr(offset, width);
}

// '?' in the pattern matches any one byte; callers keep pos + pattern.size() within text.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != text[pos + i]) return false;
    }
    return true;
}

// -1, 0 or 1; both sides already trimmed and case-folded.
int CompareTexts(std::string_view left, std::string_view right, bool wildcards) {
    // Wildcards come only from the right side. "*AB*" and "*AB" both search for "AB" anywhere,
    // "AB*" checks the start, and "*" alone matches any text.
    if (wildcards && !right.empty() && (right.front() == '*' || right.back() == '*')) {
        bool leading = right.front() == '*';
        std::string_view core = right;
        if (leading) core.remove_prefix(1);
        bool trailing = !core.empty() && core.back() == '*';
        if (trailing) core.remove_suffix(1);
        bool match = false;
        if (core.size() <= left.size()) {
            if (leading) {
                for (std::size_t pos = 0; pos + core.size() <= left.size() && !match; ++pos)
                    match = MatchesAt(left, pos, core);
            } else {
                match = MatchesAt(left, 0, core);
            }
        }
        // A failed wildcard match falls through to a plain byte order that still includes the '*',
        // so equality fails but less or greater may hold.
        if (match) return 0;
    }
    int c = left.compare(right);  // char_traits<char>::compare orders bytes as unsigned
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Uses only < and ==, so it works for doubles and bools alike; with a NaN every relation but
// kNotEqual is false.
template <typename T>
bool Holds(Comparison kind, const T& a, const T& b) {
    switch (kind) {
        case kEqual: return a == b;
        case kNotEqual: return !(a == b);
        case kLess: return a < b;
        case kGreater: return b < a;
        case kLessEqual: return a < b || a == b;
        case kGreaterEqual: return b < a || a == b;
    }
    return false;
}

// Applies the relation to the -1/0/1 order of two texts against 0.
bool Holds(Comparison kind, int order) { return Holds(kind, order, 0); }

}  // namespace

// One stack per value type; the compiler's type checks decide which stack each instruction uses.
struct Expression::Stacks {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::vector<char> logicals;
};

// Recursive descent over the token stream, writing postfix code as it goes
// and checking operand types on the way, so that a compiled expression
// cannot fail at evaluation.
class ExpressionCompiler {
public:
    ExpressionCompiler(std::string_view text, const std::vector<FieldDef>& columns, Expression& out)
        : text_(text), columns_(columns), out_(out) {}

    void Run() {
        Next();
        // An empty or all-blank text is a syntax error, not an empty expression.
        if (token_.kind == Tok::End) SyntaxError();
        Operand result = ParseOr();
        // Leftover tokens, as in "A B", are refused once the whole grammar has parsed.
        if (token_.kind != Tok::End) SyntaxError();
        out_.type_ = result.type;
        // For text results this is the greatest length the compiler worked out, summed over
        // concatenations.
        out_.textLength_ = result.type == ExprType::Text ? result.length : 0;
    }

private:
    enum class Tok {
        End, Name, Text, Number, True, False, Open, Close,
        And, Or, Not, Plus, Minus, Times, Divide, Power,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Contains,
    };
    struct Token {
        Tok kind = Tok::End;
        std::string_view text;  // name, literal contents or number spelling
    };
    struct Operand {
        ExprType type;
        std::size_t length = 0;  // texts only
    };

    [[noreturn]] void SyntaxError() const {
        throw Error(Format("Syntax Error in expression \"%s\"", text_));
    }
    [[noreturn]] static void Mismatch() { throw Error("The two sides of an operation do not match"); }

    // ---- tokens ----

    void Next() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        // The token is reset to End, which stays the token once the input is used up.
        token_ = Token{};
        if (pos_ >= text_.size()) return;
        const std::size_t start = pos_;
        const char c = text_[pos_];
        auto peek = [&](std::size_t ahead) { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; };
        auto symbol = [&](Tok kind, std::size_t length) {
            token_.kind = kind;
            pos_ += length;
        };

        if (IsLetter(c)) {
            while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
            token_ = {Tok::Name, text_.substr(start, pos_ - start)};
            return;
        }
        // Literals take ', " or [ ] as delimiters, with no escapes: the content runs to the first
        // matching closer, so "[a]b]" yields "a" and leaves "b]" to be tokenised.
        if (c == '\'' || c == '"' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = text_.find(close, pos_ + 1);
            if (end == std::string_view::npos)
                throw Error(Format("Missing closing \"%s\" on literal", std::string(1, close)));
            token_ = {Tok::Text, text_.substr(pos_ + 1, end - pos_ - 1)};
            pos_ = end + 1;
            return;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(peek(1)))) {
            while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
            // A '.' right before a letter starts ".AND." and its kind, as in "1.AND.x".
            if (pos_ < text_.size() && text_[pos_] == '.' && !IsLetter(peek(1))) {
                // Traced: in "1.5" the '.' is taken, giving "1.5"; in "1." nothing follows, so
                // "1." is read as 1.
                ++pos_;
                while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
            }
            token_ = {Tok::Number, text_.substr(start, pos_ - start)};
            return;
        }
        if (c == '.') {
            const std::size_t end = text_.find('.', pos_ + 1);
            // At most three characters may lie between the dots, enough for ".AND." and ".NOT.";
            // the word is matched without regard to case.
            if (end == std::string_view::npos || end - pos_ > 4) SyntaxError();
            const std::string word = UpperCp1251(text_.substr(pos_ + 1, end - pos_ - 1));
            Tok kind;
            if (word == "T") kind = Tok::True;
            else if (word == "F") kind = Tok::False;
            else if (word == "AND") kind = Tok::And;
            else if (word == "OR") kind = Tok::Or;
            else if (word == "NOT") kind = Tok::Not;
            else SyntaxError();
            // Advances past both dots, e.g. five bytes for ".AND.".
            symbol(kind, end - pos_ + 1);
            return;
        }
        switch (c) {
            case '(': return symbol(Tok::Open, 1);
            case ')': return symbol(Tok::Close, 1);
            case '+': return symbol(Tok::Plus, 1);
            case '-': return symbol(Tok::Minus, 1);
            case '/': return symbol(Tok::Divide, 1);
            case '^': return symbol(Tok::Power, 1);
            case '$': return symbol(Tok::Contains, 1);
            case '#': return symbol(Tok::NotEqual, 1);
            // "**" is a second spelling of power.
            case '*': return peek(1) == '*' ? symbol(Tok::Power, 2) : symbol(Tok::Times, 1);
            case '!':
                if (peek(1) == '=') return symbol(Tok::NotEqual, 2);
                // A lone '!' is not an operator and falls through to a syntax error.
                break;
            case '=':
                if (peek(1) == '=') return symbol(Tok::Equal, 2);
                // "=>" and "=<" are taken as >= and <=.
                if (peek(1) == '>') return symbol(Tok::GreaterEqual, 2);
                if (peek(1) == '<') return symbol(Tok::LessEqual, 2);
                return symbol(Tok::Equal, 1);
            case '<':
                if (peek(1) == '>') return symbol(Tok::NotEqual, 2);
                if (peek(1) == '=') return symbol(Tok::LessEqual, 2);
                return symbol(Tok::Less, 1);
            case '>':
                if (peek(1) == '=') return symbol(Tok::GreaterEqual, 2);
                return symbol(Tok::Greater, 1);
            default: break;
        }
        SyntaxError();
    }

    // ---- grammar, loosest binding first ----

    Operand ParseOr() {
        Operand left = ParseAnd();
        while (token_.kind == Tok::Or) {
            Next();
            Operand right = ParseAnd();
            RequireLogical(left, right);
            Emit(kOr);
        }
        return left;
    }

    Operand ParseAnd() {
        Operand left = ParseNot();
        while (token_.kind == Tok::And) {
            Next();
            Operand right = ParseNot();
            RequireLogical(left, right);
            Emit(kAnd);
        }
        return left;
    }

    Operand ParseNot() {
        if (token_.kind != Tok::Not) return ParseComparison();
        // Chains of .NOT. recurse, so each level counts toward the depth limit.
        Nest nest(*this);
        Next();
        Operand operand = ParseNot();
        // Passing the one operand twice checks that it alone is logical.
        RequireLogical(operand, operand);
        Emit(kNot);
        return operand;
    }

    Operand ParseComparison() {
        Operand left = ParseSum();
        // Comparisons chain left to right; after one, left is logical, so "A=B = .T." compiles,
        // comparing logical results.
        for (;;) {
            Comparison kind;
            switch (token_.kind) {
                case Tok::Equal: kind = kEqual; break;
                case Tok::NotEqual: kind = kNotEqual; break;
                case Tok::Less: kind = kLess; break;
                case Tok::Greater: kind = kGreater; break;
                case Tok::LessEqual: kind = kLessEqual; break;
                case Tok::GreaterEqual: kind = kGreaterEqual; break;
                case Tok::Contains: {
                    Next();
                    Operand right = ParseSum();
                    // The left side is the text sought and the right side the text searched: "'AB'
                    // $ NAME" holds when NAME contains AB.
                    if (left.type != ExprType::Text || right.type != ExprType::Text) Mismatch();
                    Emit(kContains);
                    left = {ExprType::Logical};
                    continue;
                }
                default: return left;
            }
            Next();
            Operand right = ParseSum();
            // Both sides must share a type; the left side's type picks the compare op, and the
            // relation rides in the flag.
            if (left.type != right.type) Mismatch();
            Op op = left.type == ExprType::Text     ? kCompareText
                    : left.type == ExprType::Number ? kCompareNumber
                                                    : kCompareLogical;
            Emit(op, kind);
            left = {ExprType::Logical};
        }
    }

    Operand ParseSum() {
        Operand left = ParseProduct();
        while (token_.kind == Tok::Plus || token_.kind == Tok::Minus) {
            const bool plus = token_.kind == Tok::Plus;
            Next();
            Operand right = ParseProduct();
            if (left.type != right.type) Mismatch();
            if (left.type == ExprType::Text) {
                // Text lengths add up, e.g. two 10-wide columns give 20, and a total past
                // kMaxExpressionText is refused.
                left.length += right.length;
                if (left.length > kMaxExpressionText) SyntaxError();
                Emit(plus ? kConcat : kConcatTrimmed);
            } else if (left.type == ExprType::Number) {
                Emit(plus ? kAdd : kSubtract);
            } else {
                // Logical values cannot be added or subtracted.
                Mismatch();
            }
        }
        return left;
    }

    Operand ParseProduct() {
        Operand left = ParsePower();
        while (token_.kind == Tok::Times || token_.kind == Tok::Divide) {
            const Op op = token_.kind == Tok::Times ? kMultiply : kDivide;
            Next();
            Operand right = ParsePower();
            RequireNumbers(left, right);
            Emit(op);
        }
        return left;
    }

    Operand ParsePower() {
        Operand left = ParseUnary();
        // Power is left-associative: "2^3^2" evaluates as (2^3)^2 = 64.
        while (token_.kind == Tok::Power) {
            Next();
            // Unary signs bind tighter than power, so "-2^2" gives (-2)^2 = 4.
            Operand right = ParseUnary();
            RequireNumbers(left, right);
            Emit(kPower);
        }
        return left;
    }

    Operand ParseUnary() {
        if (token_.kind != Tok::Plus && token_.kind != Tok::Minus) return ParsePrimary();
        Nest nest(*this);
        const bool minus = token_.kind == Tok::Minus;
        Next();
        Operand operand = ParseUnary();
        RequireNumbers(operand, operand);
        // A unary '+' emits nothing but still requires a number.
        if (minus) Emit(kNegate);
        return operand;
    }

    Operand ParsePrimary() {
        const Token token = token_;
        switch (token.kind) {
            case Tok::Open: {
                // Parentheses restart the grammar at its loosest level, so each nesting counts
                // toward the depth limit.
                Nest nest(*this);
                Next();
                Operand inner = ParseOr();
                // Input that ends inside parentheses gets its own message.
                if (token_.kind == Tok::End) throw Error("Missing closing parentheses");
                if (token_.kind != Tok::Close) SyntaxError();
                Next();
                return inner;
            }
            case Tok::Text: {
                if (token.text.size() > kMaxExpressionText) SyntaxError();
                Expression::Instruction ins;
                ins.op = kPushText;
                // The instruction refers to the literal by its index in literals_.
                ins.offset = static_cast<std::uint32_t>(out_.literals_.size());
                out_.literals_.emplace_back(token.text);
                out_.code_.push_back(ins);
                Next();
                return {ExprType::Text, token.text.size()};
            }
            case Tok::Number: {
                Expression::Instruction ins;
                ins.op = kPushNumber;
                // Numeric literals are parsed once here, not at evaluation.
                ins.number = ParseNumber(token.text);
                out_.code_.push_back(ins);
                Next();
                return {ExprType::Number};
            }
            case Tok::True:
            case Tok::False:
                Emit(kPushLogical, token.kind == Tok::True ? 1 : 0);
                Next();
                return {ExprType::Logical};
            case Tok::Name: {
                // A name can only be a column; an unknown name raises the "no function" error.
                Operand column = PushColumn(token.text);
                Next();
                return column;
            }
            default: SyntaxError();
        }
    }

    Operand PushColumn(std::string_view name) {
        // Columns match without regard to case, and the first match wins.
        const std::string wanted = UpperCp1251(name);
        for (const FieldDef& field : columns_) {
            if (UpperCp1251(field.name) != wanted) continue;
            Expression::Instruction ins;
            ins.offset = field.offset;
            ins.width = field.width;
            Operand result{ExprType::Text, field.width};
            // 'N' and 'F' read as numbers and 'L' as logical; every other type, dates included, is
            // raw text of its width and compares byte by byte.
            if (field.type == 'N' || field.type == 'F') {
                ins.op = kPushColumnNumber;
                result = {ExprType::Number};
            } else if (field.type == 'L') {
                ins.op = kPushColumnLogical;
                result = {ExprType::Logical};
            } else {
                ins.op = kPushColumn;
                if (field.width > kMaxExpressionText) SyntaxError();
            }
            out_.code_.push_back(ins);
            return result;
        }
        throw Error(Format("There is no function for %s", name));
    }

    // ---- helpers ----

    // Counts the recursion of the parser; too deep an expression is refused
    // before it can exhaust the stack.
    class Nest {
    public:
        explicit Nest(ExpressionCompiler& c) : c_(c) {
            // Only parentheses, .NOT. and unary signs recurse; binary operator chains loop, so
            // they do not deepen the count.
            if (++c_.depth_ > kMaxExpressionDepth) c_.SyntaxError();
        }
        ~Nest() { --c_.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        ExpressionCompiler& c_;
    };

    static void RequireLogical(const Operand& a, const Operand& b) {
        if (a.type != ExprType::Logical || b.type != ExprType::Logical) Mismatch();
    }
    static void RequireNumbers(const Operand& a, const Operand& b) {
        if (a.type != ExprType::Number || b.type != ExprType::Number) Mismatch();
    }

    // flag carries a Comparison for compare ops or 1/0 for a logical literal.
    void Emit(Op op, std::uint8_t flag = 0) {
        Expression::Instruction ins;
        ins.op = op;
        ins.flag = flag;
        out_.code_.push_back(ins);
    }

    // A view into the Expression's own copy of the source, which Compile stores before parsing.
    std::string_view text_;
    const std::vector<FieldDef>& columns_;
    Expression& out_;
    std::size_t pos_ = 0;
    Token token_;
    int depth_ = 0;
};

Expression Expression::Compile(std::string_view text, const std::vector<FieldDef>& columns,
                               ExprOptions options) {
    Expression e;
    // The source is copied first so that the compiler's token views point into storage the
    // Expression owns.
    e.source_ = std::string(text);
    e.options_ = options;
    ExpressionCompiler(e.source_, columns, e).Run();
    // Postfix code of only column pushes and joins puts the pushes in left-to-right order, e.g.
    // "NAME+CITY" is push, push, join, so EvaluateTextTo can append the columns directly.
    e.columnsOnly_ = e.type_ == ExprType::Text &&
                     std::all_of(e.code_.begin(), e.code_.end(), [](const Instruction& ins) {
                         return ins.op == kPushColumn || ins.op == kConcat;
                     });
    auto pushesText = [](const Instruction& ins) {
        return ins.op == kPushColumn || ins.op == kPushText;
    };
    // Exactly two text pushes and one text compare, as in "NAME = 'X'"; case-insensitive options
    // are left out because the fast path does no folding.
    e.plainComparison_ = e.code_.size() == 3 && pushesText(e.code_[0]) && pushesText(e.code_[1]) &&
                         e.code_[2].op == kCompareText && !e.options_.caseInsensitive;
    return e;
}

Expression Expression::CompileFilter(std::string_view text, const std::vector<FieldDef>& columns,
                                     ExprOptions options) {
    Expression e = Compile(text, columns, options);
    if (e.Type() != ExprType::Logical) throw Error("Filter expression must return boolean result");
    return e;
}

// The code comes from the compiler, whose type checks ensure every pop finds an operand on the
// right stack.
void Expression::Run(std::string_view record, Stacks& s) const {
    auto popText = [&s] {
        std::string v = std::move(s.texts.back());
        s.texts.pop_back();
        return v;
    };
    auto popNumber = [&s] {
        double v = s.numbers.back();
        s.numbers.pop_back();
        return v;
    };
    auto popLogical = [&s] {
        bool v = s.logicals.back() != 0;
        s.logicals.pop_back();
        return v;
    };
    // Folding happens only when the options ask for case-insensitive comparison.
    auto fold = [this](std::string_view t) {
        return options_.caseInsensitive ? UpperCp1251(t) : std::string(t);
    };

    for (const Instruction& ins : code_) {
        switch (static_cast<Op>(ins.op)) {
            case kPushText:
                s.texts.push_back(literals_[ins.offset]);
                break;
            case kPushColumn: {
                std::string value(ColumnBytes(record, ins.offset, ins.width));
                // A short record yields blanks for the rest of the column, keeping the text at its
                // declared width.
                value.resize(ins.width, ' ');
                s.texts.push_back(std::move(value));
                break;
            }
            case kPushColumnNumber:
                s.numbers.push_back(ParseNumber(ColumnBytes(record, ins.offset, ins.width)));
                break;
            case kPushColumnLogical: {
                std::string_view v = ColumnBytes(record, ins.offset, ins.width);
                const char c = v.empty() ? ' ' : v.front();
                // Only a first byte of T, Y or J, in either case, is true; a blank or missing byte
                // is false.
                s.logicals.push_back(c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'J' || c == 'j');
                break;
            }
            case kPushNumber:
                s.numbers.push_back(ins.number);
                break;
            case kPushLogical:
                s.logicals.push_back(static_cast<char>(ins.flag));
                break;
            case kConcat: {
                std::string right = popText();
                s.texts.back() += right;
                break;
            }
            case kConcatTrimmed: {
                // xBase "-": the left side's trailing blanks go to the end.
                std::string right = popText();
                std::string& left = s.texts.back();
                const std::size_t kept = TrimRight(left).size();
                const std::size_t blanks = left.size() - kept;
                left.resize(kept);
                left += right;
                // Traced: left "AB  " and right "CD" give "ABCD  ".
                left.append(blanks, ' ');
                break;
            }
            case kAdd: { double b = popNumber(); s.numbers.back() += b; break; }
            case kSubtract: { double b = popNumber(); s.numbers.back() -= b; break; }
            case kMultiply: { double b = popNumber(); s.numbers.back() *= b; break; }
            case kDivide: { double b = popNumber(); s.numbers.back() /= b; break; }
            case kPower: {
                double b = popNumber();
                s.numbers.back() = std::pow(s.numbers.back(), b);
                break;
            }
            case kNegate:
                s.numbers.back() = -s.numbers.back();
                break;
            case kCompareText: {
                // The right side is popped first because it was pushed last; only trailing blanks
                // go, so leading blanks still count.
                std::string right = fold(TrimRight(popText()));
                std::string left = fold(TrimRight(popText()));
                int order = CompareTexts(left, right, options_.wildcards);
                s.logicals.push_back(Holds(static_cast<Comparison>(ins.flag), order));
                break;
            }
            case kCompareNumber: {
                double b = popNumber();
                double a = popNumber();
                s.logicals.push_back(Holds(static_cast<Comparison>(ins.flag), a, b));
                break;
            }
            case kCompareLogical: {
                bool b = popLogical();
                bool a = popLogical();
                s.logicals.push_back(Holds(static_cast<Comparison>(ins.flag), a, b));
                break;
            }
            case kContains: {
                // No trimming here, so a column's padding blanks are part of the searched text.
                std::string haystack = fold(popText());
                std::string needle = fold(popText());
                s.logicals.push_back(haystack.find(needle) != std::string::npos);
                break;
            }
            // Both sides were already evaluated and pushed, so .AND. and .OR. never short-circuit.
            case kAnd: { bool b = popLogical(); s.logicals.back() = s.logicals.back() && b; break; }
            case kOr: { bool b = popLogical(); s.logicals.back() = s.logicals.back() || b; break; }
            case kNot:
                s.logicals.back() = !s.logicals.back();
                break;
        }
    }
}

std::string Expression::EvaluateText(std::string_view record) const {
    std::string result;
    EvaluateTextTo(record, result);
    return result;
}

void Expression::EvaluateTextTo(std::string_view record, std::string& out) const {
    if (Empty() || type_ != ExprType::Text) throw std::logic_error("expression is not of text type");
    if (columnsOnly_) {
        out.clear();
        for (const Instruction& ins : code_) {
            if (ins.op != kPushColumn) continue;
            const std::string_view bytes = ColumnBytes(record, ins.offset, ins.width);
            out += bytes;
            // Pads a column cut short by the record's end, as the stack path does.
            out.append(ins.width - bytes.size(), ' ');
        }
        return;
    }
    Stacks& s = ReusedStacks();
    Run(record, s);
    // The result is the only text left on the stack; clearing afterwards leaves the shared stacks
    // empty.
    out = std::move(s.texts.back());
    s.texts.clear();
}

double Expression::EvaluateNumber(std::string_view record) const {
    if (Empty() || type_ != ExprType::Number) throw std::logic_error("expression is not of number type");
    Stacks& s = ReusedStacks();
    Run(record, s);
    const double result = s.numbers.back();
    s.numbers.clear();
    return result;
}

bool Expression::EvaluateBool(std::string_view record) const {
    if (Empty() || type_ != ExprType::Logical) throw std::logic_error("expression is not of logical type");
    if (plainComparison_) {
        // As the stacks would: a column padded to its width, both sides
        // without trailing blanks.
        auto operand = [&](const Instruction& ins) {
            return TrimRight(ins.op == kPushColumn ? ColumnBytes(record, ins.offset, ins.width)
                                                   : std::string_view(literals_[ins.offset]));
        };
        // Same wildcard rule as the stack path; no folding is needed, since this path is chosen
        // only without case-insensitivity.
        const int order = CompareTexts(operand(code_[0]), operand(code_[1]), options_.wildcards);
        return Holds(static_cast<Comparison>(code_[2].flag), order);
    }
    Stacks& s = ReusedStacks();
    Run(record, s);
    const bool result = s.logicals.back() != 0;
    s.logicals.clear();
    return result;
}

Expression::Stacks& Expression::ReusedStacks() {
    // thread_local gives one set of stacks per thread, reused by every expression there, so
    // repeated evaluations keep their vectors' capacity; an evaluation finishes before another on
    // the same thread can start.
    thread_local Stacks stacks;
    stacks.texts.clear();
    stacks.numbers.clear();
    stacks.logicals.clear();
    return stacks;
}

}  // namespace rvm::dbf
