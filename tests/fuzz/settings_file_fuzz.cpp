// Loads arbitrary bytes as the settings file, reads the keys of the settings
// template, then sets one generated key and checks that it reads back, from
// the changed text and from the saved file alike. The tail of the input
// gives the section, key and value; the rest is the file. A file the reader
// refuses (rvm::Error) is fine; a value that does not read back, a crash or
// a leak is a finding.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/employers/settings_file.h"
#include "core/error.h"

namespace {

namespace fs = std::filesystem;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "rvm-ini-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// Section and key of every template line.
std::vector<std::pair<std::string, std::string>> TemplateKeys() {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    for (const std::string& line : rvm::SettingsFile::TemplateLines()) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else if (auto eq = line.find('='); eq != std::string::npos)
            keys.emplace_back(section, line.substr(0, eq));
    }
    return keys;
}

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string Name(FuzzedDataProvider& in) {
    std::string name;
    for (char c : in.ConsumeRandomLengthString(20))
        if (IsAlnum(c)) name += c;
    return name.empty() ? "X" : name;
}

// A value the settings file can hold as it is: no control characters, no
// blanks around it, not wrapped in quotes, at most 255 bytes.
std::string Value(FuzzedDataProvider& in) {
    std::string value;
    for (char c : in.ConsumeRandomLengthString(300))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) value += c;
    if (value.size() > 255) value.resize(255);
    for (;;) {
        const std::size_t before = value.size();
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.erase(value.begin());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (value.size() == before) return value;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto templateKeys = TemplateKeys();
    FuzzedDataProvider in(data, size);
    const std::string section = Name(in);
    const std::string key = Name(in);
    const std::string value = Value(in);
    const std::string file = in.ConsumeRemainingBytesAsString();

    const std::string path = Folder() + "/qm.ini";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove(entry.path(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
    }
    try {
        rvm::SettingsFile settings(path);
        for (const auto& [s, k] : templateKeys) {
            if (settings.Get(s, k).size() > 255) std::abort();
            (void)settings.GetInt(s, k);
        }
        settings.Set(section, key, value);
        if (settings.Get(section, key) != value) std::abort();
        settings.Save();
        rvm::SettingsFile saved(path);
        if (saved.Get(section, key) != value) std::abort();
        if (saved.Bytes() != settings.Bytes()) std::abort();
    } catch (const rvm::Error&) {
    }
    return 0;
}
