#pragma once

#include <functional>
#include <string>

namespace rvm {

// A message the core has for the user. The core never shows anything itself:
// the window that started the operation shows it (with OK only) through its
// prompter, the command-line tool prints it, tests record it.
struct UserMessage {
    enum class Icon { None, Information, Warning, Error };

    std::string caption;  // UTF-8
    std::string text;     // UTF-8
    Icon icon = Icon::None;
};

using MessageSink = std::function<void(const UserMessage&)>;

// Sends the message when there is somebody to tell.
inline void Tell(const MessageSink& sink, UserMessage message) {
    if (sink) sink(message);
}

}  // namespace rvm
