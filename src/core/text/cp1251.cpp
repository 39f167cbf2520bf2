/*
 * Converts text between Windows-1251 bytes, UTF-8 and code page 866 by way of Unicode code points.
 * Each code page is a 128-entry table for its upper half, and bytes below 0x80 stand for
 * themselves. Reverse lookups from code point to byte are built on first use in function-local
 * statics. The 1251 case tables are built from those lookups: byte to code point, change case,
 * then back to a byte. NextUtf8 decodes UTF-8 and turns each malformed sequence into U+FFFD one
 * byte at a time.
 */
#include "core/text/cp1251.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "core/text/utf8.h"

namespace rvm {
namespace {

// Unicode code points of bytes 0x80..0xFF of Windows-1251.
constexpr std::array<char32_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Unicode code points of bytes 0x80..0xFF of the OEM code page 866.
constexpr std::array<char32_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

// From 0x80 on, b - 0x80 indexes the table, so the index stays in 0..127 and every byte value has
// an answer.
char32_t ToUnicode(const std::array<char32_t, 128>& high, unsigned char b) {
    return b < 0x80 ? char32_t(b) : high[b - 0x80];
}

// Reverse lookup of a code page's upper half; -1 where it has no byte.
class ReverseMap {
public:
    // Keys are the 128 table entries and values their bytes 0x80 + i; emplace keeps the first byte
    // if a code point were listed twice.
    explicit ReverseMap(const std::array<char32_t, 128>& high) {
        for (int i = 0; i < 128; ++i) map_.emplace(high[i], static_cast<unsigned char>(0x80 + i));
    }
    int Find(char32_t cp) const {
        if (cp < 0x80) return int(cp);
        auto it = map_.find(cp);
        return it == map_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<char32_t, unsigned char> map_;
};

// Built once, on the first call, as a thread-safe static that lives to the end of the program, so
// callers may keep the reference.
const ReverseMap& Cp1251Reverse() {
    static const ReverseMap map(kCp1251High);
    return map;
}

const ReverseMap& Cp866Reverse() {
    static const ReverseMap map(kCp866High);
    return map;
}

void AppendUtf8(std::string& out, char32_t cp) {
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), std::size_t(EncodeUtf8(cp, bytes)));
}

// Decodes one UTF-8 character at text[i]; advances i. Returns U+FFFD for a
// malformed sequence, consuming one byte.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // A length of 0 marks a byte that cannot start a sequence, such as a stray continuation byte
    // or 0xC0 and 0xC1, which could only begin an overlong two-byte form.
    int len = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    // Only the lead byte is consumed on failure, so the bytes after it are examined again by the
    // following calls.
    if (len == 0 || i + len > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead keeps its 5, 4 or 3 payload bits. For C3 A9 that is 0x03, and shifting in the 6
    // bits 0x29 of the next byte gives 0xE9.
    char32_t cp = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong three- and four-byte forms, values past U+10FFFF and UTF-16 surrogates. E0
    // 80 80 decodes to 0 and fails the first test.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Covers only ASCII letters, U+0400..U+045F and U+0490/U+0491; any other code point comes back
// unchanged, so CaseTables leaves such bytes as they are.
char32_t UpperUnicode(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;
    if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;
    if (cp == 0x0491) return 0x0490;
    return cp;
}

char32_t LowerUnicode(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
    if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
    if (cp == 0x0490) return 0x0491;
    return cp;
}

struct CaseTables {
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};
    CaseTables() {
        for (int b = 0; b < 256; ++b) {
            char32_t cp = ToUnicode(kCp1251High, static_cast<unsigned char>(b));
            // A case partner with no 1251 byte (Find gives -1) leaves the byte as it is. 'a'
            // (0x61) goes to U+0041 and back to byte 0x41.
            int up = Cp1251Reverse().Find(UpperUnicode(cp));
            int low = Cp1251Reverse().Find(LowerUnicode(cp));
            upper[b] = char(up < 0 ? b : up);
            lower[b] = char(low < 0 ? b : low);
        }
    }
};

const CaseTables& Cases() {
    static const CaseTables tables;
    return tables;
}

// Each source byte goes to its code point and then to the target page's byte, or to '?' when the
// target has none. ASCII passes through, and the output always has as many bytes as the input.
std::string Translate(std::string_view text, const std::array<char32_t, 128>& from,
                      const ReverseMap& to) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        int b = to.Find(ToUnicode(from, static_cast<unsigned char>(c)));
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

}  // namespace

char32_t Cp1251Character(unsigned char byte) { return ToUnicode(kCp1251High, byte); }

int Cp1251Byte(char32_t character) { return Cp1251Reverse().Find(character); }

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251) AppendUtf8(out, ToUnicode(kCp1251High, static_cast<unsigned char>(c)));
    return out;
}

Cp1251 Utf8ToCp1251(std::string_view utf8, char replacement) {
    Cp1251 out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // NextUtf8 advances i by at least one each time, so the loop ends. Each step appends
        // exactly one byte, so the result is never longer than the input.
        int b = Cp1251Reverse().Find(NextUtf8(utf8, i));
        out += b < 0 ? replacement : char(b);
    }
    return out;
}

char UpperCp1251(char c) { return Cases().upper[static_cast<unsigned char>(c)]; }
char LowerCp1251(char c) { return Cases().lower[static_cast<unsigned char>(c)]; }

Cp1251 UpperCp1251(std::string_view text) {
    Cp1251 out(text);
    for (char& c : out) c = UpperCp1251(c);
    return out;
}

Cp1251 LowerCp1251(std::string_view text) {
    Cp1251 out(text);
    for (char& c : out) c = LowerCp1251(c);
    return out;
}

Cp1251 OemToAnsi(std::string_view oem) { return Translate(oem, kCp866High, Cp1251Reverse()); }

std::string AnsiToOem(std::string_view ansi) { return Translate(ansi, kCp1251High, Cp866Reverse()); }

// Walks the text one sequence at a time, judging the length from the lead byte alone, and tests
// each non-ASCII character by converting it to 1251 and back.
std::string CharactersOutsideCp1251(std::string_view utf8) {
    std::string outside;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A continuation byte standing as a lead counts as one byte. substr clips a sequence cut
        // short by the end of the text, so i never passes the size.
        const std::size_t length = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string_view character = utf8.substr(i, length);
        i += character.size();
        if (lead < 0x80) continue;  // ASCII is all in the code page
        bool wellFormed = lead >= 0xC0 && character.size() == length;
        for (std::size_t k = 1; wellFormed && k < character.size(); ++k)
            wellFormed = (static_cast<unsigned char>(character[k]) & 0xC0) == 0x80;
        std::string refused;
        // A character passes only if it becomes exactly one byte that converts back to the same
        // UTF-8. One with no byte becomes '?', which converts back to '?', so it is refused. A
        // sequence NextUtf8 rejects becomes more than one byte and is refused as well.
        if (!wellFormed)
            refused = "\xEF\xBF\xBD";
        else if (const Cp1251 bytes = Utf8ToCp1251(character);
                 bytes.size() != 1 || Cp1251ToUtf8(bytes) != character)
            refused = std::string(character);
        // Searching outside for the whole sequence keeps each refused character once, in the order
        // it was first seen.
        if (!refused.empty() && outside.find(refused) == std::string::npos) outside += refused;
    }
    return outside;
}

}  // namespace rvm
