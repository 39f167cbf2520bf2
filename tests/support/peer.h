#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rvm::test {

// A child process with a pipe to its stdin and one from its stdout.
class Peer {
public:
    explicit Peer(const std::vector<std::string>& argv);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // One line of the child's output without its newline; empty at the end.
    std::string ReadLine();
    // Closes the child's stdin (the peers then let go) and waits for it.
    int Finish();
    // Kills the child at once, as a crash or the task manager would.
    void Kill();

private:
    // The process and the two pipe ends: numbers on POSIX, handles on
    // Windows; -1 when there is none.
    std::intptr_t pid_ = -1;
    std::intptr_t in_ = -1;
    std::intptr_t out_ = -1;
};

// Ends this process at once, as Peer::Kill ends a child: nothing is
// flushed or closed in order (SIGKILL on POSIX, TerminateProcess on Windows).
[[noreturn]] void KillThisProcess();

// Runs a program to its end; returns its exit code.
int RunProgram(const std::vector<std::string>& argv);
// The same, with what it wrote to its standard output and error, in one;
// with `errorsToo` false only its standard output (its errors go where
// this program's go).
int RunProgram(const std::vector<std::string>& argv, std::string& output, bool errorsToo = true);
// `program` with `arguments` split at blanks (none of them holds one), as
// a test writes a command line; started without a shell.
int RunProgram(const std::string& program, const std::string& arguments, std::string& output);

}  // namespace rvm::test
