/*
 * Describes the Art. 123 notification file and derives the names and export marks that go with it.
 * The format holds the root element, the two header attributes, the row elements with their table
 * columns and the schema name. Art123FileName checks the employer identifier before building the
 * name, while the marks build FILENAME from the row's F5 without that check.
 */
#include "core/art123/art123_file.h"

#include "core/base/data_files.h"

namespace rvm {

namespace {

using F = XmlValueForm;

// The header attributes take columns 4 and 5 (F4, F5), so the row element list leaves out 4 and 5;
// each row entry pairs an element and its value form with one table column.
const NotificationFormat kArt123{
    "rvm123employer",
    {{"formereik", 4}, {"eik", 5}},
    {
        {"employtype", F::Text, "F1", nullptr, nullptr, 1},
        {"codecorrection", F::Integer, "F2", nullptr, nullptr, 2},
        {"correctiontype", F::Integer, "F3", nullptr, nullptr, 3},
        {"egn", F::Text, "F6", nullptr, nullptr, 6},
        {"egntype", F::Integer, "F7", nullptr, nullptr, 7},
        {"firstname", F::Name, "F8", nullptr, nullptr, 8},
        {"secondname", F::Name, "F9", nullptr, nullptr, 9},
        {"thirdname", F::Name, "F10", nullptr, nullptr, 10},
        {"contractdate", F::Date, "F11", nullptr, nullptr, 11},
        {"contracttype", F::Text, "F12", nullptr, nullptr, 12},
        {"changedate", F::Date, "F13", nullptr, nullptr, 13},
        {"codeekatte", F::Text, "F14", nullptr, nullptr, 14},
    },
    15,
    6,
    "rvm_123_employer.xsd",
};

}  // namespace

const NotificationFormat& Art123Format() { return kArt123; }

namespace {

// Employer " 123456789 " and file number "0007" give "RVM123_123456789-0007.xml"; the file number
// is used as given, untrimmed.
std::string FileNameText(std::string_view employerId, std::string_view fileNumber) {
    return "RVM123_" + TrimmedText(employerId) + "-" + std::string(fileNumber) + ".xml";
}

}  // namespace

std::string Art123FileName(std::string_view employerId, std::string_view fileNumber) {
    // The identifier is checked after trimming, so padding spaces alone do not cause a refusal.
    RequireDigitsForFileName(TrimmedText(employerId));
    return FileNameText(employerId, fileNumber);
}

Art123Document::Art123Document(std::string_view formerEmployerId, std::string_view newEmployerId)
    : NotificationDocument(Art123Format(),
                           {TrimmedText(formerEmployerId), TrimmedText(newEmployerId)}) {}

ExportMarks Art123ExportMarks(std::string_view fileNumber, std::string_view timeStamp,
                              std::string_view rowF5, const Art123Header& header,
                              std::string_view activeEmployerId, int position) {
    // F4 is taken from the header, but F5 is set to the active employer, while FILENAME still uses
    // the row's F5 as it was before.
    return {
        {"INTID", Cp1251(fileNumber)},
        {"DATETIME", Cp1251(timeStamp)},
        {"EXPORTED", "1"},
        // The column names the file; the file itself is named when it is
        // written, from the identifier checked there.
        {"FILENAME", FileNameText(rowF5, fileNumber)},
        {"F1", header.relationshipKind},
        {"F2", header.correctionCode},
        {"F3", header.changeBasis},
        {"F4", header.previousEmployer},
        {"F13", header.changeDate},
        {"F5", Cp1251(activeEmployerId)},
        {"ERRLINE", ErrLineText(position)},
    };
}

}  // namespace rvm
