#pragma once

#include <string>
#include <string_view>

namespace rvm {

// Text as it is stored in the tables and the XML files: Windows-1251 bytes.
// Messages and window texts are UTF-8 std::string; a value that crosses from
// one to the other goes through the conversions below.
using Cp1251 = std::string;

// Every one of the 256 bytes has a Unicode counterpart (0x98, unassigned in
// Windows-1251, maps to U+0098 as the Windows converter does), so this never
// fails and Utf8ToCp1251(Cp1251ToUtf8(x)) == x for any x.
std::string Cp1251ToUtf8(std::string_view cp1251);

// The character of one byte, and the byte of one character (-1 when
// Windows-1251 has none), as the conversions here take them.
char32_t Cp1251Character(unsigned char byte);
int Cp1251Byte(char32_t character);

// Characters with no Windows-1251 byte become `replacement`; malformed UTF-8
// sequences are replaced one byte at a time.
Cp1251 Utf8ToCp1251(std::string_view utf8, char replacement = '?');

// The characters of `utf8` that Windows-1251 has no byte for, each once, in
// the order they first appear (a malformed sequence as U+FFFD); empty when
// the whole text can be stored. What a user types or pastes is checked with
// it, so that no value is stored with question marks in place of letters.
std::string CharactersOutsideCp1251(std::string_view utf8);

// Upper-casing as the ANSI routines of a Bulgarian Windows do it: Latin a-z,
// Cyrillic а-я, ё and the other Cyrillic letters of the code page; every other
// byte is left alone.
char UpperCp1251(char c);
Cp1251 UpperCp1251(std::string_view text);
char LowerCp1251(char c);
Cp1251 LowerCp1251(std::string_view text);

// The OEM <-> ANSI transliteration of a Bulgarian system (code page 866 on the
// OEM side). Characters with no counterpart become '?' as the system does for
// characters without a best fit.
Cp1251 OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

}  // namespace rvm
