#pragma once

#include <string_view>

#include "core/text/cp1251.h"

namespace rvm {

// The three classifier code lookups the record validator needs. Each returns
// the code's description, or empty text when the classification does not hold
// the code. ClassifierDb is the real one; tests may stand in their own.
class CodeLookups {
public:
    virtual ~CodeLookups() = default;
    // Occupation (НКПД): the name, only for a stored key of exactly 8
    // characters.
    virtual Cp1251 LookupNkpd(std::string_view code) = 0;
    // Settlement (ЕКАТТЕ): type + name + ",общ." + municipality + ",обл." +
    // province; for "00000" the bare name of that row, if there is one.
    virtual Cp1251 LookupEkatte(std::string_view code) = 0;
    // Economic activity (КИД): the description.
    virtual Cp1251 LookupKid(std::string_view code) = 0;
};

}  // namespace rvm
