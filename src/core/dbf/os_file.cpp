/*
 * Lets an open file handle move between owners, and finds an existing file whose name differs from
 * the requested one only in ASCII letter case, in that file's folder.
 */
#include "core/dbf/os_file.h"

#include <filesystem>
#include <utility>

#include "core/file_path.h"

namespace rvm::dbf {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only ASCII letters fold, so "TABLE.DBF" matches "table.dbf", while any other byte, including
// multibyte characters, must match exactly.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace

OsFile::~OsFile() { Close(); }

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), writable_(other.writable_) {
    // The moved-from object no longer refers to the handle, so only the new owner closes it.
    other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
    if (this != &other) {
        // Releases the handle this object held before taking over the other's.
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        writable_ = other.writable_;
        other.fd_ = -1;
    }
    return *this;
}

std::string ResolveFileName(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = PathOf(path);
    // The exact name wins. An error while checking counts as absent, and the folder is scanned.
    if (fs::exists(p, ec)) return path;
    fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string name = TextOf(p.filename());
    // An error opening or stepping through the folder ends the scan. The first case-insensitive
    // match found is returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = TextOf(it->path().filename());
        if (SameNameNoCase(candidate, name))
            return p.has_parent_path() ? TextOf(p.parent_path() / PathOf(candidate)) : candidate;
    }
    return path;
}

}  // namespace rvm::dbf
