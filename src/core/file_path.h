#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rvm {

// Paths are UTF-8 text everywhere in the program. A std::filesystem::path
// made from a plain string, and the plain string it gives back, use the
// system's narrow code page, which on Windows is not UTF-8 (a folder named
// in Cyrillic would be garbled); these two convert explicitly, and cost a
// copy where paths are bytes anyway.
inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace rvm
