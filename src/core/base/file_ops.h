#pragma once

#include <string>

#include "core/error.h"

namespace rvm {

// File operations of the data folder with the semantics of the system the data
// folders come from: names are found without regard to case, and a rename never
// replaces an existing file.

// True when the file exists under this name in any letter case.
bool FileExists(const std::string& path);

// Renames `from` (found in any letter case) to `to`. False, with nothing
// changed, when `from` is missing, when a file named `to` in any letter case
// already exists, or when the system refuses.
bool RenameFile(const std::string& from, const std::string& to);

// Deletes the file (found in any letter case); false when it could not.
bool DeleteFile(const std::string& path);

// `stem` + `extension` when no such file exists, otherwise the first free
// name of `stem` + "_2" + `extension`, `stem` + "_3" + `extension`, ...
std::string FreeFileName(const std::string& stem, const std::string& extension);

// The error of a rename that could not be done:
// "Не мога да преименувам файла %s на %s".
Error CannotRename(const std::string& from, const std::string& to);

// Renames or throws CannotRename.
void RenameFileOrThrow(const std::string& from, const std::string& to);

}  // namespace rvm
