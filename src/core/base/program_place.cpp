#include "core/base/program_place.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "core/error.h"

namespace rvm {
namespace fs = std::filesystem;

namespace {

void MakeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw Error(Format("Не мога да създам папката %s", folder.string()));
}

void CopyOne(const fs::path& from, const fs::path& to) {
    const fs::path partial =
        to.parent_path() / Format(".%s.%d.copying", to.filename().string(), ::getpid());
    std::error_code ec;
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    // A link and not a rename: a file that appeared meanwhile (another copy
    // of the program starting at the same moment) is not replaced.
    if (!ec && ::link(partial.c_str(), to.c_str()) != 0 && errno != EEXIST)
        ec = std::error_code(errno, std::generic_category());
    fs::remove(partial);
    if (ec) throw Error(Format("Не мога да копирам файла %s в %s", from.string(), to.string()));
}

}  // namespace

fs::path InstalledTemplates(const fs::path& programDir) {
    const fs::path templates = (programDir / InstalledTemplatesRelative).lexically_normal();
    std::error_code ec;
    return fs::is_regular_file(templates / InstalledMarkerName, ec) ? templates : fs::path();
}

fs::path PerUserFolder(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "rvm";
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local/share/rvm";
    throw Error("Не е зададена домашна папка (HOME)");
}

fs::path PerUserFolder() { return PerUserFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

std::vector<std::string> CopyMissingTemplates(const fs::path& templates, const fs::path& folder) {
    std::vector<std::string> copied;
    MakeFolder(folder);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(templates, ec), end; it != end; it.increment(ec)) {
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
            copied.push_back(relative.string());
        }
    }
    if (ec) throw Error(Format("Не мога да прочета папката %s", templates.string()));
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

fs::path RunningProgramDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

}  // namespace rvm
