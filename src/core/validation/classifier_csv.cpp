/*
 * Reads one classifier CSV file whole, rejects it unless it is UTF-8 after an optional byte-order
 * mark, and splits it into records with a single-pass, quote-aware state machine. The first
 * non-blank record becomes the header, and every later record must have exactly as many fields.
 * Each kept record carries the line it began on, so every error names the file and, where one
 * applies, that line.
 */
#include "core/validation/classifier_csv.h"

#include <fstream>
#include <sstream>

#include "core/error.h"
#include "core/file_path.h"

namespace rvm {

namespace {

// Index of the first byte that is not part of a well-formed UTF-8 sequence,
// or npos.
std::size_t FirstBadUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        unsigned min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000;
        } else {
            return i;
        }
        // The last continuation byte would sit at i + extra, so a sequence cut off by the end of
        // the text counts as bad.
        if (i + extra >= s.size()) return i;
        // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes: 0x3F >> 1
        // is 0x1F.
        unsigned cp = c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and is reported at
        // its lead byte, as are surrogates and values above U+10FFFF.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += extra + 1;
    }
    return std::string::npos;
}

int LineOf(const std::string& s, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < s.size(); ++i)
        if (s[i] == '\n') ++line;
    return line;
}

}  // namespace

CsvTable ReadCsvFile(const std::string& path) {
    // Binary mode keeps CR bytes, so the parser below, not the stream, decides which CR belongs to
    // a CRLF line end.
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) throw Error("Cannot open " + path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw Error("Cannot read " + path);
    std::string text = buffer.str();
    // The mark is dropped before parsing so that it does not end up inside the first header name.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (const std::size_t bad = FirstBadUtf8(text); bad != std::string::npos)
        throw Error(path + ":" + std::to_string(LineOf(text, bad)) + ": the file is not UTF-8");

    std::vector<CsvTable::Row> records;
    // `line` counts every newline, including those inside quoted fields, so a record spanning
    // several lines still reports the line it began on.
    CsvTable::Row current{1, {}};
    std::string field;
    bool inQuotes = false, fieldQuoted = false, lineHasContent = false;
    int line = 1;
    auto endField = [&] {
        current.fields.push_back(std::move(field));
        field.clear();
        fieldQuoted = false;
    };
    // A line with no character, comma or quote is dropped. A line holding only a comma is kept as
    // two empty fields.
    auto endRecord = [&] {
        endField();
        if (lineHasContent) records.push_back(std::move(current));
        current = CsvTable::Row{line + 1, {}};
        lineHasContent = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at the very start of a field; anywhere else it is kept as an
        // ordinary character.
        if (c == '"' && field.empty() && !fieldQuoted) {
            inQuotes = fieldQuoted = lineHasContent = true;
        } else if (c == ',') {
            lineHasContent = true;
            endField();
        } else if (c == '\n') {
            endRecord();
            ++line;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // the '\n' ends the record
        } else {
            // A CR that is not followed by LF also lands here and stays in the field.
            lineHasContent = true;
            field += c;
        }
    }
    // The message names the line where the unterminated record began, not the end of the file.
    if (inQuotes) throw Error(path + ":" + std::to_string(current.line) + ": unclosed quote");
    // Flushes a last line that has no final newline; after a trailing newline the empty record is
    // dropped.
    endRecord();

    CsvTable table;
    // A file of nothing but blank lines also counts as having no header.
    if (records.empty()) throw Error(path + ": the file has no header line");
    table.header = std::move(records.front().fields);
    for (std::size_t r = 1; r < records.size(); ++r) {
        if (records[r].fields.size() != table.header.size())
            throw Error(path + ":" + std::to_string(records[r].line) + ": expected " +
                        std::to_string(table.header.size()) + " fields, found " +
                        std::to_string(records[r].fields.size()));
        table.rows.push_back(std::move(records[r]));
    }
    return table;
}

}  // namespace rvm
