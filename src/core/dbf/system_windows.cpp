#include "core/dbf/system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/file_path.h"

namespace rvm::dbf {
namespace {

std::wstring Wide(const std::string& text) { return PathOf(text).wstring(); }

}  // namespace

int ProcessId() { return int(GetCurrentProcessId()); }

// Renames are written through, so the folder needs no separate flush.
// Windows refuses to replace a file while another program has it open, even
// with delete sharing; readers of the program's small files hold them for a
// moment only, so the rename is tried again for a while.
bool RenameReplacing(const std::string& from, const std::string& to) {
    BeforeFileChange(FileChange::Rename);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
            return false;
        Sleep(20);
    }
}

Renamed RenameNoReplace(const std::string& from, const std::string& to) {
    BeforeFileChange(FileChange::Rename);
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return Renamed::Done;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::Taken
                                                                        : Renamed::Failed;
}

bool RemoveFile(const std::string& path) {
    BeforeFileChange(FileChange::Delete);
    return DeleteFileW(Wide(path).c_str()) != 0;
}

void SyncFolder(const std::string&) {}

// Windows keeps access rights in the folder's inheritable lists, which a
// new file gets by itself.
void CopyAccessRights(const std::string&, const std::string&) {}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

std::string RunningProgramPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return TextOf(std::filesystem::path(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

std::vector<std::string> ProgramArguments(int, char**) {
    SetConsoleOutputCP(CP_UTF8);
    // What the tool prints is the same bytes as on Linux: no CR is added.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(TextOf(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return out;
}

}  // namespace rvm::dbf
