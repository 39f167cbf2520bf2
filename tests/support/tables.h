#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rvm::test {

// Creates a table file from column descriptions the way the program does.
void CreateTable(const std::string& path, const std::vector<std::string>& specs);

// Column names and values, UTF-8.
using Row = std::vector<std::pair<std::string, std::string>>;

// Appends a row to the table file; the values are stored as Windows-1251.
void AddRow(const std::string& path, const Row& row);

// One column of every live row, in file order, as UTF-8.
std::vector<std::string> ColumnOf(const std::string& path, const std::string& column);

// Runs Debian's python3 (not whatever python3 comes first on the PATH) with a
// script; returns its exit code and fills `output` with what it printed.
int RunPython(const std::string& script, std::string& output);

// python3 with dbfread and dbf, the other dBase programs our tables are
// checked against, run on the Linux build machine; the Windows build's tests
// skip those checks (the tables' bytes are the same on both systems).
bool PythonAvailable();

// Makes a FIFO at `path`; false where the system has none in folders
// (Windows), so that a test of "not a file" keeps its other cases there.
bool MakeFifo(const std::string& path);
#define RVM_SKIP_WITHOUT_PYTHON()                                                   \
    if (!::rvm::test::PythonAvailable())                                            \
    GTEST_SKIP() << "python3-dbf runs on the Linux build only"

}  // namespace rvm::test
