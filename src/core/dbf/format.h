#pragma once

// The table file format.
//
// A table is one file, all numbers little-endian:
//
//   header (32 bytes)
//     0     version byte: 0x03 for the tables we create (no memo columns);
//           0x03, 0x04, 0x30, 0x83, 0x8B and 0xF5 are accepted when opening
//     1..3  date of the last update: year mod 100, month, day
//     4..7  number of records, deleted ones included
//     8..9  header length = 32 * columns + 33
//     10..11 record length = 1 + sum of the column widths
//     12..14 zero
//     15    encryption flag (we never write encrypted tables)
//     16..19 update stamp: ((hour*64 + minute)*64 + second)*1024 + millisecond
//     20..23 user number of the last writer (0)
//     24..27 zero
//     28    flags (0; bit 1 marks a memo file for version 0x30)
//     29..31 zero
//   column descriptors, 32 bytes each, from offset 32
//     0..10 name, upper case, at most 10 characters, zero padded
//     11    type letter: C, D, L, N, F, M, B, G
//     12..15 zero
//     16    width; for C: width mod 256
//     17    decimals; for C: width div 256 (character columns up to 65535 wide)
//     18..31 zero
//   0x0D
//   records from offset header length: one deletion-flag byte (blank = live,
//   anything else = deleted, '*' when we delete), then each column at its
//   full width; C, D and L values left-aligned, numbers right-aligned,
//   blank padded
//   0x1A after the last record

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rvm::dbf {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kHeaderTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr std::size_t kMaxNameLength = 10;

bool IsAcceptedVersion(std::uint8_t version);

// One column of a table.
struct FieldDef {
    std::string name;        // as stored: upper case, at most 10 characters
    char type = 'C';         // upper-case type letter
    std::uint32_t width = 0;
    std::uint32_t decimals = 0;
    std::uint32_t offset = 0;  // position inside the record; 1 for the first column

    bool LeftAligned() const { return type == 'C' || type == 'D' || type == 'L'; }
};

struct Header {
    std::uint8_t version = 0x03;
    std::uint8_t year = 0;  // year mod 100
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t encrypted = 0;
    std::uint32_t updateStamp = 0;
    std::uint32_t userId = 0;
    std::uint8_t flags = 0;
};

// Places the columns one after another behind the deletion flag; returns the
// record length.
std::uint32_t AssignOffsets(std::vector<FieldDef>& fields);

Header DecodeHeader(const char* bytes32);
// Writes every field of `h` into the first 32 bytes of `bytes32`, leaving the
// reserved bytes as they are.
void EncodeHeader(const Header& h, char* bytes32);

// Decodes the descriptors that follow the header. Stops at the 0x0D
// terminator when it comes early. Returns false when a descriptor is
// malformed or a column does not fit into the record length.
bool DecodeDescriptors(std::string_view bytes, std::size_t count, std::uint16_t recordLength,
                       std::vector<FieldDef>& fields);
std::string EncodeDescriptor(const FieldDef& field);

// The local date and time in the header's forms.
struct Stamp {
    std::uint8_t year, month, day;
    std::uint32_t updateStamp;
};
Stamp Now();

// Reads a little-endian number.
std::uint32_t Le32(const char* p);
std::uint16_t Le16(const char* p);
void PutLe32(char* p, std::uint32_t v);
void PutLe16(char* p, std::uint16_t v);

}  // namespace rvm::dbf
