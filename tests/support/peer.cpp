/*
 * Splits a test's command line at blanks and runs the program through the argv form of RunProgram.
 */
#include "support/peer.h"

namespace rvm::test {

int RunProgram(const std::string& program, const std::string& arguments, std::string& output) {
    std::vector<std::string> argv = {program};
    for (std::size_t start = 0, blank; start < arguments.size(); start = blank + 1) {
        blank = arguments.find(' ', start);
        if (blank == std::string::npos) blank = arguments.size();
        // Empty pieces are skipped, so "-a  -b" or a trailing blank adds no empty argument.
        if (blank > start) argv.push_back(arguments.substr(start, blank - start));
    }
    return RunProgram(argv, output);
}

}  // namespace rvm::test
