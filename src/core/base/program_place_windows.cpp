/*
 * Finds the per-user folder on Windows from the APPDATA variable, read as wide characters.
 */
#include <cstdlib>

#include "core/base/program_place.h"
#include "core/error.h"

namespace rvm {

std::filesystem::path PerUserFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    // An unset or relative APPDATA throws instead of putting data in a folder relative to the
    // working directory.
    if (!appData || !std::filesystem::path(appData).is_absolute())
        throw Error("Не е зададена папката с данни на потребителя (APPDATA)");
    return std::filesystem::path(appData) / "rvm";
}

}  // namespace rvm
