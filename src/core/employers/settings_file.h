#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/data_files.h"
#include "core/text/cp1251.h"

namespace rvm {


// One key of the settings file. The program reads and writes its settings
// only through the keys below, so a key is spelt in one place.
struct SettingsKey {
    std::string_view section;
    std::string_view key;
};

namespace settings {
inline constexpr SettingsKey InternalRefCount{"Counter", "InternalRefCount"};
inline constexpr SettingsKey BossName{"Owner", "BossName"};
inline constexpr SettingsKey OwnerName{"Owner", "OwnerName"};
inline constexpr SettingsKey OwnerNo{"Owner", "OwnerNo"};
inline constexpr SettingsKey OwnerNoFlag{"Owner", "OwnerNoFlag"};
inline constexpr SettingsKey AddressK{"Location", "AddressK"};
inline constexpr SettingsKey Address8{"Location", "Address8"};
inline constexpr SettingsKey City{"Location", "City"};
inline constexpr SettingsKey PostCode{"Location", "PostCode"};
inline constexpr SettingsKey Address{"Location", "Address"};
inline constexpr SettingsKey Phone{"Location", "Phone"};
inline constexpr SettingsKey Fax{"Location", "Fax"};
inline constexpr SettingsKey TD{"Location", "TD"};
inline constexpr SettingsKey Name1{"Users", "Name1"};
inline constexpr SettingsKey Name2{"Users", "Name2"};
inline constexpr SettingsKey Name3{"Users", "Name3"};
inline constexpr SettingsKey Egn{"Users", "Egn"};
inline constexpr SettingsKey FlagEgn{"Users", "FlagEgn"};
inline constexpr SettingsKey IdentityCardNo{"Users", "IdentityCardNo"};
inline constexpr SettingsKey IdentityCardDate{"Users", "IdentityCardDate"};

// Every key with its value in a program that has never been configured, in
// the order of that file.
struct TemplateKey {
    SettingsKey key;
    std::string_view value;
};
inline constexpr TemplateKey Template[] = {
    {InternalRefCount, "0"}, {BossName, ""}, {OwnerName, ""},     {OwnerNo, ""},
    {OwnerNoFlag, ""},       {AddressK, ""}, {Address8, ""},      {City, ""},
    {PostCode, ""},          {Address, ""},  {Phone, ""},         {Fax, ""},
    {TD, ""},                {Name1, ""},    {Name2, ""},         {Name3, ""},
    {Egn, ""},               {FlagEgn, "0"}, {IdentityCardNo, ""}, {IdentityCardDate, ""},
};
}  // namespace settings

// The settings file "qm.ini": an initialisation file of [Section] lines and
// key=value lines in Windows-1251, read and written key by key.
//
// Reading and writing share one parse, the one of the Windows routines the
// data folders were written with: sections and keys are found without regard
// to case; only the first section of a name counts, and in it the first line
// of a key; a "[" line without "]" is no section; a value loses the blanks
// around it and one pair of enclosing double or single quotes; no line is a
// comment by its first character (";x=1" simply has the key ";x").
//
// Writing edits the text the way those routines do: the line of the key is
// replaced, a missing key is added after the last line of its section, a
// missing section is added at the end, and every other line keeps its bytes
// and its place. Lines this class writes end with CR LF.
//
// A file holding binary bytes (NUL and other control characters), or a name
// that is not a plain file, is refused with a Bulgarian message instead of
// being read or rewritten.
class SettingsFile {
public:
    // Loads the file; a missing file reads as empty.
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }
    bool Exists() const { return exists_; }

    // The value, at most 255 bytes; empty when the key is missing.
    Cp1251 Get(std::string_view section, std::string_view key) const;
    Cp1251 Get(SettingsKey k) const { return Get(k.section, k.key); }
    // The value as an integer; 0 when the key is missing or not a number.
    int GetInt(std::string_view section, std::string_view key) const;
    int GetInt(SettingsKey k) const { return GetInt(k.section, k.key); }

    // Changes the loaded text; Save writes it.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    void Set(SettingsKey k, std::string_view value) { Set(k.section, k.key, value); }
    // Replaces the file by the changed text in one step: a kill at any moment
    // leaves the former file or the new one, never a part of either.
    void Save() const;
    // Writes the changed text to a temporary file beside the settings file
    // and returns its path, for an operation that renames it into place
    // together with other files.
    std::string SaveToTemporaryFile() const;

    // The whole text as it would be saved.
    const std::string& Bytes() const { return bytes_; }

    // Writes the empty settings of a program that has never been configured.
    static void WriteTemplate(const std::string& path);
    static const std::vector<std::string>& TemplateLines();

    // Throws when the text holds bytes no settings file has.
    static void CheckText(const std::string& path, std::string_view bytes);

private:
    // One line of the text as the parse sees it.
    struct Line {
        enum class Kind : unsigned char { Other, Section, Key };
        std::string text;  // without its end
        std::string end;   // "\r\n", "\n", "\r", or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;  // section name or key, upper-cased
    };
    void Parse();
    // The first line of the first section named `section`, or lines_.size().
    std::size_t FindSection(const std::string& upperSection) const;

    std::string path_;
    bool exists_ = false;
    std::string bytes_;
    std::vector<Line> lines_;
};

}  // namespace rvm
