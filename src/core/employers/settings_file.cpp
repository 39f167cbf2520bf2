/*
 * Reads an initialisation-style settings file into a list of lines, each keeping its text and its
 * original line end. Each line is classed as a section, a key or another line, with an upper-cased
 * name for case-blind lookup. Get and GetInt scan from the first matching section up to the next
 * section line. Set edits the line list and rebuilds bytes_ from it, so Bytes, Save and
 * SaveToTemporaryFile see the latest edit. The constructor resolves the path, refuses non-regular
 * files and binary content, then parses.
 */
#include "core/employers/settings_file.h"

#include <optional>

#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/dbf/errors.h"
#include "core/error.h"
#include "core/text/trim.h"

namespace rvm {
namespace {

// Get cuts each value to this many bytes.
constexpr std::size_t kMaxValueLength = 255;

// Lines of the settings file end in blanks or tabs.
std::string_view TrimLine(std::string_view s) { return Trim(s, Blanks::SpaceOrTab); }

// Only ASCII letters change; Windows-1251 Cyrillic bytes stay as they are, so names match without
// regard to case only in Latin letters.
std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// The value part of a key line: blanks around it and one pair of enclosing
// quotes removed.
std::string_view ValueOf(std::string_view text) {
    // The first '=' splits key from value, so a value may itself hold '='; a line without '=' has
    // an empty value.
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view v = TrimLine(text.substr(eq + 1));
    // Quotes are removed only when the first and last characters are the same quote: 'ab' gives
    // ab, while 'ab" keeps both quote marks.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

[[noreturn]] void NotAFile(const std::string& path) {
    throw Error(Format("Файлът с настройки %s не може да бъде прочетен: "
                       "това не е обикновен файл. Преименувайте го или го изтрийте.",
                       path));
}

// The whole file, or nullopt when there is none; a pipe or a device under
// the name cannot hold the program up.
std::optional<std::string> ReadSettingsBytes(const std::string& path) {
    std::string bytes;
    switch (dbf::ReadRegularFile(path, bytes)) {
        case dbf::FileRead::Read: return bytes;
        case dbf::FileRead::Missing: return std::nullopt;
        // NotAFile never returns, so this case cannot fall through into Unreadable.
        case dbf::FileRead::NotAFile: NotAFile(path);
        case dbf::FileRead::Unreadable: break;
    }
    // Unreadable leaves the switch and is reported as access denied.
    throw dbf::AccessDenied(path);
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {
    path_ = dbf::ResolveFileName(path_);
    std::optional<std::string> bytes = ReadSettingsBytes(path_);
    // A missing file leaves exists_ false and no lines, so every Get reads empty and Set starts a
    // new text.
    if (!bytes) return;
    exists_ = true;
    bytes_ = std::move(*bytes);
    CheckText(path_, bytes_);
    Parse();
}

void SettingsFile::CheckText(const std::string& path, std::string_view bytes) {
    // Bytes are read as unsigned, so Cyrillic bytes of 0x80 and above pass.
    for (unsigned char c : bytes) {
        // Tab, line ends and the end-of-file mark of old editors are text.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1A)
            throw Error(Format("Файлът с настройки %s е повреден (съдържа двоични данни). "
                               "Изтрийте го или го заменете с копие.",
                               path));
    }
}

void SettingsFile::Parse() {
    lines_.clear();
    std::size_t i = 0;
    while (i < bytes_.size()) {
        // CR, LF and CR LF each end a line: "a" CR LF "b" gives lines "a" and "b", while "a" CR CR
        // gives "a" and then an empty line.
        std::size_t j = bytes_.find_first_of("\r\n", i);
        Line line;
        if (j == std::string::npos) {
            line.text = bytes_.substr(i);
            i = bytes_.size();
        } else {
            line.text = bytes_.substr(i, j - i);
            std::size_t endLength =
                (bytes_[j] == '\r' && j + 1 < bytes_.size() && bytes_[j + 1] == '\n') ? 2 : 1;
            line.end = bytes_.substr(j, endLength);
            i = j + endLength;
        }
        std::string_view t = TrimLine(line.text);
        std::size_t close = t.find(']');
        // Text after ']' is ignored. A "[a" line without ']' becomes a key line named "[A".
        if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
            line.kind = Line::Kind::Section;
            line.name = AsciiUpper(TrimLine(t.substr(1, close - 1)));
        } else if (!t.empty()) {
            line.kind = Line::Kind::Key;
            // Without '=', the whole trimmed line is the key name.
            line.name = AsciiUpper(TrimLine(t.substr(0, t.find('='))));
        }
        // Blank lines stay Other and keep their place and bytes when the text is rebuilt.
        lines_.push_back(std::move(line));
    }
}

std::size_t SettingsFile::FindSection(const std::string& upperSection) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Kind::Section && lines_[i].name == upperSection) return i;
    // Callers start at the returned index plus one, so a missing section makes their loops run
    // zero times.
    return lines_.size();
}

Cp1251 SettingsFile::Get(std::string_view section, std::string_view key) const {
    const std::string upperKey = AsciiUpper(key);
    for (std::size_t i = FindSection(AsciiUpper(section)) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section) break;
        if (lines_[i].kind != Line::Kind::Key || lines_[i].name != upperKey) continue;
        std::string_view value = ValueOf(lines_[i].text);
        // Only the first matching key of the section counts; later duplicates are never read.
        return std::string(value.substr(0, kMaxValueLength));
    }
    return {};
}

int SettingsFile::GetInt(std::string_view section, std::string_view key) const {
    const Cp1251 value = Get(section, key);
    std::string_view t = TrimLine(value);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return 0;
    long long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // Any magnitude above 2147483647 reads as 0, so "-2147483648" also gives 0; "12a" or a
        // lone sign gives 0 too.
        if (v > 2147483647LL) return 0;
    }
    return int(negative ? -v : v);
}

void SettingsFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string upperKey = AsciiUpper(key);
    std::size_t at = FindSection(AsciiUpper(section));
    // A missing section is appended at the end of the text together with its key, both ending in
    // CR LF.
    if (at == lines_.size()) {
        // A last line without an end gets one before the new section.
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
        lines_.push_back({"[" + std::string(section) + "]", "\r\n", Line::Kind::Section,
                          AsciiUpper(section)});
        lines_.push_back({std::string(key) + "=" + std::string(value), "\r\n", Line::Kind::Key,
                          upperKey});
    } else {
        // Blank and other lines at the end of a section are passed over, so a new key goes
        // straight after the section's last key or section line and before any trailing blanks.
        std::size_t insertAt = at + 1;  // after the last non-blank line of the section
        bool replaced = false;
        for (std::size_t i = at + 1; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            if (line.kind == Line::Kind::Section) break;
            if (line.kind == Line::Kind::Key && line.name == upperKey) {
                // Keep the key as the file spells it.
                std::string_view t = TrimLine(line.text);
                // Everything after '=' is replaced, quotes and blanks included, and the line end
                // becomes CR LF.
                line.text = std::string(TrimLine(t.substr(0, t.find('=')))) + "=" + std::string(value);
                line.end = "\r\n";
                replaced = true;
                break;
            }
            if (line.kind != Line::Kind::Other) insertAt = i + 1;
        }
        if (!replaced) {
            // The line before the insertion point may lack an end when the section closes the file
            // without a final line end.
            if (lines_[insertAt - 1].end.empty()) lines_[insertAt - 1].end = "\r\n";
            lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt),
                          Line{std::string(key) + "=" + std::string(value), "\r\n",
                               Line::Kind::Key, upperKey});
        }
    }
    bytes_.clear();
    // Every line is written back in order, so untouched lines keep their exact bytes.
    for (const auto& line : lines_) bytes_ += line.text + line.end;
}

// The true argument lets the save replace an existing file, unlike WriteTemplate.
void SettingsFile::Save() const { dbf::WriteFileAtomically(path_, bytes_, true); }

std::string SettingsFile::SaveToTemporaryFile() const {
    return dbf::WriteTemporaryFileBeside(path_, bytes_);
}

const std::vector<std::string>& SettingsFile::TemplateLines() {
    // The list is built once, on first use. A section line is emitted whenever a key's section
    // differs from the previous key's, so keys of one section must stay adjacent in Template to
    // share one header.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::string_view section;
        for (const auto& [key, value] : settings::Template) {
            if (key.section != section) out.push_back("[" + std::string(key.section) + "]");
            section = key.section;
            out.push_back(std::string(key.key) + "=" + std::string(value));
        }
        return out;
    }();
    return lines;
}

void SettingsFile::WriteTemplate(const std::string& path) {
    std::string bytes;
    // Every template line ends with CR LF, like lines written by Set.
    for (const auto& line : TemplateLines()) bytes += line + "\r\n";
    // Never over a settings file that appeared meanwhile.
    dbf::WriteFileAtomically(path, bytes, false);
}

}  // namespace rvm
