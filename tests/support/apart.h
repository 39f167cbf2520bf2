#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rvm::test {

// What `operation` returned, run apart from the test so that it can hold
// the test up no longer than five seconds: "hung" when it has not ended by
// then, "error: " and the message when it threw. On POSIX it runs in a
// forked child (killed when it hangs); Windows cannot fork, and there it
// runs on a thread of its own, left behind when it hangs (an opening that
// waits on a pipe ends when the test closes the pipe).
std::string OutcomeApart(const std::function<std::string()>& operation);

// Whether OutcomeWithoutRights can run anything here.
bool LesserRightsApart();
inline constexpr const char* kNoLesserRights =
    "no process with lesser rights here: Windows keeps rights in access lists, which Wine "
    "does not enforce, and a read-only folder does not stop writes there";

// The same in a child process that has given up the rights of the
// superuser (running as "nobody"), so that file permissions bind; without
// such rights to give up it only runs apart. Nothing (nullopt) where no
// process can be forked with lesser rights: on Windows, whose access lists
// Wine does not enforce anyway.
std::optional<std::string> OutcomeWithoutRights(const std::function<std::string()>& operation);

// A pipe that nobody writes to, standing where a file is expected: reading
// it would wait for ever. On POSIX a FIFO at `path`; Windows cannot put a
// pipe in a folder, so there it is a named pipe of a name of its own
// (\\.\pipe\...), which Path() gives. Closed (and the FIFO removed) at the
// end.
class IdlePipe {
public:
    explicit IdlePipe(const std::string& path);
    ~IdlePipe();
    IdlePipe(const IdlePipe&) = delete;
    IdlePipe& operator=(const IdlePipe&) = delete;

    bool Made() const { return handle_ != -1; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::intptr_t handle_ = -1;  // the pipe's server end on Windows
};

}  // namespace rvm::test
