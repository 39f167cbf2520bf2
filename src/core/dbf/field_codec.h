#pragma once

#include <string>
#include <string_view>

#include "core/dbf/format.h"

namespace rvm::dbf {

// Reading and writing one column inside a record's bytes; shared by DbfTable
// and DbfDataSet so that both store values the same way.

// The column's bytes at full width, untouched.
std::string_view RawField(const char* record, const FieldDef& field);

// The value as text: trailing blanks and control characters removed; numeric
// columns also lose their leading blanks.
std::string FieldString(const char* record, const FieldDef& field);

// Blank-fills the column, then copies at most its width of `text`,
// left-aligned for C, D and L columns and right-aligned otherwise.
void PutRawField(char* record, const FieldDef& field, std::string_view text);

// Like PutRawField, converting first for date, numeric and logical columns:
// a date "dd.mm.yyyy" becomes "yyyymmdd", a number is written with the
// column's decimals, "T", "t", "Y", "y", "J", "j" are true. An unreadable
// number or date is "Invalid %s value for field %s".
void PutStringField(char* record, const FieldDef& field, std::string_view text);

}  // namespace rvm::dbf
