#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#elif defined(_WIN32)
#include <windows.h>
// windows.h names two of its own calls so; ours are meant here.
#undef OemToAnsi
#undef AnsiToOem
#endif

#include "core/text/cp1251.h"

namespace rvm {
namespace {

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += char(b);
    return s;
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
    std::string all = AllBytes();
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

// The system's own converter: glibc's iconv where there is one, Windows'
// code page 1251 on Windows.
#if __has_include(<iconv.h>)
TEST(Cp1251, AgreesWithTheSystemConverter) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    ASSERT_NE(cd, iconv_t(-1));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) continue;  // unassigned; the system converter refuses it
        char in[1] = {char(b)};
        char out[8] = {};
        char* pin = in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &pin, &inLeft, &pout, &outLeft), size_t(-1)) << b;
        EXPECT_EQ(Cp1251ToUtf8(std::string(1, char(b))), std::string(out, pout)) << b;
    }
    iconv_close(cd);
}
#elif defined(_WIN32)
TEST(Cp1251, AgreesWithTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        const char in = char(b);
        wchar_t out[2] = {};
        ASSERT_EQ(MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, out, 2), 1) << b;
        EXPECT_EQ(Cp1251Character(static_cast<unsigned char>(b)), char32_t(out[0])) << b;
    }
}
#endif

TEST(Cp1251, ReplacesWhatItCannotEncode) {
    EXPECT_EQ(Utf8ToCp1251("a€b"), "a\x88" "b");
    EXPECT_EQ(Utf8ToCp1251("ab✓"), "ab?");
    EXPECT_EQ(Utf8ToCp1251("x\xC3"), "x?");   // cut-off sequence
    EXPECT_EQ(Utf8ToCp1251("\xED\xA0\x80"), "???");  // encoded surrogate
}

TEST(Cp1251, UpperCasing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"иван петров", "ИВАН ПЕТРОВ"},
        {"ёжик", "ЁЖИК"},
        {"abc xyz", "ABC XYZ"},
        {"ґєіїўјљњћќџђѓѕ", "ҐЄІЇЎЈЉЊЋЌЏЂЃЅ"},
        {"123 №µ§", "123 №µ§"},
        {"ЯЮЩ", "ЯЮЩ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp1251ToUtf8(UpperCp1251(Utf8ToCp1251(c.in))), c.out) << c.in;
    EXPECT_EQ(Cp1251ToUtf8(LowerCp1251(Utf8ToCp1251("ИВАН Ёж"))), "иван ёж");
}

TEST(Cp1251, OemTransliteration) {
    // "Тест" in the OEM code page 866
    std::string oem = "\x92\xA5\xE1\xE2";
    EXPECT_EQ(Cp1251ToUtf8(OemToAnsi(oem)), "Тест");
    EXPECT_EQ(AnsiToOem(OemToAnsi(oem)), oem);
    // box drawing has no counterpart on the other side
    EXPECT_EQ(OemToAnsi("\xC4"), "?");
}

TEST(CharactersOutsideCp1251, NamesWhatTheCodePageCannotHold) {
    const struct {
        const char* text;
        const char* outside;
    } cases[] = {
        {"", ""},
        {"Фирма ООД, ул. „Шипка“ № 6 – €", ""},  // Cyrillic and the code page's signs
        {"Müller", "ü"},                          // Latin letters beyond it
        {"Straße Ærø", "ßÆø"},
        {"Αθήνα", "Αθήνα"},                       // Greek
        {"a😀b😀", "😀"},                        // each character once
        {"Ёё ѓ Ђ", ""},                           // its own letters beyond the Bulgarian ones
        {"ok\xC3", "\xEF\xBF\xBD"},              // a malformed sequence
    };
    for (const auto& c : cases) EXPECT_EQ(CharactersOutsideCp1251(c.text), c.outside) << c.text;
}

}  // namespace
}  // namespace rvm
