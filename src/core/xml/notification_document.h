#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/cp1251.h"
#include "core/validation/record_validator.h"
#include "core/xml/safe_xml.h"

struct _xmlDoc;
struct _xmlNode;

namespace rvm {
namespace dbf {
class DbfTable;
}

// How a table value is written into a notification file and how the file's
// text is read back into the validator's value.
enum class XmlValueForm {
    Text,     // trimmed text both ways
    Name,     // trimmed and upper-cased when written
    Integer,  // decimal integer without leading zeros
    Date,     // dd.mm.yyyy in the table, yyyy-mm-dd in the file
    Period,   // years + two-digit months + two-digit days from three columns
    Amount,   // general number format when written, shortest decimal form when read
};

// One child of `rowenum`.
struct XmlField {
    const char* element;
    XmlValueForm form;
    const char* column;         // the table column it is written from
    const char* monthsColumn;   // Period only
    const char* daysColumn;     // Period only
    int valueIndex;             // its place in RecordValues
};

// One child of the root that is written once per file, before `contract`.
struct XmlHeaderField {
    const char* element;
    int valueIndex;
};

// The shape of one kind of notification file.
struct NotificationFormat {
    const char* root;
    std::vector<XmlHeaderField> header;
    std::vector<XmlField> fields;
    int valueCount;           // entries of RecordValues
    int personalNumberIndex;  // the value the check names a faulty record by
    const char* schemaFile;   // in the data folder
};

// ---- value forms, table -> file ----
// Blanks and control characters removed at both ends.
Cp1251 TrimmedText(std::string_view value);
Cp1251 NameText(std::string_view value);
// Empty when the text is not a whole number.
std::optional<Cp1251> IntegerText(std::string_view value);
Cp1251 FileDate(std::string_view tableDate);
Cp1251 PeriodText(std::string_view years, std::string_view months, std::string_view days);
// Empty when the text is not a number.
std::optional<Cp1251> AmountText(std::string_view value);

// ---- value forms, file -> RecordValues ----
Cp1251 TableDate(std::string_view fileDate);
// Empty when the text is not a whole number.
Cp1251 IntegerValue(std::string_view fileText);
// In AmountText's form; empty when the text is not a number.
Cp1251 AmountValue(std::string_view fileText);

// Gives a row's column as GetFieldString does (trailing blanks removed); empty
// for a column the source does not have.
using ColumnSource = std::function<Cp1251(std::string_view column)>;

// A notification file being written: the header values, then one `rowenum`
// per added row with the children of the format in their fixed order and
// those with an empty source left out. Saved as XML 1.0 in Windows-1251.
class NotificationDocument {
public:
    // `header` holds one value per header element of the format, in order.
    NotificationDocument(const NotificationFormat& format, std::vector<Cp1251> header);

    void AddRow(const ColumnSource& row);
    // The table's current record.
    void AddRow(const dbf::DbfTable& table);
    // Plain column values by column name (upper case as in the layouts).
    void AddRow(const std::map<std::string, Cp1251, std::less<>>& columns);

    std::size_t RowCount() const { return rows_.size(); }
    const NotificationFormat& Format() const { return *format_; }

    // The file's bytes.
    std::string Bytes() const;
    // Writes the file, replacing one of that name; throws rvm::Error.
    void Save(const std::string& path) const;

private:
    const NotificationFormat* format_;
    std::vector<Cp1251> header_;
    // Per row: (field index, text) of the children written, in order.
    std::vector<std::vector<std::pair<int, Cp1251>>> rows_;
};

// Reads the notifications of a parsed document of the format: the header
// values once, then for every `rowenum` in document order its RecordValues.
class NotificationReader {
public:
    NotificationReader(const NotificationFormat& format, _xmlDoc* doc);

    std::size_t Count() const { return rows_.size(); }
    // The values of the notification at `index` (0-based).
    RecordValues Values(std::size_t index) const;

private:
    const NotificationFormat* format_;
    RecordValues header_;
    std::vector<const _xmlNode*> rows_;
    std::map<std::string, int, std::less<>> fieldByElement_;
};

// Builds the notifications of a document of the format from the elements
// of a streamed parse, in the same way as NotificationReader: the header
// values, then for every `rowenum` its RecordValues, handed over when its
// end tag is read.
class NotificationStream : public xml::XmlEvents {
public:
    // `record` is told each notification's values; it must not throw.
    NotificationStream(const NotificationFormat& format,
                       std::function<void(const RecordValues&)> record);

    void StartElement(std::string_view localName, int depth) override;
    void EndElement(std::string_view localName, int depth) override;
    void Text(std::string_view utf8, int depth) override;

    std::size_t Count() const { return count_; }

private:
    const NotificationFormat* format_;
    std::function<void(const RecordValues&)> record_;
    RecordValues header_;
    RecordValues values_;
    std::map<std::string, int, std::less<>> fieldByElement_;
    std::map<std::string, int, std::less<>> headerByElement_;
    bool inContract_ = false;
    bool inRow_ = false;
    int field_ = -1;     // the rowenum child being read, or -1
    int headerAt_ = -1;  // the value index of the header element being read, or -1
    std::string text_;
    std::size_t count_ = 0;
};

// Reads a whole file without schema validation, safely; throws rvm::Error
// when it is not a well-formed document.
std::vector<RecordValues> ReadNotificationFile(const NotificationFormat& format,
                                               const std::string& path);

}  // namespace rvm
