#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/globals.h"

namespace rvm {

// Where the program keeps its data. A portable folder (build/dist, or a copy
// of it anywhere) keeps tables and settings beside the program file, as it
// always has. An installed copy cannot write beside /usr/bin/rvm, so it works
// in a per-user folder made on first start from the read-only templates the
// package puts into <prefix>/share/rvm. The package marks that folder with a
// file of its own, so that only a real installation switches to the per-user
// folder and a portable folder stays portable wherever it is copied.

// The templates folder relative to the folder of the program file, and the
// marker file in it.
inline constexpr const char* InstalledTemplatesRelative = "../share/rvm";
inline constexpr const char* InstalledMarkerName = "installed-copy";

// The templates folder of an installed copy whose program file lies in
// `programDir`; empty when the program runs from a portable folder.
std::filesystem::path InstalledTemplates(const std::filesystem::path& programDir);

// "$XDG_DATA_HOME/rvm", or "$HOME/.local/share/rvm" when XDG_DATA_HOME is
// unset, empty or not absolute (the XDG base-directory rule). nullptr stands
// for an unset variable. Throws when neither gives an absolute folder.
std::filesystem::path PerUserFolder(const char* xdgDataHome, const char* home);
// The per-user folder of this system: the above from the process's
// environment, and on Windows "%APPDATA%\\rvm" (one file per system,
// program_place_posix.cpp and program_place_windows.cpp).
std::filesystem::path PerUserFolder();

// Copies every file of `templates` (its subfolders too) that `folder` lacks,
// making the folders on the way. A file that is already there is never
// replaced: the user's tables, settings and reworded report project stay as
// they are. A copy is written under a temporary name and renamed, so a start
// that was killed halfway leaves no half file that the next start would take
// as present. Returns the copied files' paths relative to `folder`, sorted,
// with '/' between folder names on every system.
// The marker file is not copied.
std::vector<std::string> CopyMissingTemplates(const std::filesystem::path& templates,
                                              const std::filesystem::path& folder);

// The program's folders for a program file in `programDir`: the per-user
// folder, first filled from the templates, when the copy is installed;
// `programDir` itself otherwise.
AppFolders FoldersForProgramIn(const std::filesystem::path& programDir);

// The folder of the running program file.
std::filesystem::path RunningProgramDir();

}  // namespace rvm
