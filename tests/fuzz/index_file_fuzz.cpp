// Feeds arbitrary bytes to the index file reader and searches whatever it
// accepts. Anything but rvm::Error, or a crash, is a finding. When the first
// byte is odd the rest gets a right checksum, so that the checks behind the
// checksum see damaged input too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/dbf/index_file.h"
#include "core/error.h"

namespace {

void Reseal(std::string& bytes) {
    if (bytes.size() < 28) return;
    for (int i = 24; i < 28; ++i) bytes[i] = 0;
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(c >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) Reseal(bytes);
    try {
        const rvm::dbf::IndexFile index = rvm::dbf::IndexFile::FromBytes(std::move(bytes), "fuzz.ntx");
        (void)index.Find("");
        (void)index.Find("0111800101123401");
        (void)index.Find(std::string(2000, 'x'));
    } catch (const rvm::Error&) {
    }
    return 0;
}
