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

}  // namespace rvm::test
