#pragma once

#include <string_view>

namespace rvm {

// What a trim removes at the ends of a text. Column values are padded with
// blanks and keep every other byte; settings lines end in blanks or tabs;
// lines of the report project may also end in the '\r' of a CRLF ending;
// texts from files and windows lose every control byte as well, as the
// trimming of the system the data comes from does.
enum class Blanks {
    Space,         // ' '
    SpaceOrTab,    // ' ', '\t'
    SpaceTabOrCr,  // ' ', '\t', '\r'
    Control,       // every byte up to and including ' '
};

constexpr bool IsBlank(char c, Blanks blanks) {
    switch (blanks) {
        case Blanks::Space:
            return c == ' ';
        case Blanks::SpaceOrTab:
            return c == ' ' || c == '\t';
        case Blanks::SpaceTabOrCr:
            return c == ' ' || c == '\t' || c == '\r';
        case Blanks::Control:
            return static_cast<unsigned char>(c) <= ' ';
    }
    return false;
}

constexpr std::string_view TrimLeft(std::string_view s, Blanks blanks = Blanks::Space) {
    while (!s.empty() && IsBlank(s.front(), blanks)) s.remove_prefix(1);
    return s;
}

constexpr std::string_view TrimRight(std::string_view s, Blanks blanks = Blanks::Space) {
    while (!s.empty() && IsBlank(s.back(), blanks)) s.remove_suffix(1);
    return s;
}

constexpr std::string_view Trim(std::string_view s, Blanks blanks = Blanks::Space) {
    return TrimRight(TrimLeft(s, blanks), blanks);
}

}  // namespace rvm
