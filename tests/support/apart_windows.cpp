/*
 * Runs an operation on a detached thread and waits five seconds for the text it sets in a shared
 * promise. IdlePipe makes the server end of a pipe with a name of its own, and the functions that
 * need lesser rights report that they cannot run.
 */
#include "support/apart.h"

#include <windows.h>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace rvm::test {

std::string OutcomeApart(const std::function<std::string()>& operation) {
    // Shared with the thread, which may outlive this call.
    auto said = std::make_shared<std::promise<std::string>>();
    std::future<std::string> outcome = said->get_future();
    // The thread holds its own copies of the promise pointer and of the operation, so it can keep
    // running after this call has returned "hung".
    std::thread([said, operation] {
        try {
            said->set_value(operation());
        } catch (const std::exception& e) {
            said->set_value(std::string("error: ") + e.what());
        } catch (...) {
            said->set_value("error: not a std::exception");
        }
    }).detach();
    if (outcome.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return "hung";
    return outcome.get();
}

IdlePipe::IdlePipe(const std::string&) {
    // Counts the pipes made in this process, so that together with the process id each name
    // differs: the second pipe of process 42 is \\.\pipe\rvm-test-42-2.
    static int made = 0;
    path_ = "\\\\.\\pipe\\rvm-test-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++made);
    const std::wstring name(path_.begin(), path_.end());
    const HANDLE h = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<std::intptr_t>(h);
}

IdlePipe::~IdlePipe() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool LesserRightsApart() { return false; }

std::optional<std::string> OutcomeWithoutRights(const std::function<std::string()>&) {
    return std::nullopt;
}

}  // namespace rvm::test
