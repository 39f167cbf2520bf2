#pragma once

#include <string>
#include <vector>

namespace rvm::test {

// Creates a table file from column descriptions the way the program does.
void CreateTable(const std::string& path, const std::vector<std::string>& specs);

// Runs Debian's python3 (not whatever python3 comes first on the PATH) with a
// script; returns its exit code and fills `output` with what it printed.
int RunPython(const std::string& script, std::string& output);

}  // namespace rvm::test
