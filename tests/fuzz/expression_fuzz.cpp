// Compiles arbitrary text as an expression and evaluates whatever compiles.
// The first byte chooses the options. Anything but rvm::Error at compile time,
// a crash, or a text result of another width than promised is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf/expression.h"
#include "core/error.h"

namespace {

std::vector<rvm::dbf::FieldDef> Columns() {
    std::vector<rvm::dbf::FieldDef> columns = {
        {"F1", 'C', 2, 0, 0},   {"F2", 'C', 1, 0, 0},   {"F5", 'C', 10, 0, 0},
        {"F12", 'C', 3, 0, 0},  {"EXPORTED", 'C', 1, 0, 0}, {"NUM", 'N', 6, 2, 0},
        {"FLAG", 'L', 1, 0, 0}, {"WIDE", 'C', 300, 0, 0},   {"D", 'D', 8, 0, 0},
    };
    rvm::dbf::AssignOffsets(columns);
    return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<rvm::dbf::FieldDef> columns = Columns();
    static const std::string records[] = {
        std::string(1 + 2 + 1 + 10 + 3 + 1 + 6 + 1 + 300 + 8, ' '),
        " 011800101123401 1 12.50T" + std::string(300, 'x') + "20250101",
        " \xC8\xE2\xE0\xED*?",  // cut short
        "",
    };
    if (size == 0) return 0;
    rvm::dbf::ExprOptions options;
    options.caseInsensitive = data[0] & 1;
    options.wildcards = data[0] & 2;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    rvm::dbf::Expression e;
    try {
        e = rvm::dbf::Expression::Compile(text, columns, options);
    } catch (const rvm::Error&) {
        return 0;
    }
    for (const std::string& record : records) {
        switch (e.Type()) {
            case rvm::dbf::ExprType::Text:
                if (e.EvaluateText(record).size() != e.TextLength()) __builtin_trap();
                break;
            case rvm::dbf::ExprType::Number: (void)e.EvaluateNumber(record); break;
            case rvm::dbf::ExprType::Logical: (void)e.EvaluateBool(record); break;
            case rvm::dbf::ExprType::Date: __builtin_trap();
        }
    }
    return 0;
}
