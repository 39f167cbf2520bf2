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
#include "support/tables.h"

namespace rvm::test {

inline std::string XmlFixture(const std::string& name) {
    return std::string(RVM_FIXTURES) + "/xml/" + name;
}
inline std::string DistData(const std::string& name) {
    return std::string(RVM_DIST) + "/data/" + name;
}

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

}  // namespace rvm::test
