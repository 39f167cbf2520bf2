#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/validation/code_lookups.h"

namespace rvm {

// The lookups of `inner`, each distinct code looked up once. The records of
// one file or one export repeat the same few occupation, activity and
// settlement codes; the classifier database does not change meanwhile. A
// failing lookup (rvm::Error) is not remembered.
class RememberingLookups : public CodeLookups {
public:
    explicit RememberingLookups(CodeLookups& inner) : inner_(inner) {}
    Cp1251 LookupNkpd(std::string_view code) override {
        return Remembered(nkpd_, code, &CodeLookups::LookupNkpd);
    }
    Cp1251 LookupEkatte(std::string_view code) override {
        return Remembered(ekatte_, code, &CodeLookups::LookupEkatte);
    }
    Cp1251 LookupKid(std::string_view code) override {
        return Remembered(kid_, code, &CodeLookups::LookupKid);
    }

private:
    using Memory = std::unordered_map<std::string, Cp1251>;
    Cp1251 Remembered(Memory& memory, std::string_view code,
                      Cp1251 (CodeLookups::*lookup)(std::string_view)) {
        const std::string key(code);
        if (auto it = memory.find(key); it != memory.end()) return it->second;
        Cp1251 found = (inner_.*lookup)(code);
        memory.emplace(key, found);
        return found;
    }

    CodeLookups& inner_;
    Memory nkpd_, ekatte_, kid_;
};

}  // namespace rvm
