/*
 * Decides, for each field of an Art. 62 record, whether it must be filled, must be empty or may be
 * either. The choice depends on the contract basis, the kind of relationship, the correction code
 * and the document type. A table built at compile time holds one of twelve masks for each
 * combination, and each mask character governs one field position. RequiredMask picks the mask,
 * and MaskViolation reads the character at a 1-based position: '0' fails on a filled value, 'X'
 * fails on an empty one, and any other letter never fails.
 */
#include "core/validation/required_mask.h"

#include <array>

namespace rvm {

namespace {

constexpr int kBases = 21, kKinds = 3, kCorrections = 3, kDocumentTypes = 4;

// The twelve distinct masks. Position p governs, in order, fields 4, 5, 6, 7,
// 8, 9, 10, 11, 13, 14, 15, 16, 16A, 17, 18, 19, 20, 21, 22, 23, 23A, 24, 25,
// 26, 27, 28, 29, 30, 31, 32, 33.
constexpr std::string_view kA = "XXXXVXX00V0000VV0VVVVV00000000V";
constexpr std::string_view kB = "XXXXVXX00V0000XX0XXXXX00000000V";
constexpr std::string_view kC = "XXXXVXX00V0XV0VV0VVVVV00000000V";
constexpr std::string_view kD = "XXXXVXX00VV000VV0VVVVV00000000V";
constexpr std::string_view kE = "XXXXVXX00VV000XX0XXXXX00000000V";
constexpr std::string_view kF = "XXXXVXX00VVXV0VV0VVVVV00000000V";
constexpr std::string_view kG = "XXXXVXX00VX000XX0XXXXX00000000V";
constexpr std::string_view kH = "XXXXVXX00X0XX0XX0XXXXX00000000V";
constexpr std::string_view kI = "XXXXVXX00XVXX0XX0XXXXX00000000V";
constexpr std::string_view kJ = "XXXXVXX00XXXX0XX0XXXXX00000000V";
constexpr std::string_view kK = "XXXXVXX00V000000000000VXVVVVV0V";
constexpr std::string_view kL = "XXXXVXX00V000000000000XXXVVXV0V";

// Flattens the four selectors into one index, with basis varying slowest; for example, basis 2,
// kind 1, correction 0 and document type 1 give ((1·3+1)·3+0)·4+1 = 49.
constexpr int Slot(int basis, int kind, int correction, int documentType) {
    return (((basis - 1) * kKinds + kind) * kCorrections + correction) * kDocumentTypes + documentType;
}

using MaskTable = std::array<std::string_view, kBases * kKinds * kCorrections * kDocumentTypes>;

// Masks exist only for employment ("01") and document types 1..3; the empty
// slots are the combinations the rules do not cover.
constexpr MaskTable BuildMaskTable() {
    MaskTable table{};
    auto fill = [&table](int basis, std::string_view t1, std::string_view t2, std::string_view t3,
                         std::string_view d1, std::string_view d2, std::string_view d3) {
        // Corrections 0 and 1 share the same three masks; correction 2 gets the d masks.
        for (int correction = 0; correction <= 1; ++correction) {
            table[Slot(basis, 1, correction, 1)] = t1;
            table[Slot(basis, 1, correction, 2)] = t2;
            table[Slot(basis, 1, correction, 3)] = t3;
        }
        table[Slot(basis, 1, 2, 1)] = d1;
        table[Slot(basis, 1, 2, 2)] = d2;
        table[Slot(basis, 1, 2, 3)] = d3;
    };
    fill(1, kB, kH, kL, kA, kC, kK);
    for (int basis = 2; basis <= 6; ++basis) fill(basis, kG, kJ, kL, kD, kF, kK);
    for (int basis = 8; basis <= 17; ++basis) fill(basis, kE, kI, kL, kD, kF, kK);
    // Bases 18 to 21 have no mask for document type 1, and basis 7 has none at all, so nothing is
    // enforced for those combinations.
    for (int basis = 18; basis <= 21; ++basis) fill(basis, {}, kI, kL, {}, kF, kK);
    return table;
}

constexpr MaskTable kMaskTable = BuildMaskTable();

}  // namespace

std::string_view RequiredMask(int basis, int kind, int correction, int documentType) {
    // Out-of-range selectors return an empty mask, which MaskViolation treats as imposing no rule.
    if (basis < 1 || basis > kBases || kind < 0 || kind >= kKinds || correction < 0 ||
        correction >= kCorrections || documentType < 0 || documentType >= kDocumentTypes)
        return {};
    return kMaskTable[Slot(basis, kind, correction, documentType)];
}

bool MaskViolation(std::string_view value, int position, int basis, int kind, int correction,
                   int documentType) {
    const std::string_view mask = RequiredMask(basis, kind, correction, documentType);
    if (position < 1 || static_cast<std::size_t>(position) > mask.size()) return false;
    const char letter = mask[position - 1];
    return (letter == '0' && !value.empty()) || (letter == 'X' && value.empty());
}

}  // namespace rvm
