/*
 * Creates, recognises and clears away temporary files named "~rvm" + base-36 digits + ".tmp" in
 * the folder of a target file, and uses them to replace files whole. WriteTemp writes and syncs
 * the bytes into a new such file and keeps it open without sharing. WriteFileAtomically then
 * renames it onto the target and syncs the folder, while WriteTemporaryFileBeside leaves the
 * rename to its caller. RemoveLeftoverTempFiles deletes only those temporary files that an
 * exclusive open shows nobody holds.
 */
#include "core/dbf/temp_file.h"

#include <chrono>
#include <filesystem>

#include "core/dbf/errors.h"
#include "core/dbf/os_file.h"
#include "core/dbf/system.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm::dbf {
namespace {

constexpr std::string_view kPrefix = "~rvm";
constexpr std::string_view kSuffix = ".tmp";

// Digits come most significant first and in lower case only, so IsTempFileName accepts them; zero
// gives "0" because the loop runs at least once. Example: 71 = 1·36 + 35 gives "1z".
std::string Base36(std::uint64_t v) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[v % 36]);
        v /= 36;
    } while (v);
    return out;
}

// A bare file name has no parent, so its folder is the current one.
std::filesystem::path FolderOf(const std::string& path) {
    std::filesystem::path dir = PathOf(path).parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

std::string NewTempPathBeside(const std::string& path) {
    static std::uint64_t sequence = 0;
    const std::filesystem::path dir = FolderOf(path);
    // The seed mixes the steady clock with the process id shifted up 40 bits, so separate
    // processes start from different names; the static sequence moves on with each candidate
    // tried. Names already present are skipped, and an error from exists counts as not present.
    std::uint64_t seed =
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (std::uint64_t(ProcessId()) << 40);
    std::error_code ec;
    std::string candidate;
    do {
        candidate = TextOf(
            dir / (std::string(kPrefix) + Base36(seed + sequence++) + std::string(kSuffix)));
    } while (std::filesystem::exists(PathOf(candidate), ec));
    return candidate;
}

bool IsTempFileName(std::string_view name) {
    // The part between prefix and suffix must hold at least one character, and each one must be a
    // digit or a lower-case letter.
    if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    for (char c : name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

void SyncFolderOf(const std::string& path) { SyncFolder(TextOf(FolderOf(path))); }

namespace {

// A new temporary file beside `path` holding `bytes` on disk, with the
// permissions of `path` when it exists; still open, held without sharing.
OsFile WriteTemp(const std::string& path, std::string_view bytes, std::string& temp) {
    temp = NewTempPathBeside(path);
    try {
        // On any failure the part-written temporary file is removed and the error is reported
        // against the target path, not the temporary one.
        OsFile file = OsFile::Create(temp, false);
        CopyAccessRights(path, temp);
        file.WriteAt(0, bytes.data(), bytes.size());
        file.Sync();
        return file;
    } catch (const Error&) {
        RemoveFile(temp);
        throw CouldNotCreate(path);
    }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool replace) {
    std::string temp;
    // Held until it has its final name, so that a clean-up run elsewhere
    // leaves it alone.
    OsFile file = WriteTemp(path, bytes, temp);
    // Only RenameNoReplace can report Renamed::Taken. In that case the temporary file is closed
    // and removed, and the call returns false without touching path.
    const Renamed renamed = replace ? (RenameReplacing(temp, path) ? Renamed::Done
                                                                    : Renamed::Failed)
                                    : RenameNoReplace(temp, path);
    if (renamed != Renamed::Done) {
        file.Close();
        RemoveFile(temp);
        if (renamed == Renamed::Taken) return false;
        throw CouldNotCreate(path);
    }
    SyncFolderOf(path);
    return true;
}

std::string WriteTemporaryFileBeside(const std::string& path, std::string_view bytes) {
    std::string temp;
    WriteTemp(path, bytes, temp);
    SyncFolderOf(temp);
    return temp;
}

int RemoveLeftoverTempFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    // An error while listing ends the scan quietly. Entries without the temporary name form, and
    // entries that are not regular files, are passed over.
    for (fs::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = TextOf(it->path().filename());
        if (!IsTempFileName(name) || !it->is_regular_file(ec)) continue;
        try {
            // Whoever writes a temporary file holds it without sharing; an
            // exclusive opening succeeds only once nobody does.
            OsFile probe = OsFile::Open(TextOf(it->path()), false, OsFile::Share::Exclusive);
            probe.Close();
        } catch (const Error&) {
            continue;
        }
        if (RemoveFile(TextOf(it->path()))) ++removed;
    }
    // Appending "/x" makes FolderOf yield the folder itself.
    if (removed > 0) SyncFolderOf(folder + "/x");
    return removed;
}

}  // namespace rvm::dbf
