#include "core/employers/settings_file.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <fstream>
#include <iterator>

#include "core/dbf/os_file.h"
#include "core/error.h"

namespace rvm {
namespace {

constexpr std::size_t kMaxValueLength = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// One line of the file: its text and its line end ("\r\n", "\n", "\r" or ""
// for a last line without one).
struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t j = bytes.find_first_of("\r\n", i);
        Line line;
        if (j == std::string::npos) {
            line.text = bytes.substr(i);
            i = bytes.size();
        } else {
            line.text = bytes.substr(i, j - i);
            std::size_t endLength = (bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ? 2 : 1;
            line.end = bytes.substr(j, endLength);
            i = j + endLength;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The section name of a "[name]" line.
bool SectionOf(std::string_view text, std::string_view& name) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// The key of a "key=value" line.
bool KeyOf(std::string_view text, std::string_view& key) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '#') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    key = Trim(t.substr(0, eq));
    return !key.empty();
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {
    path_ = dbf::ResolveFileName(path_);
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    exists_ = true;
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    CheckText(path_, bytes_);
}

void SettingsFile::CheckText(const std::string& path, std::string_view bytes) {
    for (unsigned char c : bytes) {
        // Tab, line ends and the end-of-file mark of old editors are text.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1A)
            throw Error(Format("Файлът с настройки %s е повреден (съдържа двоични данни). "
                               "Изтрийте го или го заменете с копие.",
                               path));
    }
}

Cp1251 SettingsFile::Get(std::string_view section, std::string_view key) const {
    CSimpleIniA ini(/*isUtf8=*/false, /*multiKey=*/true, /*multiLine=*/false);
    ini.SetUnicode(false);
    ini.SetSpaces(false);
    if (ini.LoadData(bytes_.data(), bytes_.size()) < 0) return {};
    const std::string s(section), k(key);
    const char* value = ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!value) return {};
    std::string out(value);
    if (out.size() > kMaxValueLength) out.resize(kMaxValueLength);
    return out;
}

int SettingsFile::GetInt(std::string_view section, std::string_view key) const {
    std::string_view t = Trim(Get(section, key));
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
        if (v > 2147483647LL) return 0;
    }
    return int(negative ? -v : v);
}

void SettingsFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::vector<Line> lines = SplitLines(bytes_);
    const Line newLine{std::string(key) + "=" + std::string(value), "\r\n"};

    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0;  // after the last non-blank line of the section
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string_view name;
        if (SectionOf(lines[i].text, name)) {
            if (inSection) break;  // the first section of that name is the one
            inSection = SameNoCase(name, section);
            if (inSection) {
                sectionFound = true;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        std::string_view k;
        if (KeyOf(lines[i].text, k) && SameNoCase(k, key)) {
            // Keep the key as the file spells it.
            std::string_view t = lines[i].text;
            std::size_t eq = t.find('=');
            lines[i].text = std::string(Trim(t.substr(0, eq))) + "=" + std::string(value);
            lines[i].end = "\r\n";
            done = true;
        } else if (!Trim(lines[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (!sectionFound) {
            insertAt = lines.size();
            lines.insert(lines.begin() + std::ptrdiff_t(insertAt),
                         Line{"[" + std::string(section) + "]", "\r\n"});
            ++insertAt;
        }
        lines.insert(lines.begin() + std::ptrdiff_t(insertAt), newLine);
        // The line before the new one may have been the last line without an end.
        if (insertAt > 0 && lines[insertAt - 1].end.empty()) lines[insertAt - 1].end = "\r\n";
    }
    bytes_.clear();
    for (const auto& line : lines) bytes_ += line.text + line.end;
}

void SettingsFile::Save() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), std::streamsize(bytes_.size()));
    out.close();
    if (!out) throw Error(Format("Could not create file %s", path_));
}

const std::vector<std::string>& SettingsFile::TemplateLines() {
    static const std::vector<std::string> lines = {
        "[Counter]", "InternalRefCount=0", "[Owner]", "BossName=", "OwnerName=", "OwnerNo=",
        "OwnerNoFlag=", "[Location]", "AddressK=", "Address8=", "City=", "PostCode=",
        "Address=", "Phone=", "Fax=", "TD=", "[Users]", "Name1=", "Name2=", "Name3=", "Egn=",
        "FlagEgn=0", "IdentityCardNo=", "IdentityCardDate=",
    };
    return lines;
}

void SettingsFile::WriteTemplate(const std::string& path) {
    std::string bytes;
    for (const auto& line : TemplateLines()) bytes += line + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw Error(Format("Could not create file %s", path));
}

}  // namespace rvm
