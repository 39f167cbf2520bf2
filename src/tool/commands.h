#pragma once

#include <string>
#include <vector>

namespace rvm::tool {

// Each command takes the arguments after its own name and returns the exit
// code. Output is UTF-8.
using Args = std::vector<std::string>;

int DbfCommand(const Args& args);
int ClassifiersCommand(const Args& args);
int InitCommand(const Args& args);
int CheckCommand(const Args& args);
int ExportCommand(const Args& args);

}  // namespace rvm::tool
