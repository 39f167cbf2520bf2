#pragma once

#include <string>
#include <string_view>

namespace rvm::dbf {

// Files are replaced by writing the new contents beside them under a
// temporary name and renaming that over the old name, so that a kill or a
// power cut leaves either the old file or the new one under the name, never a
// part of either. Temporary files carry one recognisable form of name,
// "~rvm" + letters and digits + ".tmp", so that those left behind by a killed
// run can be told apart from the user's files and removed.

// A name of that form in the folder of `path` that no file has yet.
std::string NewTempPathBeside(const std::string& path);

// True for a file name (without folder) of the form above.
bool IsTempFileName(std::string_view name);

// Makes renames and creations in the folder of `path` durable.
void SyncFolderOf(const std::string& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it to `path`. With `replace` an existing file is replaced (its
// permissions are kept); without it the call returns false and changes
// nothing when `path` exists. Throws "Could not create file %s" when the
// file cannot be written.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replace);

// Writes `bytes` to a new temporary file beside `path`, flushes it to disk
// and returns its path; the caller renames it into place. Throws "Could not
// create file %s".
std::string WriteTemporaryFileBeside(const std::string& path, std::string_view bytes);

// Deletes the temporary files in `folder` that no running program holds open
// (a program writing one keeps it locked until it has renamed it). Returns
// how many were deleted.
int RemoveLeftoverTempFiles(const std::string& folder);

}  // namespace rvm::dbf
