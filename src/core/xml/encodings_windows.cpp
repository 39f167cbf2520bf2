#include "core/xml/encodings.h"

#include <windows.h>

#include <libxml/encoding.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/text/utf8.h"

namespace rvm::xml {
namespace {

// Writes `c` as UTF-8 if it fits in `room` bytes; the number of bytes, or 0.
int PutUtf8(unsigned char* out, int room, char32_t c) {
    unsigned char bytes[4];
    const int need = EncodeUtf8(c, bytes);
    if (need > room) return 0;
    std::copy(bytes, bytes + need, out);
    return need;
}

// ---- single-byte code pages ---------------------------------------------------

constexpr char32_t kNone = 0xFFFFFFFF;

bool AnsiCodePage(unsigned codePage) { return codePage >= 1250 && codePage <= 1258; }

// The character of every byte, as the system's code page says; kNone where
// it assigns none. Windows hands an unassigned byte of its ANSI code pages
// back as the C1 control of the same number, and some as private-use
// characters; the converter on Linux refuses both, and so does this table.
std::array<char32_t, 256> CodePageTable(unsigned codePage) {
    std::array<char32_t, 256> table;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t unit = 0;
        const int n =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &unit, 1);
        char32_t c = n == 1 ? char32_t(unit) : kNone;
        if (c >= 0xD800 && c <= 0xF8FF) c = kNone;
        if (AnsiCodePage(codePage) && b >= 0x80 && b <= 0x9F && c == char32_t(b)) c = kNone;
        table[b] = c;
    }
    return table;
}

template <unsigned CodePage>
int CodePageToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    static const std::array<char32_t, 256> table = CodePageTable(CodePage);
    int read = 0, written = 0, result = 0;
    while (read < *inlen) {
        const char32_t c = table[in[read]];
        if (c == kNone) {
            result = -2;
            break;
        }
        const int n = PutUtf8(out + written, *outlen - written, c);
        if (n == 0) break;
        written += n;
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

// ---- UTF-7 --------------------------------------------------------------------

// The characters a UTF-7 text may carry as themselves, as the converter on
// Linux reads them: the printable ASCII characters but '+', '\' and the
// two after '}', and tab, line feed and carriage return.
bool DirectInUtf7(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= ' ' && c <= '}' && c != '+' && c != '\\');
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// A run of base64 longer than this without its end is taken for damage: the
// converter keeps no state between pieces, so it converts whole runs only.
constexpr int kLongestUtf7Run = 32 * 1024;

// Decodes the run of base64 `in[start, end)` into UTF-8 text; false when it
// is not a sequence of UTF-16 characters padded with zero bits.
bool DecodeUtf7Run(const unsigned char* in, int start, int end, std::string& text) {
    std::uint32_t bits = 0;
    int bitCount = 0;
    char32_t high = 0;
    text.clear();
    auto put = [&](char32_t c) {
        unsigned char bytes[4];
        text.append(reinterpret_cast<const char*>(bytes), std::size_t(PutUtf8(bytes, 4, c)));
    };
    for (int i = start; i < end; ++i) {
        bits = (bits << 6) | std::uint32_t(Base64Value(in[i]));
        bitCount += 6;
        if (bitCount < 16) continue;
        bitCount -= 16;
        const char32_t unit = (bits >> bitCount) & 0xFFFF;
        bits &= (1u << bitCount) - 1;
        if (high) {
            if (unit < 0xDC00 || unit > 0xDFFF) return false;
            put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        } else {
            put(unit);
        }
    }
    return high == 0 && bitCount < 6 && bits == 0;
}

int Utf7ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int read = 0, written = 0, result = 0;
    std::string text;
    while (read < *inlen) {
        const unsigned char c = in[read];
        if (c != '+') {
            if (!DirectInUtf7(c)) {
                result = -2;
                break;
            }
            if (written >= *outlen) break;
            out[written++] = c;
            ++read;
            continue;
        }
        // "+-" is the plus sign; "+" and base64 up to the first other
        // character a run, whose closing '-' goes with it.
        int end = read + 1;
        while (end < *inlen && Base64Value(in[end]) >= 0) ++end;
        if (end == *inlen) {
            if (end - read > kLongestUtf7Run) result = -2;
            break;  // the rest of the run comes with the next piece
        }
        const int next = in[end] == '-' ? end + 1 : end;
        if (end == read + 1) {
            if (in[end] != '-') {
                result = -2;
                break;
            }
            if (written >= *outlen) break;
            out[written++] = '+';
            read = next;
            continue;
        }
        if (end - read > kLongestUtf7Run || !DecodeUtf7Run(in, read + 1, end, text)) {
            result = -2;
            break;
        }
        if (written + int(text.size()) > *outlen) break;
        std::copy(text.begin(), text.end(), out + written);
        written += int(text.size());
        read = next;
    }
    *inlen = read;
    *outlen = written;
    return result < 0 ? result : written;
}

struct CodePageEncoding {
    unsigned codePage;
    xmlCharEncodingInputFunc input;
    const char* name;
    std::array<const char*, 6> aliases;
};

template <unsigned CodePage>
constexpr CodePageEncoding Page(const char* name, std::array<const char*, 6> aliases = {}) {
    return {CodePage, CodePageToUtf8<CodePage>, name, aliases};
}

}  // namespace

void RegisterOtherEncodings() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Names as the converter on Linux knows them; EBCDIC, IBM-037 and
        // EBCDIC-US are the names libxml2 asks for when a document starts
        // with "<?xm" in EBCDIC.
        static const CodePageEncoding pages[] = {
            Page<20866>("KOI8-R", {"KOI8R", "CSKOI8R"}),
            Page<21866>("KOI8-U", {"KOI8U"}),
            Page<866>("IBM866", {"CP866", "866", "CSIBM866"}),
            Page<855>("IBM855", {"CP855", "855", "CSIBM855"}),
            Page<10007>("MACCYRILLIC", {"MAC-CYRILLIC", "X-MAC-CYRILLIC"}),
            Page<437>("IBM437", {"CP437", "437", "CSPC8CODEPAGE437"}),
            Page<850>("IBM850", {"CP850", "850", "CSPC850MULTILINGUAL"}),
            Page<37>("IBM037", {"CP037", "EBCDIC", "EBCDIC-US", "IBM-037", "EBCDIC-CP-US",
                                "CSIBM037"}),
            Page<500>("IBM500", {"CP500", "EBCDIC-CP-BE", "EBCDIC-CP-CH", "CSIBM500"}),
            Page<1250>("WINDOWS-1250", {"CP1250", "MS-EE"}),
            Page<1252>("WINDOWS-1252", {"CP1252", "MS-ANSI"}),
            Page<1253>("WINDOWS-1253", {"CP1253", "MS-GREEK"}),
            Page<1254>("WINDOWS-1254", {"CP1254", "MS-TURK"}),
            Page<1255>("WINDOWS-1255", {"CP1255", "MS-HEBR"}),
            Page<1256>("WINDOWS-1256", {"CP1256", "MS-ARAB"}),
            Page<1257>("WINDOWS-1257", {"CP1257", "WINBALTRIM"}),
            Page<1258>("WINDOWS-1258", {"CP1258"}),
        };
        for (const CodePageEncoding& page : pages) {
            if (!IsValidCodePage(page.codePage)) continue;
            // Made and registered in one call; libxml2 keeps it for good.
            xmlNewCharEncodingHandler(page.name, page.input, nullptr);
            for (const char* alias : page.aliases)
                if (alias) xmlAddEncodingAlias(page.name, alias);
        }
        xmlNewCharEncodingHandler("UTF-7", Utf7ToUtf8, nullptr);
        xmlAddEncodingAlias("UTF-7", "UTF7");
        xmlAddEncodingAlias("UTF-7", "UNICODE-1-1-UTF-7");
        xmlAddEncodingAlias("UTF-7", "CSUNICODE11UTF7");
    });
}

}  // namespace rvm::xml
