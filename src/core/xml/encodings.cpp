/*
 * Converts between Windows-1251 bytes and UTF-8 with the program's own table, in the call shape
 * libxml2 expects of an encoding handler, and registers that handler once under its name and two
 * aliases. Each direction goes one character at a time and stops at the first refused character or
 * when the output is full.
 */
#include "core/xml/encodings.h"

#include <libxml/encoding.h>

#include <cstring>
#include <mutex>

#include "core/text/cp1251.h"
#include "core/text/utf8.h"

namespace rvm::xml {
namespace {

// Checked before the table in both directions: as a byte when reading, and as the code point of
// the same number when writing.
constexpr unsigned char kUnassigned = 0x98;

}  // namespace

int Windows1251ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int read = 0, written = 0;
    int result = 0;
    while (read < *inlen) {
        const unsigned char byte = in[read];
        if (byte == kUnassigned) {
            result = -2;
            break;
        }
        unsigned char bytes[4];
        const int need = EncodeUtf8(Cp1251Character(byte), bytes);
        // When the next character's UTF-8 will not fit, the call ends with result 0 and the unread
        // bytes are left out of *inlen.
        if (written + need > *outlen) break;
        std::memcpy(out + written, bytes, std::size_t(need));
        written += need;
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

int Utf8ToWindows1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    // libxml2 asks once with no input to flush a converter's state; this
    // one keeps none.
    if (!in) {
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    int read = 0, written = 0;
    int result = 0;
    while (read < *inlen && written < *outlen) {
        const unsigned char lead = in[read];
        // The length comes from the lead byte alone: D0 90 has length 2 and gives (0x10 << 6) |
        // 0x10 = U+0410.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (read + length > *inlen) break;  // the rest comes with the next piece
        char32_t c = length == 1 ? lead
                     : length == 2 ? (lead & 0x1F)
                     : length == 3 ? (lead & 0x0F)
                                   : (lead & 0x07);
        for (int k = 1; k < length; ++k) c = (c << 6) | (in[read + k] & 0x3F);
        const int byte = c == kUnassigned ? -1 : Cp1251Byte(c);
        if (byte < 0) {
            result = -2;
            break;
        }
        out[written++] = static_cast<unsigned char>(byte);
        read += length;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

void RegisterWindows1251() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Made and registered in one call; libxml2 keeps it for good.
        xmlNewCharEncodingHandler("WINDOWS-1251", Windows1251ToUtf8, Utf8ToWindows1251);
        xmlAddEncodingAlias("WINDOWS-1251", "CP1251");
        xmlAddEncodingAlias("WINDOWS-1251", "MS-CYRL");
    });
}

}  // namespace rvm::xml
