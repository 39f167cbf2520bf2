#pragma once

namespace rvm::xml {

// libxml2 reads and writes WINDOWS-1251 (also named CP1251 and MS-CYRL)
// through the program's own table, not through the system's converter,
// which Windows builds do not have: the files are then the same bytes on
// every system. The table answers as the converter libxml2 used on Linux
// before: byte 0x98, unassigned in Windows-1251, is refused when read, and
// a character the code page lacks is refused when written (libxml2 then
// writes it as a character reference). Idempotent.
void RegisterWindows1251();

// The other encodings a file from other software may declare are read as
// on Linux, where libxml2 reads them through the system's converter: the
// Windows build, which has no such converter, registers the system's code
// pages for the Cyrillic, Western and EBCDIC encodings and its own UTF-7
// reader. Reading only; idempotent; nothing to do on Linux.
void RegisterOtherEncodings();

// The two halves of the converter, as libxml2 calls them: `*inlen` bytes
// of `in` in, at most `*outlen` bytes out; on return both say how many were
// used. The number written, or -2 at an invalid character (the counts then
// stop before it).
int Windows1251ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);
int Utf8ToWindows1251(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);

}  // namespace rvm::xml
