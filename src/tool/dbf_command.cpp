/*
 * Inspects a DBF table from the command line. "info" prints the header fields and the column
 * layout. "dump" writes every record as a CSV line, with names and values converted from CP1251 to
 * UTF-8. DbfCommand chooses the subcommand from its first argument and needs exactly one path
 * after it. Both subcommands open the table read-only.
 */
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/dbf/dbf_table.h"
#include "core/text/cp1251.h"
#include "tool/commands.h"

namespace rvm::tool {
namespace {

// Quotes a value only when it holds a comma, a quote, CR or LF, and doubles each inner quote, so
// a"b becomes "a""b"; any other value passes through unchanged.
std::string CsvField(const std::string& utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

int Info(const std::string& path) {
    dbf::DbfTable table(path, dbf::TableAccess::Read);
    const auto& h = table.File().FileHeader();
    std::printf("file: %s\n", path.c_str());
    std::printf("version: 0x%02X\n", h.version);
    std::printf("last update: %02u.%02u.%02u\n", h.day, h.month, h.year);
    std::printf("records: %u\n", h.recordCount);
    // ClaimedRecordCount is what the header states, and recordCount is what the file holds in
    // whole records. When the two differ, both are printed and the exit code becomes 1.
    const std::uint32_t claimed = table.File().ClaimedRecordCount();
    if (claimed != h.recordCount)
        std::printf("header count: %u, but the file holds only %u whole records\n", claimed,
                    h.recordCount);
    std::printf("header length: %u\n", h.headerLength);
    std::printf("record length: %u\n", h.recordLength);
    std::printf("columns: %zu\n", table.Fields().size());
    for (const auto& f : table.Fields())
        std::printf("  %-10s %c %5u %u\n", Cp1251ToUtf8(f.name).c_str(), f.type, f.width,
                    f.decimals);
    // A damaged table is worth a failing exit for scripts that check folders.
    return claimed == h.recordCount ? 0 : 1;
}

// One line per record, deleted ones included and marked with '*' in the
// first column; values trimmed and converted to UTF-8.
int Dump(const std::string& path) {
    dbf::DbfTable table(path, dbf::TableAccess::Read);
    // Deleted records are listed and flagged instead of skipped, so the dump covers every record
    // stored in the file. Read-ahead suits the single forward pass from GotoTop to Eof.
    table.ShowDeleted(true);
    table.SetReadAhead(true);
    table.GotoTop();
    const auto& fields = table.Fields();
    std::string line = "DELETED";
    for (const auto& f : fields) line += "," + CsvField(Cp1251ToUtf8(f.name));
    std::printf("%s\n", line.c_str());
    for (; !table.Eof(); table.Next()) {
        line = table.Deleted() ? "*" : "";
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += "," + CsvField(Cp1251ToUtf8(table.GetFieldString(int(i) + 1)));
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

}  // namespace

int DbfCommand(const Args& args) {
    if (args.size() == 2 && args[0] == "info") return Info(args[1]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    std::fprintf(stderr, "usage: rvmtool dbf info FILE | rvmtool dbf dump FILE\n");
    return 2;
}

}  // namespace rvm::tool
