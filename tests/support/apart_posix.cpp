/*
 * Runs an operation in a forked child whose returned text comes back through a pipe, killing the
 * child after five seconds. Both OutcomeApart and OutcomeWithoutRights go through InChild;
 * IdlePipe makes a FIFO and removes it when destroyed.
 */
#include "support/apart.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace rvm::test {
namespace {

std::string InChild(const std::function<std::string()>& operation, bool withoutRights) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // Only a child running as the superuser changes its ids; if that change fails it exits
        // without writing, so the parent reads an empty string.
        if (withoutRights && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string said;
        try {
            said = operation();
        } catch (const std::exception& e) {
            said = std::string("error: ") + e.what();
        }
        const ssize_t written = ::write(out[1], said.data(), said.size());
        ::_exit(written == ssize_t(said.size()) ? 0 : 1);
    }
    ::close(out[1]);
    // Polls every 10 ms for up to 500 rounds, so 5 seconds in all; the pipe is read only once the
    // child has exited.
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::string said;
            char buffer[4096];
            for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, std::size_t(n));
            ::close(out[0]);
            return said;
        }
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
    return "hung";
}

}  // namespace

std::string OutcomeApart(const std::function<std::string()>& operation) {
    return InChild(operation, false);
}

IdlePipe::IdlePipe(const std::string& path) : path_(path) {
    // handle_ holds no descriptor here: 0 only marks that the FIFO was made, so that the
    // destructor removes it.
    if (::mkfifo(path.c_str(), 0600) == 0) handle_ = 0;
}

IdlePipe::~IdlePipe() {
    if (handle_ != -1) ::unlink(path_.c_str());
}

bool LesserRightsApart() { return true; }

std::optional<std::string> OutcomeWithoutRights(const std::function<std::string()>& operation) {
    return InChild(operation, true);
}

}  // namespace rvm::test
