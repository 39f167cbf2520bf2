#include "tool/commands.h"

namespace rvm::tool {
int DbfCommand(const Args&) { return 2; }
}  // namespace rvm::tool
