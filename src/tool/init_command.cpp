#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/base/globals.h"
#include "core/base/program_place.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "core/error.h"
#include "core/records/layouts.h"
#include "tool/commands.h"

namespace rvm::tool {

// Does to a program folder what the program's start does to its own: the
// data bootstrap, then, when the employer parameters are complete, the
// agreement of the export counters.
int InitCommand(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: rvmtool init APPDIR\n");
        return 2;
    }
    // Without a data folder this fails as the program's start does: the
    // settings are repaired, and the first table cannot be made.
    const AppFolders folders(args[0]);
    // An installed tool fills the folder from the installed templates first,
    // as the installed program does with the per-user folder on its first
    // start; a portable one leaves the folder as it is.
    const std::filesystem::path templates = InstalledTemplates(RunningProgramDir());
    if (!templates.empty())
        for (const auto& name : CopyMissingTemplates(templates, args[0]))
            std::printf("copied %s\n", name.c_str());

    std::vector<std::string> log;
    auto print = [](const UserMessage& m) {
        std::printf("message: %s: %s\n", m.caption.c_str(), m.text.c_str());
    };
    try {
        RunBootstrap(folders, print, &log);
    } catch (...) {
        for (const auto& line : log) std::printf("%s\n", line.c_str());
        throw;
    }
    for (const auto& line : log) std::printf("%s\n", line.c_str());

    bool olderRegister = false;
    if (CheckEmployerParametersSilent(folders, &olderRegister)) {
        std::printf("employer parameters incomplete: export counters not checked\n");
        return 0;
    }
    if (AgreeCounters(folders, print))
        std::printf("export counters brought into agreement\n");
    else
        std::printf("export counters agree\n");
    return 0;
}

}  // namespace rvm::tool
