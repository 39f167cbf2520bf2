#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// What the program asks of the operating system about files by name, beyond
// an open file (os_file.h). One implementation per system, chosen by the
// build (system_posix.cpp, system_windows.cpp); every path is UTF-8.

namespace rvm::dbf {

// The kinds of system call by which the program changes files on disk.
enum class FileChange { Write, Flush, Truncate, Rename, Delete, Link };

// Called just before each such call, when set. The program never sets it:
// the crash tests' folder peer does, to end its process at a chosen call
// where no system tracer is at hand (Windows). Unset it costs one load and
// one test per call, next to a system call.
using FileChangeHook = void (*)(FileChange);

inline std::atomic<FileChangeHook> fileChangeHook{nullptr};

inline void SetFileChangeHook(FileChangeHook hook) { fileChangeHook.store(hook); }

inline void BeforeFileChange(FileChange kind) {
    if (const FileChangeHook hook = fileChangeHook.load(std::memory_order_relaxed)) hook(kind);
}

// This program's process number, for names that must differ between two
// copies of the program.
int ProcessId();

// Renames `from` to `to`, replacing a file named `to`. False when the
// system refuses.
bool RenameReplacing(const std::string& from, const std::string& to);

enum class Renamed { Done, Taken, Failed };
// Renames `from` to `to` only while nothing is named `to`, in one step, so
// that a file another program puts there at the same moment is never
// replaced: Taken then.
Renamed RenameNoReplace(const std::string& from, const std::string& to);

// Deletes the file. False when there is none or the system refuses.
bool RemoveFile(const std::string& path);

// Makes the renames and creations in `folder` durable, where the system
// needs to be told.
void SyncFolder(const std::string& folder);

// Gives `to` the access rights of `from` where the system keeps them as
// file modes; does nothing when `from` does not exist.
void CopyAccessRights(const std::string& from, const std::string& to);

// A C stream on the file, as std::fopen, for a UTF-8 path.
std::FILE* OpenStream(const std::string& path, const char* mode);

// The full path of the running program file.
std::string RunningProgramPath();

// The local time of `t`, as localtime_r gives it.
std::tm LocalTime(std::time_t t);

// The command line's arguments as UTF-8 (Windows hands `argv` over in its
// narrow code page), and standard output and error set to carry UTF-8 bytes
// as they are (no CR added before a line feed on Windows).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace rvm::dbf
