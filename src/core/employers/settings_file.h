#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/cp1251.h"

namespace rvm {

inline constexpr const char* SettingsFileName = "qm.ini";

// The settings file "qm.ini": an initialisation file of [Section] lines and
// key=value lines in Windows-1251, read and written key by key.
//
// Reading goes through SimpleIni (sections and keys without regard to case;
// with a key given twice the first one counts). Writing edits the file in place
// the way the system's initialisation-file routines do: the line of the key is
// replaced, a missing key is added after the last line of its section, a
// missing section is added at the end, and every other line keeps its bytes and
// its place. Lines this class writes end with CR LF.
//
// A file holding binary bytes (NUL and other control characters) is refused
// with a Bulgarian message instead of being rewritten around them.
class SettingsFile {
public:
    // Loads the file; a missing file reads as empty.
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }
    bool Exists() const { return exists_; }

    // The value, at most 255 bytes; empty when the key is missing.
    Cp1251 Get(std::string_view section, std::string_view key) const;
    // The value as an integer; 0 when the key is missing or not a number.
    int GetInt(std::string_view section, std::string_view key) const;

    // Changes the loaded text; Save writes it.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    void Save() const;

    // The whole text as it would be saved.
    const std::string& Bytes() const { return bytes_; }

    // Writes the empty settings of a program that has never been configured.
    static void WriteTemplate(const std::string& path);
    static const std::vector<std::string>& TemplateLines();

    // Throws when the text holds bytes no settings file has.
    static void CheckText(const std::string& path, std::string_view bytes);

private:
    std::string path_;
    bool exists_ = false;
    std::string bytes_;
};

}  // namespace rvm
