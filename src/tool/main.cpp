/*
 * Entry point of rvmtool. The first argument after the program names a command in kCommands, and
 * the remaining arguments are handed to that command, whose return value becomes the exit code. A
 * missing or unknown command prints every command's usage and exits with 2. Any rvm::Error or
 * std::exception escaping a command also exits with 2, after its message goes to stderr prefixed
 * with "rvmtool: ".
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/dbf/system.h"
#include "core/error.h"
#include "tool/commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const rvm::tool::Args&);
    const char* usage;
};

const Command kCommands[] = {
    {"dbf", rvm::tool::DbfCommand, "dbf info FILE | dbf dump FILE"},
    {"classifiers", rvm::tool::ClassifiersCommand, "classifiers build OUT.db CSV_FOLDER"},
    {"init", rvm::tool::InitCommand, "init APPDIR"},
    {"check", rvm::tool::CheckCommand, "check FILE [--kind 62|123] [--app-dir DIR]"},
    {"export", rvm::tool::ExportCommand,
     "export 62|123 APPDIR [--again NNNNN] [--to FOLDER] [--letter OUT.pdf]"},
};

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& c : kCommands) std::fprintf(stderr, "  rvmtool %s\n", c.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // all[0] is the program itself and all[1] is the command name, so fewer than two entries means
    // no command was given.
    const std::vector<std::string> all = rvm::dbf::ProgramArguments(argc, argv);
    if (all.size() < 2) return Usage();
    const std::string& name = all[1];
    rvm::tool::Args args(all.begin() + 2, all.end());
    for (const auto& c : kCommands) {
        if (name != c.name) continue;
        try {
            return c.run(args);
        } catch (const rvm::Error& e) {
            std::fprintf(stderr, "rvmtool: %s\n", e.what());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rvmtool: %s\n", e.what());
            return 2;
        }
    }
    return Usage();
}
