#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf/format.h"

namespace rvm::dbf {

class DbfDataSet;

enum class DbfTableType { Clipper, DBaseIII, DBaseIV, FoxPro2 };

// Parses one column description "NAME;T;width;decimals". The name runs to
// the first ';' and must not be empty; the type is exactly one character;
// the width is the number up to the next ';'; the decimals are the number
// formed by at most the first three characters of the rest. Returns false
// for anything else.
bool ParseFieldSpec(std::string_view spec, FieldDef& field);

// The exact bytes of a new, empty table (header, descriptors, 0x0D, 0x1A),
// or "Field list is invalid".
std::string NewTableBytes(const std::vector<std::string>& fieldSpecs, DbfTableType type);

// Creates a table file from a list of column descriptions and leaves the
// target data set open on it.
class DbfTableCreator {
public:
    DbfDataSet* TargetDataSet = nullptr;
    DbfTableType DBFType = DbfTableType::DBaseIV;
    bool AutoOverwrite = false;
    std::vector<std::string> CreateFields;
    // Asked "Table exists.  Do you want to overwrite?" when the file exists
    // and AutoOverwrite is off; no answer means Cancel.
    std::function<bool(const std::string& question)> ConfirmOverwrite;

    // True when the file was created.
    bool CreateTable();
};

}  // namespace rvm::dbf
