// The program's own WINDOWS-1251 converter for libxml2 must answer exactly
// as the system converter libxml2 used before (on Linux, glibc's iconv), so
// that reading and writing the agency's files gives the same bytes and the
// same refusals on every system.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/xml/encodings.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define RVM_HAVE_ICONV 1
#endif

namespace rvm::xml {
namespace {

#ifdef RVM_HAVE_ICONV
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// Our converter on the whole of `in`: its output, or nullopt when refused.
std::optional<std::string> Ours(bool decode, const std::string& in) {
    unsigned char out[64];
    int outlen = sizeof out;
    int inlen = int(in.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const int rc = decode ? Windows1251ToUtf8(out, &outlen, bytes, &inlen)
                          : Utf8ToWindows1251(out, &outlen, bytes, &inlen);
    if (rc < 0 || inlen != int(in.size())) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out), std::size_t(outlen));
}

std::optional<std::string> System(bool decode, const std::string& in) {
    iconv_t cd = decode ? iconv_open("UTF-8", "WINDOWS-1251") : iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char out[64];
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = out;
    std::size_t toLeft = sizeof out;
    const std::size_t rc = ::iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (rc == std::size_t(-1) || fromLeft != 0) return std::nullopt;
    return std::string(out, sizeof out - toLeft);
}

TEST(Windows1251, EveryByteAndEveryCharacterAsTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        const std::string in(1, char(b));
        EXPECT_EQ(Ours(true, in), System(true, in)) << "byte " << b;
    }
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string in = Utf8Of(c);
        ASSERT_EQ(Ours(false, in), System(false, in)) << "U+" << std::hex << unsigned(c);
    }
}
#endif

// libxml2 hands the text over in pieces that can end inside a character,
// and with little room for the output.
TEST(Windows1251, PiecesAndRoomAreRespected) {
    const std::string zhe = "\xD0\x96";  // Ж
    unsigned char out[8];
    int outlen = sizeof out, inlen = 1;
    EXPECT_EQ(Utf8ToWindows1251(out, &outlen, reinterpret_cast<const unsigned char*>(zhe.data()),
                                &inlen),
              0);
    EXPECT_EQ(inlen, 0) << "half a character waits for its second byte";
    EXPECT_EQ(outlen, 0);

    const std::string text = "\xC6\xC6\xC6";  // ЖЖЖ in Windows-1251
    outlen = 5;
    inlen = 3;
    EXPECT_EQ(Windows1251ToUtf8(out, &outlen, reinterpret_cast<const unsigned char*>(text.data()),
                                &inlen),
              4);
    EXPECT_EQ(inlen, 2) << "only two letters fit into five bytes";

    const std::string refused = "\xC0\x98\xC0";
    outlen = sizeof out;
    inlen = 3;
    EXPECT_EQ(Windows1251ToUtf8(out, &outlen,
                                reinterpret_cast<const unsigned char*>(refused.data()), &inlen),
              -2);
    EXPECT_EQ(inlen, 1) << "the counts stop before the refused byte";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), std::size_t(outlen)), "\xD0\x90");
}

}  // namespace
}  // namespace rvm::xml
