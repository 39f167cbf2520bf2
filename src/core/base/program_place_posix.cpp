/*
 * Reads the two environment variables for the POSIX per-user folder.
 */
#include <cstdlib>

#include "core/base/program_place.h"

namespace rvm {

std::filesystem::path PerUserFolder() {
    return PerUserFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace rvm
