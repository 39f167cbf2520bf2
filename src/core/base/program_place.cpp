/*
 * Decides where the program keeps its data and fills a per-user folder from installed templates.
 * FoldersForProgramIn asks InstalledTemplates whether the templates folder beside the program
 * carries the marker file. If it does not, the program folder itself is used. If it does,
 * PerUserFolder picks the folder and CopyMissingTemplates copies each template file the folder
 * lacks, using MakeFolder for the folders and CopyOne's temporary name plus no-replace rename for
 * every file. Each failure throws an Error whose message names the path.
 */
#include "core/base/program_place.h"

#include <algorithm>
#include <system_error>

#include "core/dbf/system.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm {
namespace fs = std::filesystem;

namespace {

void MakeFolder(const fs::path& folder) {
    // The final is_directory test also throws when an existing non-folder occupies the path, not
    // only when creation reports an error.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        throw Error(Format("Не мога да създам папката %s", TextOf(folder)));
}

void CopyOne(const fs::path& from, const fs::path& to) {
    // The temporary name starts with a dot and carries the target's name and the process id, e.g.
    // ".settings.ini.4242.copying", so two processes copying the same template write different
    // files.
    const fs::path partial = to.parent_path() / PathOf(Format(".%s.%d.copying",
                                                              TextOf(to.filename()),
                                                              dbf::ProcessId()));
    std::error_code ec;
    dbf::BeforeFileChange(dbf::FileChange::Write);
    // overwrite_existing lets a leftover temporary file with the same name be written over instead
    // of failing the copy.
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    // Never over a file that appeared meanwhile (another copy of the program
    // starting at the same moment).
    const bool copied =
        !ec && dbf::RenameNoReplace(TextOf(partial), TextOf(to)) != dbf::Renamed::Failed;
    // The temporary file is removed whatever happened; after a rename it no longer exists, and the
    // error from remove is ignored through ec.
    dbf::BeforeFileChange(dbf::FileChange::Delete);
    fs::remove(partial, ec);
    if (!copied)
        throw Error(Format("Не мога да копирам файла %s в %s", TextOf(from), TextOf(to)));
}

}  // namespace

fs::path InstalledTemplates(const fs::path& programDir) {
    // lexically_normal folds the "..", so a program in "/usr/bin" gives "/usr/share/rvm".
    const fs::path templates = (programDir / InstalledTemplatesRelative).lexically_normal();
    std::error_code ec;
    // Only the marker decides; a templates folder without it yields the empty path that callers
    // read as a portable copy.
    return fs::is_regular_file(templates / InstalledMarkerName, ec) ? templates : fs::path();
}

fs::path PerUserFolder(const char* xdgDataHome, const char* home) {
    // An empty or relative value is not absolute and falls through, e.g. XDG_DATA_HOME "data" with
    // HOME "/home/u" gives "/home/u/.local/share/rvm".
    if (xdgDataHome && PathOf(xdgDataHome).is_absolute()) return PathOf(xdgDataHome) / "rvm";
    if (home && PathOf(home).is_absolute()) return PathOf(home) / ".local/share/rvm";
    throw Error("Не е зададена домашна папка (HOME)");
}

std::vector<std::string> CopyMissingTemplates(const fs::path& templates, const fs::path& folder) {
    std::vector<std::string> copied;
    MakeFolder(folder);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(templates, ec), end; it != end; it.increment(ec)) {
        // A directory that cannot be read stops the walk; files copied before that stay, and the
        // error is thrown after the loop.
        if (ec) break;
        const fs::path relative = it->path().lexically_relative(templates);
        const fs::path target = folder / relative;
        // A file that cannot even be looked at is taken as missing; copying
        // it then fails with a message naming it.
        std::error_code looked;
        if (it->is_directory(looked)) {
            MakeFolder(target);
        } else if (relative != InstalledMarkerName &&
                   !fs::exists(fs::symlink_status(target, looked))) {
            CopyOne(it->path(), target);
            // Named alike on every system, as the tool prints them.
            const std::u8string name = relative.generic_u8string();
            // The UTF-8 bytes are moved into a std::string one byte per char.
            copied.push_back(std::string(name.begin(), name.end()));
        }
    }
    if (ec) throw Error(Format("Не мога да прочета папката %s", TextOf(templates)));
    // Sorted because the order of a recursive directory walk is unspecified.
    std::sort(copied.begin(), copied.end());
    return copied;
}

AppFolders FoldersForProgramIn(const fs::path& programDir) {
    const fs::path templates = InstalledTemplates(programDir);
    if (templates.empty()) return AppFolders(programDir);
    const fs::path folder = PerUserFolder();
    CopyMissingTemplates(templates, folder);
    return AppFolders(folder);
}

fs::path RunningProgramDir() { return PathOf(dbf::RunningProgramPath()).parent_path(); }

}  // namespace rvm
