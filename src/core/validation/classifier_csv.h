#pragma once

#include <string>
#include <vector>

// Reading the classifier CSV files: UTF-8, comma-separated, a header line, a
// field quoted when it holds a comma, a quote or a line break ("" inside
// quotes is one quote). Files saved by spreadsheet programs (CRLF line ends, a
// byte-order mark) are read as well.

namespace rvm {

struct CsvTable {
    std::vector<std::string> header;
    // Each row with the number of its first line in the file, for messages.
    struct Row {
        int line;
        std::vector<std::string> fields;
    };
    std::vector<Row> rows;
};

// Throws rvm::Error naming the file (and the line) when it cannot be read, is
// not UTF-8, has an unclosed quote or a row whose field count differs from the
// header's. Blank lines are skipped.
CsvTable ReadCsvFile(const std::string& path);

}  // namespace rvm
