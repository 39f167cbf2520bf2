#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/cp1251.h"

// The messages of the record validator's error codes, and the hint naming the
// entry-window control that holds the faulty value.

namespace rvm {

// Kind letters of the control hint.
inline constexpr char kControlEdit = 'e';          // "Edit" + number
inline constexpr char kControlDbEdit = 'E';        // "DBEdit" + number
inline constexpr char kControlComboBox = 'c';      // "ComboBox" + number
inline constexpr char kControlDbComboBox = 'C';    // "DBComboBox" + number
inline constexpr char kControlGrid = 'G';          // grid column number
inline constexpr char kControlNone = 'u';
// A few entries carry the Cyrillic letter Е (Windows-1251 byte) as their kind;
// it matches no control family, so those codes name no control.
inline constexpr char kControlCyrillicE = '\xC5';

struct ErrorEntry {
    std::string_view message;  // UTF-8; empty for codes without an entry
    char kind;                 // one of the kind letters above; 0 without an entry
    std::uint8_t control;      // completes the control's name, or the grid column
};

inline constexpr int kLastErrorCode = 130;

// The entry of an error code; codes outside the table give an empty entry.
const ErrorEntry& ErrorCatalogue(int code);

// The validator's code text ("36,5,12") as numbers; an item that is not a
// number becomes 0, which has an empty entry.
std::vector<int> ParseErrorCodes(std::string_view codes);

// The text of the "Задължителни полета" box: for every code, in order, its
// message followed by two blanks and a carriage return. UTF-8.
std::string RequiredFieldsText(std::string_view codes);

// The lines the file check writes for one faulty record: per code,
// "РВМ " + record number + " за ЕГН " + personal number + ": " + message +
// two blanks + carriage return. The personal number is a record value and is
// converted; the result is UTF-8.
std::string FileCheckLines(int recordNumber, const Cp1251& personalNumber, std::string_view codes);

}  // namespace rvm
