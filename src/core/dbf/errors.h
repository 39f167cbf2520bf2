#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace rvm::dbf {

// The table store's errors that are raised in several places, each made in
// one place so that its text stays the same everywhere.
inline Error AccessDenied(const std::string& path) {
    return Error(Format("Access denied to file %s", path));
}
// Where a file belongs there is a folder, a pipe or a device.
inline Error NotAFile(const std::string& path) {
    return Error(Format("Файлът %s не може да бъде отворен: на мястото му има папка, канал или "
                        "устройство, а не файл.",
                        path));
}
// The file lies on a file system mounted for reading only.
inline Error ReadOnlyFileSystem(const std::string& path) {
    return Error(Format("Файлът %s не може да бъде отворен за запис: файловата система, на която "
                        "се намира, е само за четене.",
                        path));
}
inline Error FileNotFound(const std::string& path) {
    return Error(Format("File %s could not be found", path));
}
inline Error CouldNotCreate(const std::string& path) {
    return Error(Format("Could not create file %s", path));
}
inline Error ReadFailed(const std::string& path) {
    return Error(Format("Error on Read of file %s", path));
}
inline Error WriteFailed(int error, const std::string& path, std::int64_t block) {
    return Error(Format("Error %d in Write of file %s at block %d", error, path, block));
}
inline Error HeaderInvalid(const std::string& path) {
    return Error(Format("Table Header for %s is invalid", path));
}
inline Error NoSuchField(const std::string& path, std::string_view name) {
    return Error(Format("There is no field name %s", path + "->" + std::string(name)));
}
inline Error RecordNotInTable(std::int64_t n, const std::string& path) {
    return Error(Format("Record number %d is not in table %s", n, path));
}

}  // namespace rvm::dbf
