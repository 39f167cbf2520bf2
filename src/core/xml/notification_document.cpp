/*
 * Turns stored table values into the text of a notification file and back again.
 * NotificationDocument collects converted rows through AddRow, and Bytes or Save then writes them
 * in Windows-1251 under the format's root, with the header elements first and a contract holding
 * one rowenum per row. Two readers give the same records: NotificationReader walks a parsed tree,
 * and NotificationStream is fed start, text and end events with their depth. In both, each record
 * starts from the header values and then takes its row's fields through the same file-to-table
 * conversions.
 */
#include "core/xml/notification_document.h"

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/xml/encodings.h"
#include "core/xml/safe_xml.h"
#include "core/text/trim.h"

namespace rvm {

namespace {

// A substring that clamps: positions past the end give fewer characters,
// never an error, so a short stored value cannot stop a file being written.
std::string_view Part(std::string_view s, std::size_t from, std::size_t count) {
    // Without this check substr would throw. It already clamps the count, so Part("12.3", 3, 2)
    // gives "3".
    if (from >= s.size()) return {};
    return s.substr(from, count);
}

std::string_view TrimView(std::string_view s) { return Trim(s, Blanks::Control); }

// A whole number with an optional sign, nothing else.
bool ParseInteger(std::string_view s, long long& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    unsigned long long v = 0;
    // from_chars for an unsigned type takes no sign, so a second sign such as "+-5" fails here.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if (v > static_cast<unsigned long long>(LLONG_MAX)) return false;
    out = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

// A decimal number with '.' as separator and an optional exponent; no
// infinities or NaN, whatever the C library would take.
bool ParseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    // The character list keeps "inf", "nan", hex forms and blanks away from from_chars.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars for double would accept a leading '-', so without this check "--5" would parse as
    // 5.
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // An exponent such as 1e999 fails through ec before the finiteness test.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = (negative ? -v : v) + 0.0;  // + 0.0 turns -0 into 0
    return true;
}

// XML 1.0 cannot carry most control characters; a table value holding one is
// damaged, and writing it would make the whole file unreadable.
std::string ForXml(std::string_view cp1251) {
    Cp1251 clean;
    clean.reserve(cp1251.size());
    for (char c : cp1251) {
        auto u = static_cast<unsigned char>(c);
        // Keeps bytes from 0x20 up and the three whitespace controls, so "A\x01B" becomes "AB".
        if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') clean += c;
    }
    return Cp1251ToUtf8(clean);
}

// Trims XML whitespace at both ends, then converts to Windows-1251 only when a byte at 0x80 or
// above shows non-ASCII text.
Cp1251 FromXml(std::string_view utf8) {
    std::size_t b = 0, e = utf8.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && space(utf8[b])) ++b;
    while (e > b && space(utf8[e - 1])) --e;
    const std::string_view text = utf8.substr(b, e - b);
    // Most values are digits and codes, the same bytes in both encodings.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToCp1251(text);
    return Cp1251(text);
}

std::string TrimTrailingBlanks(std::string_view s) { return std::string(TrimRight(s)); }

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

Cp1251 TrimmedText(std::string_view value) { return Cp1251(TrimView(value)); }

Cp1251 NameText(std::string_view value) { return UpperCp1251(TrimView(value)); }

std::optional<Cp1251> IntegerText(std::string_view value) {
    long long v = 0;
    if (!ParseInteger(TrimView(value), v)) return std::nullopt;
    return std::to_string(v);
}

// Reorders dd.mm.yyyy into yyyy-mm-dd by fixed positions, without checking them. A short value
// such as "1.2" gives "--1.".
Cp1251 FileDate(std::string_view tableDate) {
    std::string_view d = TrimView(tableDate);
    Cp1251 out(Part(d, 6, 4));
    out += '-';
    out += Part(d, 3, 2);
    out += '-';
    out += Part(d, 0, 2);
    return out;
}

// Years are written as they are, and months and days are padded to two digits: "3", "5", "" gives
// "30500". Longer parts stay whole.
Cp1251 PeriodText(std::string_view years, std::string_view months, std::string_view days) {
    auto two = [](std::string_view s) {
        if (s.empty()) return Cp1251("00");
        if (s.size() == 1) return "0" + Cp1251(s);
        return Cp1251(s);
    };
    return Cp1251(years) + two(months) + two(days);
}

// Rounds to 15 significant digits, so "12.50" gives "12.5". A failed parse gives nullopt, and the
// field is then left out of the row.
std::optional<Cp1251> AmountText(std::string_view value) {
    double v = 0;
    if (!ParseNumber(TrimView(value), v)) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    // The general number format writes exponents as E15 and E-5, not e+15.
    std::string out = buf;
    if (auto e = out.find('e'); e != std::string::npos) {
        // Example: 1e20 prints as "1e+20" and becomes "1E20", and 0.00001 prints as "1e-05" and
        // becomes "1E-5".
        std::string mantissa = out.substr(0, e), exponent = out.substr(e + 1);
        bool negative = exponent[0] == '-';
        exponent.erase(0, 1);
        // Taking the minimum with size - 1 keeps at least one exponent digit.
        exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
        out = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    return out;
}

// Reverses FileDate. An empty file value gives "..", which is turned back into empty text so an
// absent date stays empty.
Cp1251 TableDate(std::string_view fileDate) {
    std::string_view d = fileDate;
    Cp1251 out(Part(d, 8, 2));
    out += '.';
    out += Part(d, 5, 2);
    out += '.';
    out += Part(d, 0, 4);
    return out == ".." ? Cp1251() : out;
}

// Text that is not a whole number becomes empty, and "007" becomes "7".
Cp1251 IntegerValue(std::string_view fileText) {
    long long v = 0;
    if (!ParseInteger(TrimView(fileText), v)) return {};
    return std::to_string(v);
}

// The check must see an amount as the export would have written it: a value
// that would not survive the writer's 15 digits must not pass here either.
Cp1251 AmountValue(std::string_view fileText) { return AmountText(fileText).value_or(Cp1251()); }

// ---- writer -----------------------------------------------------------------

NotificationDocument::NotificationDocument(const NotificationFormat& format,
                                           std::vector<Cp1251> header)
    : format_(&format), header_(std::move(header)) {
    // Gives Bytes exactly one value per header element. Missing values are written as empty
    // elements, and extra values are dropped.
    header_.resize(format.header.size());
}

void NotificationDocument::AddRow(const ColumnSource& row) {
    // Pairs of field index and text, so that Bytes can find each element name. A field whose
    // column is empty, or whose number does not parse, writes no element.
    std::vector<std::pair<int, Cp1251>> children;
    const auto& fields = format_->fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const XmlField& f = fields[i];
        const Cp1251 value = row(f.column);
        std::optional<Cp1251> text;
        switch (f.form) {
        case XmlValueForm::Text:
            if (!value.empty()) text = TrimmedText(value);
            break;
        case XmlValueForm::Name:
            if (!value.empty()) text = NameText(value);
            break;
        case XmlValueForm::Integer:
            if (!value.empty()) text = IntegerText(value);
            break;
        case XmlValueForm::Date:
            if (!value.empty()) text = FileDate(value);
            break;
        case XmlValueForm::Amount:
            if (!value.empty()) text = AmountText(value);
            break;
        case XmlValueForm::Period: {
            const Cp1251 months = row(f.monthsColumn), days = row(f.daysColumn);
            // A period is written when any of its three columns holds something.
            if (!value.empty() || !months.empty() || !days.empty())
                text = PeriodText(value, months, days);
            break;
        }
        }
        if (text) children.emplace_back(int(i), std::move(*text));
    }
    rows_.push_back(std::move(children));
}

void NotificationDocument::AddRow(const dbf::DbfTable& table) {
    AddRow([&table](std::string_view column) -> Cp1251 {
        // A column the table lacks reads as empty, so that field is omitted.
        return table.FieldNumber(column) ? table.GetFieldString(column) : Cp1251();
    });
}

void NotificationDocument::AddRow(const std::map<std::string, Cp1251, std::less<>>& columns) {
    AddRow([&columns](std::string_view column) -> Cp1251 {
        auto it = columns.find(column);
        // Map values lose trailing blanks before conversion, as table fields are read.
        return it == columns.end() ? Cp1251() : TrimTrailingBlanks(it->second);
    });
}

std::string NotificationDocument::Bytes() const {
    // Needed before StartDocument, which names WINDOWS-1251 as the output encoding.
    xml::RegisterWindows1251();
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr w = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
    if (!w) {
        if (buffer) xmlBufferFree(buffer);
        throw Error("Няма достатъчно памет за XML файла");
    }
    // Each step runs only if all earlier ones succeeded. After the first failure the rest are
    // skipped, and the buffer is still freed below.
    bool ok = xmlTextWriterSetIndent(w, 1) >= 0 && xmlTextWriterSetIndentString(w, X("  ")) >= 0 &&
              xmlTextWriterStartDocument(w, "1.0", "WINDOWS-1251", nullptr) >= 0 &&
              xmlTextWriterStartElement(w, X(format_->root)) >= 0;
    auto element = [&](const char* name, std::string_view cp1251) {
        // The writer takes UTF-8 and encodes it into the declared encoding, so each value is
        // cleaned of control bytes and converted first.
        ok = ok && xmlTextWriterWriteElement(w, X(name), X(ForXml(cp1251).c_str())) >= 0;
    };
    for (std::size_t i = 0; i < format_->header.size(); ++i)
        element(format_->header[i].element, header_[i]);
    ok = ok && xmlTextWriterStartElement(w, X("contract")) >= 0;
    for (const auto& row : rows_) {
        ok = ok && xmlTextWriterStartElement(w, X("rowenum")) >= 0;
        for (const auto& [field, text] : row) element(format_->fields[field].element, text);
        ok = ok && xmlTextWriterEndElement(w) >= 0;
    }
    ok = ok && xmlTextWriterEndDocument(w) >= 0;  // closes contract and the root
    xmlFreeTextWriter(w);                          // flushes into the buffer
    std::string bytes;
    if (ok) bytes.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                         std::size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    // The throw comes after both frees, so a failed write leaks neither the writer nor the buffer.
    if (!ok) throw Error("Грешка при създаване на XML файла");
    return bytes;
}

void NotificationDocument::Save(const std::string& path) const {
    const std::string bytes = Bytes();
    // Binary mode keeps the bytes exactly as written, and truncation drops any longer old content.
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
    if (out) out.close();
    // The stream is false if the open, the write or the close failed.
    if (!out) throw Error("Файлът " + path + " не може да бъде записан");
}

// ---- reader -----------------------------------------------------------------

namespace {

bool Named(const xmlNode* n, std::string_view name) {
    return n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name);
}

}  // namespace

// Holds pointers into doc, so doc must outlive the reader. Only direct children of the root count
// as header elements, and the last of a repeated one wins. Only rowenums directly inside a
// contract become rows.
NotificationReader::NotificationReader(const NotificationFormat& format, _xmlDoc* doc)
    : format_(&format), header_(std::size_t(format.valueCount)) {
    for (std::size_t i = 0; i < format.fields.size(); ++i)
        fieldByElement_.emplace(format.fields[i].element, int(i));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    for (const xmlNode* n = root ? root->children : nullptr; n; n = n->next) {
        for (const auto& h : format.header)
            if (Named(n, h.element)) header_[h.valueIndex] = FromXml(xml::NodeText(n));
        if (!Named(n, "contract")) continue;
        for (const xmlNode* r = n->children; r; r = r->next)
            if (Named(r, "rowenum")) rows_.push_back(r);
    }
}

RecordValues NotificationReader::Values(std::size_t index) const {
    RecordValues values = header_;
    // at() throws for an index outside Count(). Unknown child elements are skipped, and a repeated
    // field keeps its last value.
    for (const xmlNode* c = rows_.at(index)->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        auto it = fieldByElement_.find(reinterpret_cast<const char*>(c->name));
        if (it == fieldByElement_.end()) continue;
        const XmlField& f = format_->fields[it->second];
        const std::string text = xml::NodeText(c);
        Cp1251& value = values[f.valueIndex];
        switch (f.form) {
        case XmlValueForm::Text:
        case XmlValueForm::Name:
        case XmlValueForm::Period:
            value = FromXml(text);
            break;
        case XmlValueForm::Integer:
            value = IntegerValue(text);
            break;
        case XmlValueForm::Date:
            value = TableDate(FromXml(text));
            break;
        case XmlValueForm::Amount:
            value = AmountValue(text);
            break;
        }
    }
    return values;
}

namespace {

// The value of a rowenum child as the validator takes it.
Cp1251 FieldValue(XmlValueForm form, const std::string& text) {
    // Applies the same conversions as Values, so the tree reader and the stream reader produce
    // equal records.
    switch (form) {
    case XmlValueForm::Text:
    case XmlValueForm::Name:
    case XmlValueForm::Period:
        return FromXml(text);
    case XmlValueForm::Integer:
        return IntegerValue(text);
    case XmlValueForm::Date:
        return TableDate(FromXml(text));
    case XmlValueForm::Amount:
        return AmountValue(text);
    }
    // Reached only for a form value outside the listed ones.
    return {};
}

}  // namespace

NotificationStream::NotificationStream(const NotificationFormat& format,
                                       std::function<void(const RecordValues&)> record)
    : format_(&format), record_(std::move(record)), header_(std::size_t(format.valueCount)) {
    for (std::size_t i = 0; i < format.fields.size(); ++i)
        fieldByElement_.emplace(format.fields[i].element, int(i));
    for (const auto& h : format.header) headerByElement_.emplace(h.element, h.valueIndex);
}

// Depth 1 is the root, 2 its header children and `contract`, 3 the
// `rowenum`s, 4 their children; only text directly inside a value element
// counts, as a node's text does.
void NotificationStream::StartElement(std::string_view name, int depth) {
    // Each depth-2 element resets the contract flag and the header slot, so text in an unknown
    // header element is not collected.
    if (depth == 2) {
        inContract_ = name == "contract";
        auto it = headerByElement_.find(name);
        headerAt_ = it == headerByElement_.end() ? -1 : it->second;
    } else if (depth == 3 && inContract_ && name == "rowenum") {
        inRow_ = true;
        // A row copies the header values seen so far, so a header element that comes after
        // contract does not reach earlier rows.
        values_ = header_;
    } else if (depth == 4 && inRow_) {
        auto it = fieldByElement_.find(name);
        field_ = it == fieldByElement_.end() ? -1 : it->second;
    }
    if (depth == 2 || depth == 4) text_.clear();
}

void NotificationStream::Text(std::string_view utf8, int depth) {
    // Text can arrive in several pieces, and they are joined until the element ends.
    if ((depth == 4 && field_ >= 0) || (depth == 2 && headerAt_ >= 0)) text_.append(utf8);
}

void NotificationStream::EndElement(std::string_view, int depth) {
    if (depth == 2) {
        if (headerAt_ >= 0) header_[std::size_t(headerAt_)] = FromXml(text_);
        headerAt_ = -1;
        inContract_ = false;
    } else if (depth == 3 && inRow_) {
        inRow_ = false;
        // The count is already raised when the callback sees the record.
        ++count_;
        record_(values_);
    } else if (depth == 4 && field_ >= 0) {
        const XmlField& f = format_->fields[std::size_t(field_)];
        // A field is converted only when its element closes, because only then is its whole text
        // collected.
        values_[std::size_t(f.valueIndex)] = FieldValue(f.form, text_);
        field_ = -1;
    }
}

std::vector<RecordValues> ReadNotificationFile(const NotificationFormat& format,
                                               const std::string& path) {
    std::string bytes;
    // The whole file is read into memory and parsed into a tree before any row is converted.
    if (dbf::ReadRegularFile(path, bytes) != dbf::FileRead::Read)
        throw Error("Файлът " + path + " не може да бъде прочетен");
    xml::XmlProblem problem;
    xml::DocPtr doc = xml::ParseUntrusted(bytes, problem);
    if (!doc) throw Error(path + ": " + problem.message);
    NotificationReader reader(format, doc.get());
    std::vector<RecordValues> out;
    // The reader points into doc, which stays alive until every row has been copied out.
    for (std::size_t i = 0; i < reader.Count(); ++i) out.push_back(reader.Values(i));
    return out;
}

}  // namespace rvm
