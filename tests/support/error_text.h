#pragma once

#include <functional>
#include <string>

#include "core/error.h"

namespace rvm::test {

// The text of the rvm::Error that `f` throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace rvm::test
