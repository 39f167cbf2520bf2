#pragma once

// Shared by the notification file tests: fixture rows, the shipped data
// folder, and the independent readers (xmllint, iconv).

#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "core/dbf/dbf_table.h"
#include "core/text/cp1251.h"
#include "support/peer.h"
#include "support/tables.h"

namespace rvm::test {

inline std::string XmlFixture(const std::string& name) {
    return std::string(RVM_FIXTURES) + "/xml/" + name;
}
inline std::string DistData(const std::string& name) {
    return std::string(RVM_DIST) + "/data/" + name;
}

// Whether Shell can run the build machine's programs. The Windows build's
// tests run on Windows (or Wine), where there are none: they keep their own
// checks and leave the independent readers out; the files that build writes
// are read back with those readers on the host separately.
inline bool HostProgramsRun() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

inline constexpr const char* kNoHostPrograms =
    "no xmllint, iconv or pdftotext where the Windows build runs";

// Runs a shell command of the build machine (xmllint, iconv); its exit
// code, and what it printed (stdout and stderr). The Windows build's tests
// run no such commands: there it answers -1.
inline int Shell(const std::string& command, std::string& output) {
    output.clear();
#ifdef _WIN32
    (void)command;
    output = "no commands of the build machine from the Windows build";
    return -1;
#else
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// What an rvmtool built without the windows (RVM_BUILD_GUI=OFF, the
// Windows build's default) says when asked for a letter: it cannot paint
// one.
inline constexpr const char* kNoPainter = "built without the report painter";

// Runs rvmtool with `arguments` (split at blanks) where it has no display
// at all: without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM on Linux; a
// console program on Windows has none to lose.
inline int ToolWithoutDisplay(const std::string& arguments, std::string& output) {
    if (HostProgramsRun())
        return Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                         std::string(RVM_TOOL) + " " + arguments,
                     output);
    return RunProgram(RVM_TOOL, arguments, output);
}

}  // namespace rvm::test
