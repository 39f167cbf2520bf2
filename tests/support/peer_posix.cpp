/*
 * Starts child processes with posix_spawn for the tests: Peer keeps a pipe to the child's stdin
 * and one from its stdout, RunProgram collects a child's output until it ends, and WaitFor turns
 * the wait status into an exit code. Finish closes the stdin pipe before waiting, so a child
 * reading its input sees end of file and can exit. Kill and the destructor both go through Finish,
 * and pid_ at -1 makes any later call do nothing.
 */
#include "support/peer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace rvm::test {
namespace {

std::vector<char*> Argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    // The pointers borrow the strings' storage, so `argv` must outlive the spawn call; the
    // trailing null ends the list as exec requires.
    for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // Retries waitpid until it reports the child.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal, as after Kill, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Peer::Peer(const std::vector<std::string>& argv) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    auto args = Argv(argv);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that reading out_ reaches end of file once the child
    // exits.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Peer::~Peer() { Finish(); }

std::string Peer::ReadLine() {
    std::string line;
    char c;
    while (read(int(out_), &c, 1) == 1) {
        if (c == '\n') break;
        line += c;
    }
    return line;
}

int Peer::Finish() {
    if (pid_ < 0) return -1;
    close(int(in_));
    int code = WaitFor(pid_t(pid_));
    close(int(out_));
    pid_ = -1;
    return code;
}

void Peer::Kill() {
    if (pid_ < 0) return;
    ::kill(pid_t(pid_), SIGKILL);
    Finish();
}

void KillThisProcess() {
    ::raise(SIGKILL);
    ::_exit(137);
}

int RunProgram(const std::vector<std::string>& argv, std::string& output, bool errorsToo) {
    output.clear();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (errorsToo) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    auto args = Argv(argv);
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeFds[0]);
    return WaitFor(pid);
}

int RunProgram(const std::vector<std::string>& argv) {
    pid_t pid;
    auto args = Argv(argv);
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return WaitFor(pid);
}

}  // namespace rvm::test
