/*
 * Gives Peer and RunProgram their Windows form: Start builds a quoted command line and calls
 * CreateProcessW with inheritable pipe handles as the child's standard streams, and WaitFor blocks
 * until the process ends, reads its exit code and closes its handle. Peer holds the process handle
 * and its two pipe ends. Finish closes the stdin pipe, waits, then closes the output pipe, and
 * resets pid_ to -1 so later calls return at once.
 */
#include "support/peer.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "core/file_path.h"

namespace rvm::test {
namespace {

// One command line as the C runtime of the child splits it again.
std::wstring CommandLine(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const auto& a : argv) {
        if (!line.empty()) line += L' ';
        line += L'"';
        // Backslashes are held back until the next character shows how to write them: doubled plus
        // one before a quote, unchanged before anything else, doubled before the closing quote, so
        // an argument ending in one backslash comes out as two before the quote, and the quote is
        // not escaped.
        std::size_t backslashes = 0;
        for (wchar_t c : PathOf(a).wstring()) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

HANDLE Start(const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err = nullptr) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    // A null handle means the child shares this process's own stream.
    si.hStdInput = in ? in : GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out ? out : GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = err ? err : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring line = CommandLine(argv);
    const std::wstring program = PathOf(argv[0]).wstring();
    // Inheritance is on so the child receives the pipe ends in `si`; CreateProcessW may change the
    // command-line buffer, hence the writable copy.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &si, &pi))
        throw std::runtime_error("cannot start " + argv[0]);
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

int WaitFor(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return int(code);
}

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

// The pipe ends are kept as numbers in the members the POSIX side uses for
// descriptors; the process handle stands in `pid_`.
Peer::Peer(const std::vector<std::string>& argv) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, toChild = nullptr, fromChild = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &toChild, &inherit, 0) ||
        !CreatePipe(&fromChild, &childOut, &inherit, 0))
        throw std::runtime_error("pipe");
    // The parent's ends are made non-inheritable; otherwise the child would hold its own stdin
    // writer open and never see the end of its input.
    SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
    HANDLE process = Start(argv, childIn, childOut);
    // Closing the child's ends here lets ReadFile on out_ fail once the child exits instead of
    // blocking.
    CloseHandle(childIn);
    CloseHandle(childOut);
    pid_ = reinterpret_cast<std::intptr_t>(process);
    in_ = reinterpret_cast<std::intptr_t>(toChild);
    out_ = reinterpret_cast<std::intptr_t>(fromChild);
}

Peer::~Peer() { Finish(); }

std::string Peer::ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(AsHandle(out_), &c, 1, &got, nullptr) && got == 1) {
        if (c == '\n') break;
        // Carriage returns are dropped so CRLF lines read like POSIX ones.
        if (c != '\r') line += c;
    }
    return line;
}

int Peer::Finish() {
    if (pid_ < 0) return -1;
    CloseHandle(AsHandle(in_));
    const int code = WaitFor(AsHandle(pid_));
    CloseHandle(AsHandle(out_));
    pid_ = -1;
    return code;
}

void Peer::Kill() {
    if (pid_ < 0) return;
    TerminateProcess(AsHandle(pid_), 1);
    Finish();
}

void KillThisProcess() {
    TerminateProcess(GetCurrentProcess(), 137);
    std::_Exit(137);  // not reached: the process ends in the call above
}

int RunProgram(const std::vector<std::string>& argv, std::string& output, bool errorsToo) {
    output.clear();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE process = nullptr;
    try {
        process = Start(argv, nullptr, writeEnd, errorsToo ? writeEnd : nullptr);
    } catch (const std::runtime_error&) {
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return -1;
    }
    CloseHandle(writeEnd);
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(readEnd);
    return WaitFor(process);
}

int RunProgram(const std::vector<std::string>& argv) {
    try {
        return WaitFor(Start(argv, nullptr, nullptr));
    } catch (const std::runtime_error&) {
        return -1;
    }
}

}  // namespace rvm::test
