#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace rvm {

// An operation failed; what() is the exact text the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Stops an operation after the user has already been told why. Window
// handlers swallow it without showing anything.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

namespace detail {
inline std::string FormatArg(const std::string& s) { return s; }
inline std::string FormatArg(std::string_view s) { return std::string(s); }
inline std::string FormatArg(const char* s) { return s; }
template <typename T>
    requires std::is_integral_v<T>
std::string FormatArg(T v) {
    return std::to_string(v);
}
}  // namespace detail

// Fills "%s" and "%d" in a message pattern, left to right, with the arguments
// in order; "%%" is a single percent sign. Missing arguments leave the
// placeholder as it stands.
template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    const std::string values[] = {detail::FormatArg(args)..., std::string()};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char c = pattern[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((c == 's' || c == 'd') && next < sizeof...(Args)) {
                out += values[next++];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace rvm
