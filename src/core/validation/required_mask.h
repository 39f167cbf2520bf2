#pragma once

#include <string_view>

// Which fields of an Art. 62 notification must be filled ('X'), must stay
// empty ('0') or may be either ('V'), by contract basis, kind of relationship,
// correction code and document type. One letter per field position 1..31.

namespace rvm {

inline constexpr int kRequiredMaskLength = 31;

// The mask of a combination, or empty text when the combination has none
// (kind "02", document type 0, basis 7, and any selector out of range).
std::string_view RequiredMask(int basis, int kind, int correction, int documentType);

// True when the value breaks the mask letter at `position` (1..31): filled
// where '0' is required, or empty where 'X' is. A combination without a mask
// imposes nothing.
bool MaskViolation(std::string_view value, int position, int basis, int kind, int correction,
                   int documentType);

}  // namespace rvm
