/*
 * Turns text column descriptions into the bytes of an empty table file and writes that file.
 * ParseFieldSpec reads one "NAME;T;width;decimals" description into a FieldDef and forces fixed
 * sizes for some types. NewTableBytes parses every description, refuses duplicate names and builds
 * the header, the descriptors, the terminator and the end-of-file byte. CreateTable needs an
 * assigned, closed data set, asks before replacing an existing file, writes the bytes and then
 * opens the data set on the result.
 */
#include "core/dbf/dbf_table_creator.h"

#include <filesystem>
#include <set>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/os_file.h"
#include "core/dbf/temp_file.h"
#include "core/dbf/errors.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/text/cp1251.h"

namespace rvm::dbf {
namespace {

// Blanks before the digits and one sign are allowed; nothing after them.
bool ParseInt(std::string_view s, long& value) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Nothing is left when the text is empty, all blanks or a lone sign, so "" and " -" are
    // refused.
    if (i == s.size()) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        // A trailing blank counts as a non-digit, so "12 " is refused while " 12" gives 12.
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // The cap keeps v * 10 far from overflowing long; any larger value, such as a width of
        // 2000000, is refused outright.
        if (v > 1'000'000) return false;
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool ParseFieldSpec(std::string_view spec, FieldDef& field) {
    std::size_t semi = spec.find(';');
    if (semi == std::string_view::npos || semi == 0) return false;
    std::string_view name = spec.substr(0, semi);
    std::string_view rest = spec.substr(semi + 1);
    // The type must be one character followed by ';': in "NAME;C;10;0" the rest is "C;10;0", whose
    // second byte is ';'.
    if (rest.size() < 2 || rest[1] != ';') return false;
    char type = UpperCp1251(rest[0]);
    rest.remove_prefix(2);
    semi = rest.find(';');
    if (semi == std::string_view::npos) return false;
    long width = 0, decimals = 0;
    if (!ParseInt(rest.substr(0, semi), width)) return false;
    // Only the first three characters after the width's ';' are read, so "N;10;2" gives 2, and an
    // empty decimals part fails.
    if (!ParseInt(rest.substr(semi + 1, 3), decimals)) return false;

    // Memo-like, date and logical columns take fixed sizes whatever was written; every other type,
    // unknown letters included, keeps its parsed width.
    switch (type) {
        case 'M':
        case 'B':
        case 'G':
            width = 10;
            decimals = 0;
            break;
        case 'D':
            width = 8;
            decimals = 0;
            break;
        case 'L':
            width = 1;
            decimals = 0;
            break;
        case 'C':
            decimals = 0;
            break;
        default:
            break;
    }
    // What the descriptor can hold: two bytes of width for characters, one
    // byte of width and one of decimals for everything else.
    if (width < 1 || decimals < 0) return false;
    // E.g. "NAME;C;300;0" passes with width 300, while "SUM;N;300;2" fails on the one-byte width.
    if (type == 'C' ? width > 65535 : (width > 255 || decimals > 255)) return false;

    // Names are cut to kMaxNameLength before upper-casing, so two long names that differ only past
    // that length become one name.
    field.name = UpperCp1251(name.substr(0, kMaxNameLength));
    field.type = type;
    field.width = std::uint32_t(width);
    field.decimals = std::uint32_t(decimals);
    return true;
}

std::string NewTableBytes(const std::vector<std::string>& fieldSpecs, DbfTableType type) {
    const Error invalid("Field list is invalid");
    if (fieldSpecs.empty()) throw invalid;
    std::vector<FieldDef> fields;
    std::set<std::string> names;
    bool memo = false;
    for (const auto& spec : fieldSpecs) {
        FieldDef f;
        if (!ParseFieldSpec(spec, f)) throw invalid;
        // Duplicates are judged on the cut, upper-cased names, so "amount" and "AMOUNT" are
        // refused together.
        if (!names.insert(f.name).second) throw invalid;
        memo = memo || f.type == 'M' || f.type == 'B' || f.type == 'G';
        fields.push_back(f);
    }
    // The length returned becomes the header's record length, so it must fit the 16-bit field
    // checked below.
    const std::uint32_t recordLength = AssignOffsets(fields);
    // One descriptor per column, the fixed header and one byte for the 0x0D terminator.
    const std::size_t headerLength = fields.size() * kDescriptorSize + kHeaderSize + 1;
    if (recordLength > 0xFFFF || headerLength > 0xFFFF) throw invalid;

    Header h;
    // The plain version byte is kept unless a memo-like column exists; then the byte depends on
    // the requested table type.
    h.version = 0x03;
    if (memo) {
        switch (type) {
            case DbfTableType::Clipper:
            case DbfTableType::DBaseIII:
                h.version = 0x83;
                break;
            case DbfTableType::DBaseIV:
                h.version = 0x8B;
                break;
            case DbfTableType::FoxPro2:
                h.version = 0xF5;
                break;
        }
    }
    Stamp now = Now();
    h.year = now.year;
    h.month = now.month;
    h.day = now.day;
    // A new table holds no records, so the bytes end right after the terminator and the
    // end-of-file byte.
    h.recordCount = 0;
    h.headerLength = std::uint16_t(headerLength);
    h.recordLength = std::uint16_t(recordLength);
    h.updateStamp = 0;

    std::string bytes(kHeaderSize, '\0');
    EncodeHeader(h, bytes.data());
    for (const auto& f : fields) bytes += EncodeDescriptor(f);
    bytes += kHeaderTerminator;
    bytes += kEndOfFile;
    return bytes;
}

bool DbfTableCreator::CreateTable() {
    if (!TargetDataSet) throw Error("A table is not assigned to this object");
    if (TargetDataSet->Active())
        throw Error("Cannot perform this operation on an open table");
    const std::string path = TargetDataSet->Path();
    std::error_code ec;
    // An error while probing leaves exists false and is not reported, so the write then proceeds
    // without asking.
    bool exists = std::filesystem::exists(PathOf(path), ec);
    if (exists && !AutoOverwrite) {
        // Without a callback the overwrite counts as declined: false is returned and the old file
        // stays untouched.
        if (!ConfirmOverwrite || !ConfirmOverwrite("Table exists.  Do you want to overwrite?"))
            return false;
    }
    // Memo columns would need a memo file beside the table; no table of the
    // program has one, so none is written.
    // Written whole under a temporary name and renamed into place, so that a
    // kill never leaves a table file without its header.
    std::string bytes = NewTableBytes(CreateFields, DBFType);
    bool written = false;
    // Any Error from the write, like a false result, surfaces as the same access-denied error for
    // the path.
    try {
        written = WriteFileAtomically(path, bytes, exists);
    } catch (const Error&) {
    }
    if (!written) throw AccessDenied(path);
    // The data set is opened only after the file is in place, so it reads the new header.
    TargetDataSet->Open();
    return true;
}

}  // namespace rvm::dbf
