/*
 * Encodes and decodes the fixed parts of a table file: the 32-byte header, the 32-byte column
 * descriptors and the little-endian numbers inside them. It also gives the local date and time in
 * the header's forms. Column offsets are computed the same way by AssignOffsets for new tables and
 * by DecodeDescriptors for opened ones, both starting at 1, just after the deletion flag.
 */
#include "core/dbf/format.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/dbf/system.h"

namespace rvm::dbf {

bool IsAcceptedVersion(std::uint8_t version) {
    switch (version) {
        case 0x03:
        case 0x04:
        case 0x30:
        case 0x83:
        case 0x8B:
        case 0xF5:
            return true;
        default:
            return false;
    }
}

std::uint32_t Le32(const char* p) {
    // Reading through unsigned char keeps bytes of 0x80 and above from sign-extending into the
    // higher bits.
    auto b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t Le16(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

void PutLe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

void PutLe16(char* p, std::uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

std::uint32_t AssignOffsets(std::vector<FieldDef>& fields) {
    // Offsets start at 1 because byte 0 is the deletion flag; widths 10 and 8 give offsets 1 and
    // 11 and a record length of 19.
    std::uint32_t offset = 1;
    for (FieldDef& f : fields) {
        f.offset = offset;
        offset += f.width;
    }
    return offset;
}

Header DecodeHeader(const char* b) {
    Header h;
    h.version = std::uint8_t(b[0]);
    h.year = std::uint8_t(b[1]);
    h.month = std::uint8_t(b[2]);
    h.day = std::uint8_t(b[3]);
    h.recordCount = Le32(b + 4);
    h.headerLength = Le16(b + 8);
    h.recordLength = Le16(b + 10);
    h.encrypted = std::uint8_t(b[15]);
    h.updateStamp = Le32(b + 16);
    h.userId = Le32(b + 20);
    h.flags = std::uint8_t(b[28]);
    return h;
}

void EncodeHeader(const Header& h, char* b) {
    b[0] = char(h.version);
    b[1] = char(h.year);
    b[2] = char(h.month);
    b[3] = char(h.day);
    PutLe32(b + 4, h.recordCount);
    PutLe16(b + 8, h.headerLength);
    PutLe16(b + 10, h.recordLength);
    b[15] = char(h.encrypted);
    PutLe32(b + 16, h.updateStamp);
    PutLe32(b + 20, h.userId);
    b[28] = char(h.flags);
}

bool DecodeDescriptors(std::string_view bytes, std::size_t count, std::uint16_t recordLength,
                       std::vector<FieldDef>& fields) {
    fields.clear();
    std::uint32_t offset = 1;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = i * kDescriptorSize;
        // A terminator at the first byte of a descriptor ends the list early, even before `count`
        // descriptors have been read.
        if (at < bytes.size() && bytes[at] == kHeaderTerminator) break;
        if (at + kDescriptorSize > bytes.size()) return false;
        const char* d = bytes.data() + at;
        FieldDef f;
        std::size_t len = 0;
        while (len < 11 && d[len] != '\0') ++len;
        f.name.assign(d, len);
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        if (f.name.empty()) return false;
        f.type = d[11];
        if (f.type >= 'a' && f.type <= 'z') f.type = char(f.type - 'a' + 'A');
        auto w = std::uint8_t(d[16]);
        auto dec = std::uint8_t(d[17]);
        if (f.type == 'C') {
            // Character widths use the decimals byte as the high byte: 44 and 1 give 300.
            f.width = w + 256u * dec;
            f.decimals = 0;
        } else {
            f.width = w;
            f.decimals = dec;
        }
        f.offset = offset;
        offset += f.width;
        // A column reaching past the header's record length means the descriptors and the header
        // disagree.
        if (offset > recordLength) return false;
        fields.push_back(std::move(f));
    }
    // A table without any column is refused as well.
    return !fields.empty();
}

std::string EncodeDescriptor(const FieldDef& f) {
    std::string d(kDescriptorSize, '\0');
    // At most 10 name bytes are copied, so byte 10 always stays zero and ends the name.
    std::memcpy(d.data(), f.name.data(), std::min(f.name.size(), kMaxNameLength));
    d[11] = f.type;
    if (f.type == 'C') {
        // Splits the width as DecodeDescriptors joins it: 300 is stored as 44 and 1.
        d[16] = char(f.width % 256);
        d[17] = char(f.width / 256);
    } else {
        d[16] = char(f.width);
        d[17] = char(f.decimals);
    }
    return d;
}

Stamp Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    const std::tm tm = LocalTime(t);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    Stamp s;
    s.year = std::uint8_t((tm.tm_year + 1900) % 100);
    s.month = std::uint8_t(tm.tm_mon + 1);
    s.day = std::uint8_t(tm.tm_mday);
    // At 13:05:07.250 this gives ((13*64+5)*64+7)*1024+250 = 54861050.
    s.updateStamp = ((std::uint32_t(tm.tm_hour) * 64 + std::uint32_t(tm.tm_min)) * 64 +
                     std::uint32_t(tm.tm_sec)) * 1024 + std::uint32_t(ms);
    return s;
}

}  // namespace rvm::dbf
