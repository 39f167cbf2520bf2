#include "core/xml/safe_xml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <mutex>

namespace rvm::xml {

namespace {

#if LIBXML_VERSION >= 21200
using ErrorArg = const xmlError*;
#else
using ErrorArg = xmlErrorPtr;
#endif

// Lines of libxml2 messages end with a newline and some span two lines
// ("Input is not proper UTF-8 ...\nBytes: ..."); the user gets one line.
std::string OneLine(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) out += (*p == '\n' || *p == '\r') ? ' ' : *p;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void KeepFirstError(void* userData, ErrorArg error) {
    auto* problem = static_cast<XmlProblem*>(userData);
    if (error == nullptr || error->level < XML_ERR_ERROR || problem->Found()) return;
    problem->code = error->code;
    problem->line = error->line;
    problem->message = OneLine(error->message);
}

void Silent(void*, const char*, ...) {}

xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// What the SAX hooks of one parse need; the parse runs on one thread and
// does not nest, so a thread-local pointer is enough.
struct ParseState {
    XmlProblem* problem;
    int maxDepth;
    int depth = 0;
    startElementNsSAX2Func startElement = nullptr;
    endElementNsSAX2Func endElement = nullptr;
};
thread_local ParseState* current = nullptr;

void Refuse(void* ctx, int code, int line, std::string message) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (!current->problem->Found()) {
        current->problem->code = code;
        current->problem->line = line;
        current->problem->message = std::move(message);
    }
    xmlStopParser(ctxt);
}

void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    Refuse(ctx, XML_ERR_USER_STOP, xmlSAX2GetLineNumber(ctxt),
           "A document type declaration (DOCTYPE) is not allowed in this file");
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                    const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                    int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    if (++current->depth > current->maxDepth) {
        Refuse(ctx, XML_ERR_USER_STOP, xmlSAX2GetLineNumber(ctx),
               "Elements are nested more than " + std::to_string(current->maxDepth) +
                   " levels deep");
        return;
    }
    current->startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                  const xmlChar* uri) {
    --current->depth;
    current->endElement(ctx, localname, prefix, uri);
}

// The code units of a document as libxml2 would take them before decoding:
// bytes, or 16- or 32-bit units when its first bytes say UTF-16 or UCS-4.
// Only ASCII markup characters matter to the attribute count, and those are
// the same units in every encoding libxml2 detects by itself.
struct CodeUnits {
    const unsigned char* data;
    std::size_t size;  // in units
    int width = 1;
    bool bigEndian = false;

    explicit CodeUnits(std::string_view bytes)
        : data(reinterpret_cast<const unsigned char*>(bytes.data())), size(bytes.size()) {
        auto starts = [&](std::string_view prefix) {
            return bytes.substr(0, prefix.size()) == prefix;
        };
        using namespace std::string_view_literals;
        if (starts("\0\0\0<"sv) || starts("\0\0\xFE\xFF"sv)) {
            width = 4, bigEndian = true;
        } else if (starts("<\0\0\0"sv) || starts("\xFF\xFE\0\0"sv)) {
            width = 4;
        } else if (starts("\xFE\xFF"sv) || starts("\0<\0?"sv)) {
            width = 2, bigEndian = true;
        } else if (starts("\xFF\xFE"sv) || starts("<\0?\0"sv)) {
            width = 2;
        }
        size = bytes.size() / std::size_t(width);
    }

    std::uint32_t operator[](std::size_t i) const {
        const unsigned char* p = data + i * std::size_t(width);
        std::uint32_t v = 0;
        for (int k = 0; k < width; ++k)
            v |= std::uint32_t(p[bigEndian ? width - 1 - k : k]) << (8 * k);
        return v;
    }
};

// The line of the first element that carries more than `bound` attributes,
// or 0. One pass over the units: comments, CDATA sections, processing
// instructions and declarations are skipped whole, quoted values are skipped
// inside tags, and every '=' outside quotes in a start tag is an attribute
// (namespace declarations included, which libxml2 compares pairwise too).
// Whatever does not follow the grammar libxml2 refuses anyway; counting on
// through it errs only towards a refusal.
template <typename Units>
int CrowdedElementLine(const Units& u, int bound) {
    const std::size_t n = u.size;
    std::size_t i = 0;
    int line = 1;
    auto step = [&] {
        const std::uint32_t c = u[i++];
        if (c == '\n' || (c == '\r' && (i >= n || u[i] != '\n'))) ++line;
        return c;
    };
    auto at = [&](std::string_view text) {
        if (n - i < text.size()) return false;
        for (std::size_t k = 0; k < text.size(); ++k)
            if (u[i + k] != std::uint32_t(static_cast<unsigned char>(text[k]))) return false;
        return true;
    };
    auto skipPast = [&](std::string_view end) {
        while (i < n && !at(end)) step();
        i = std::min(n, i + end.size());
    };
    while (i < n) {
        if (step() != '<') continue;
        if (at("!--")) {
            i += 3;
            skipPast("-->");
        } else if (at("![CDATA[")) {
            skipPast("]]>");
        } else if (at("?")) {
            skipPast("?>");
        } else if (at("!") || at("/")) {
            // Declarations stop the parse (no DOCTYPE is taken); end tags
            // carry nothing.
            std::uint32_t quote = 0;
            while (i < n) {
                const std::uint32_t c = step();
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
        } else {
            const int startLine = line;
            int attributes = 0;
            while (i < n) {
                const std::uint32_t c = u[i];
                if (c == '<') break;  // not a tag after all; libxml2 stops here
                step();
                if (c == '>') break;
                if (c == '=' && ++attributes > bound) return startLine;
                if (c == '"' || c == '\'') {
                    while (i < n && step() != c) {
                    }
                }
            }
        }
    }
    return 0;
}

// Converts with iconv, as libxml2 does for encodings it does not know
// itself; what cannot be converted ends the text, as it ends the parse.
std::string ConvertToUtf8(std::string_view bytes, const std::string& encoding) {
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    ::iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The encoding the XML declaration names, read as ASCII; empty without one.
std::string DeclaredEncoding(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 200));
    if (head.substr(0, 5) != "<?xml") return {};
    const std::size_t end = head.find("?>");
    const std::string_view decl = head.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    const std::size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(at + 1, close - at - 1));
}

// Encodings in which every ASCII character is its own byte and no byte of
// another character looks like one of the markup characters counted.
bool AsciiCompatible(std::string encoding) {
    for (char& c : encoding) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (std::string_view prefix : {"UTF-8", "UTF8", "WINDOWS-", "CP125", "ISO-8859-",
                                    "ISO8859", "ISO_8859", "US-ASCII", "ASCII", "KOI8", "LATIN",
                                    "ISO-LATIN", "MACINTOSH", "SHIFT_JIS", "EUC-", "GB", "BIG5"})
        if (encoding.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

int CrowdedElementLineOfUnits(std::string_view bytes, int bound) {
    const CodeUnits units(bytes);
    if (units.width == 1) {
        struct Bytes {
            const unsigned char* data;
            std::size_t size;
            std::uint32_t operator[](std::size_t i) const { return data[i]; }
        } plain{units.data, units.size};
        return CrowdedElementLine(plain, bound);
    }
    return CrowdedElementLine(units, bound);
}

int CrowdedElementLine(std::string_view bytes, int bound) {
    // EBCDIC (which libxml2 recognises by "<?xm" in it) and 8-bit texts in
    // encodings such as UTF-7 hide the markup characters from a scan of the
    // bytes; they are counted in the text libxml2 would decode.
    static constexpr std::string_view kEbcdicStart = "\x4C\x6F\xA7\x94";
    if (bytes.substr(0, 4) == kEbcdicStart) {
        std::string encoding = DeclaredEncoding(ConvertToUtf8(bytes.substr(0, 200), "IBM037"));
        if (encoding.empty()) encoding = "IBM037";
        return CrowdedElementLineOfUnits(ConvertToUtf8(bytes, encoding), bound);
    }
    if (CodeUnits(bytes).width == 1) {
        std::string_view text = bytes;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        const std::string encoding = DeclaredEncoding(text);
        if (!encoding.empty() && !AsciiCompatible(encoding))
            return CrowdedElementLineOfUnits(ConvertToUtf8(bytes, encoding), bound);
    }
    return CrowdedElementLineOfUnits(bytes, bound);
}

struct ParserCtxtDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

void LockDownLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternal);
    });
    // Per thread in libxml2: keep its stray messages off the terminal.
    xmlSetGenericErrorFunc(nullptr, Silent);
}

void DocDeleter::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

DocPtr ParseUntrusted(std::string_view bytes, XmlProblem& problem, int maxDepth) {
    LockDownLibxml();
    problem = XmlProblem();
    if (bytes.size() > std::size_t(INT_MAX)) {
        problem.code = XML_ERR_USER_STOP;
        problem.message = "The file is too large";
        return nullptr;
    }
    if (const int line = CrowdedElementLine(bytes, kMaxAttributesPerElement)) {
        problem.code = XML_ERR_USER_STOP;
        problem.line = line;
        problem.message = "Елемент с повече от " + std::to_string(kMaxAttributesPerElement) +
                          " атрибута; файловете с уведомления нямат атрибути";
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        problem.code = XML_ERR_NO_MEMORY;
        problem.message = "Out of memory";
        return nullptr;
    }
    ParseState state{&problem, maxDepth};
    xmlSAXHandler* sax = ctxt->sax;
    state.startElement = sax->startElementNs;
    state.endElement = sax->endElementNs;
    sax->startElementNs = OnStartElement;
    sax->endElementNs = OnEndElement;
    sax->internalSubset = OnDoctype;
    sax->externalSubset = nullptr;
    sax->resolveEntity = nullptr;
    struct Current {
        explicit Current(ParseState* s) { current = s; }
        ~Current() { current = nullptr; }
    } scope(&state);
    xmlSetStructuredErrorFunc(&problem, KeepFirstError);

    // No XML_PARSE_NOENT (entities stay unexpanded), no XML_PARSE_DTDLOAD,
    // no XML_PARSE_HUGE (libxml2 keeps its own size limits).
    // XML_PARSE_NOBLANKS drops the indentation between elements, half of all
    // nodes of a notification file; whitespace inside a value is kept.
    const int options = XML_PARSE_NONET | XML_PARSE_COMPACT | XML_PARSE_NOBLANKS;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), int(bytes.size()), nullptr,
                                      nullptr, options);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    DocPtr result(doc);
    if (!problem.Found() && (!result || !ctxt->wellFormed)) {
        problem.code = ctxt->errNo ? ctxt->errNo : XML_ERR_INTERNAL_ERROR;
        problem.message = "The file is not a well-formed XML document";
    }
    if (problem.Found()) result.reset();
    return result;
}

std::unique_ptr<XmlSchema> XmlSchema::Compile(std::string_view bytes, XmlProblem& problem) {
    LockDownLibxml();
    problem = XmlProblem();
    if (bytes.size() > std::size_t(INT_MAX)) {
        problem.code = XML_ERR_USER_STOP;
        problem.message = "The schema is too large";
        return nullptr;
    }
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(bytes.data(), int(bytes.size()));
    if (!parser) {
        problem.code = XML_ERR_NO_MEMORY;
        problem.message = "Out of memory";
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(parser, KeepFirstError, &problem);
    xmlSetStructuredErrorFunc(&problem, KeepFirstError);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        if (!problem.Found()) {
            problem.code = XML_SCHEMAP_INTERNAL;
            problem.message = "The schema cannot be compiled";
        }
        return nullptr;
    }
    return std::unique_ptr<XmlSchema>(new XmlSchema(schema));
}

XmlSchema::~XmlSchema() { xmlSchemaFree(schema_); }

bool XmlSchema::Validate(_xmlDoc* doc, XmlProblem& problem) const {
    problem = XmlProblem();
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema_);
    if (!valid) {
        problem.code = XML_ERR_NO_MEMORY;
        problem.message = "Out of memory";
        return false;
    }
    xmlSchemaSetValidStructuredErrors(valid, KeepFirstError, &problem);
    const int rc = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    if (rc != 0 && !problem.Found()) {
        problem.code = rc > 0 ? rc : XML_SCHEMAV_INTERNAL;
        problem.message = "The document does not match the schema";
    }
    return !problem.Found();
}

std::string NodeText(const xmlNode* node) {
    std::string out;
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            out += reinterpret_cast<const char*>(c->content);
    }
    return out;
}

}  // namespace rvm::xml
