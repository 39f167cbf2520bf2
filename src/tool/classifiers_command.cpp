/*
 * Builds a classifier database from a folder of CSV files and prints each table's row count; any
 * argument list other than exactly "build OUT CSV_FOLDER" prints the usage text and returns 2.
 */
#include <cstdio>

#include "core/validation/classifier_build.h"
#include "tool/commands.h"

namespace rvm::tool {

// classifiers build OUT.db CSV_FOLDER
int ClassifiersCommand(const Args& args) {
    if (args.size() != 3 || args[0] != "build") {
        std::fprintf(stderr, "usage: rvmtool classifiers build OUT.db CSV_FOLDER\n");
        return 2;
    }
    for (const auto& count : BuildClassifierDb(args[1], args[2]))
        std::printf("%s: %d rows\n", count.table.c_str(), count.rows);
    return 0;
}

}  // namespace rvm::tool
