/*
 * Describes the Art. 62 notification file and the values an export writes into its rows. The
 * NotificationDocument base writes the XML from the kArt62 format table, and Art62Document only
 * supplies the trimmed employer identifier for `eik`. Art62FileName names the file. The same name
 * is written into each exported row's FILENAME by Art62ExportMarks, so the row marks and the file
 * on disk agree.
 */
#include "core/art62/art62_file.h"

#include "core/base/data_files.h"

namespace rvm {

namespace {

using F = XmlValueForm;

// Each entry ties an XML element to a column, a value form and a number. A Period element reads
// three columns, for example "experience" reads F30, F30M and F30D. The F16A and F23A rows take
// named constants for that number instead of a plain integer.
const NotificationFormat kArt62{
    "rvmemploy",
    {{"eik", 4}},
    {
        {"employtype", F::Text, "F1", nullptr, nullptr, 1},
        {"codecorrection", F::Integer, "F2", nullptr, nullptr, 2},
        {"documenttype", F::Integer, "F3", nullptr, nullptr, 3},
        {"egn", F::Text, "F5", nullptr, nullptr, 5},
        {"egntype", F::Integer, "F6", nullptr, nullptr, 6},
        {"firstname", F::Name, "F7", nullptr, nullptr, 7},
        {"secondname", F::Name, "F8", nullptr, nullptr, 8},
        {"thirdname", F::Name, "F9", nullptr, nullptr, 9},
        {"contractdate", F::Date, "F10", nullptr, nullptr, 10},
        {"contractno", F::Text, "F11", nullptr, nullptr, 11},
        {"contracttype", F::Text, "F12", nullptr, nullptr, 12},
        {"emploeerank", F::Text, "F13", nullptr, nullptr, 13},
        {"begindate", F::Date, "F14", nullptr, nullptr, 14},
        {"termdate", F::Date, "F15", nullptr, nullptr, 15},
        {"changedate", F::Date, "F16", nullptr, nullptr, 16},
        {"entrydate", F::Date, "F16A", nullptr, nullptr, Art62Field16A},
        {"changeno", F::Text, "F17", nullptr, nullptr, 17},
        {"salary", F::Amount, "F18", nullptr, nullptr, 18},
        {"codenkpd", F::Text, "F19", nullptr, nullptr, 19},
        {"codeposition", F::Text, "F20", nullptr, nullptr, 20},
        {"codekid", F::Text, "F21", nullptr, nullptr, 21},
        {"codeekatte", F::Text, "F22", nullptr, nullptr, 22},
        {"codehours", F::Integer, "F23", nullptr, nullptr, 23},
        {"workinghours", F::Integer, "F23A", nullptr, nullptr, Art62Field23A},
        {"vacationdays", F::Integer, "F24", nullptr, nullptr, 24},
        {"usedvacation", F::Integer, "F25", nullptr, nullptr, 25},
        {"enddate", F::Date, "F26", nullptr, nullptr, 26},
        {"endreason", F::Text, "F27", nullptr, nullptr, 27},
        {"compensation222", F::Date, "F28", nullptr, nullptr, 28},
        {"compensation106", F::Date, "F29", nullptr, nullptr, 29},
        {"experience", F::Period, "F30", "F30M", "F30D", 30},
        {"noexperience", F::Period, "F31", "F31M", "F31D", 31},
        {"workperiod", F::Period, "F32", "F32M", "F32D", 32},
        {"commcode", F::Integer, "F33", nullptr, nullptr, 33},
    },
    36,
    5,
    "rvm_employ_restrict.xsd",
};

}  // namespace

const NotificationFormat& Art62Format() { return kArt62; }

// The identifier is checked only after trimming, so surrounding blanks pass. For example, "
// 123456789 " with "00008" gives "RVM123456789_00008.xml". The file number is appended untrimmed,
// exactly as passed.
std::string Art62FileName(std::string_view employerId, std::string_view fileNumber) {
    RequireDigitsForFileName(TrimmedText(employerId));
    return "RVM" + TrimmedText(employerId) + "_" + std::string(fileNumber) + ".xml";
}

Art62Document::Art62Document(std::string_view employerId)
    : NotificationDocument(Art62Format(), {TrimmedText(employerId)}) {}

// Both conditions must hold: a pending row with F1 "01" qualifies, while a pending row with an
// empty or one-character F1 does not.
bool IsArt62Exportable(std::string_view exportedRaw, std::string_view f1) {
    return IsPending(exportedRaw) && f1.size() == 2;
}

ExportMarks Art62ExportMarks(std::string_view fileNumber, std::string_view timeStamp,
                             std::string_view employerId, std::string_view rememberedEmployerId,
                             int position) {
    // FILENAME is built from `employerId`, while F4 takes `rememberedEmployerId`, so the two can
    // differ. Because Art62FileName runs here, a non-digit identifier throws before any mark is
    // returned.
    return {
        {"INTID", Cp1251(fileNumber)},
        {"DATETIME", Cp1251(timeStamp)},
        {"EXPORTED", "1"},
        {"FILENAME", Art62FileName(employerId, fileNumber)},
        {"F4", Cp1251(rememberedEmployerId)},
        {"ERRLINE", ErrLineText(position)},
    };
}

}  // namespace rvm
