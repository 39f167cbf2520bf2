#include "core/xml/safe_xml.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <mutex>

#include "core/dbf/system.h"
#include "core/xml/encodings.h"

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

// Finds the first element that carries more than a bound of attributes, fed
// the document piece by piece before libxml2 sees it. Comments, CDATA
// sections, processing instructions and declarations are skipped whole,
// quoted values are skipped inside tags, and every '=' outside quotes in a
// start tag is an attribute (namespace declarations included, which libxml2
// compares pairwise too). Whatever does not follow the grammar libxml2
// refuses anyway; counting on through it errs only towards a refusal.
class AttributeCounter {
public:
    explicit AttributeCounter(int bound) : bound_(bound) {}

    // The line of the crowded element once one is found, else 0.
    int Unit(std::uint32_t c) {
        if (found_) return found_;
        if (state_ == State::Open) {
            pending_[pendingSize_++] = c;
            Decide();
            return found_;
        }
        Process(c);
        return found_;
    }

    // The same for bytes. Text between tags, most of a document, is passed
    // over by searching for the next '<' and counting its line ends at once.
    int Bytes(const unsigned char* p, std::size_t n) {
        std::size_t i = 0;
        while (i < n && !found_) {
            if (state_ != State::Text || previous_ == '\r') {
                Unit(p[i++]);
                continue;
            }
            const void* lt = std::memchr(p + i, '<', n - i);
            const std::size_t end = lt ? std::size_t(static_cast<const unsigned char*>(lt) - p) : n;
            if (std::memchr(p + i, '\r', end - i)) {
                // Lone CRs end lines too; rare enough to take unit by unit.
                while (i < end) Unit(p[i++]);
            } else if (end > i) {
                line_ += int(std::count(p + i, p + end, '\n'));
                previous_ = p[end - 1];
                i = end;
            }
            if (i < n && !PlainTag(p, n, i)) Unit(p[i++]);
        }
        return found_;
    }

private:
    // A start or end tag without attributes, quotes or line ends inside it,
    // whole within the piece (the most of the tags in a notification file):
    // passed over at once, leaving `i` after it. False for anything else,
    // which goes unit by unit.
    bool PlainTag(const unsigned char* p, std::size_t n, std::size_t& i) {
        if (i + 1 >= n || p[i + 1] == '!' || p[i + 1] == '?') return false;
        const void* gt = std::memchr(p + i + 1, '>', n - i - 1);
        if (!gt) return false;
        const std::size_t end = std::size_t(static_cast<const unsigned char*>(gt) - p);
        for (std::size_t k = i + 1; k < end; ++k) {
            switch (p[k]) {
            case '"': case '\'': case '=': case '<': case '\n': case '\r':
                return false;
            default:
                break;
            }
        }
        previous_ = '>';
        i = end + 1;
        return true;
    }

    enum class State { Text, Open, Skip, Declaration, Tag, TagQuote };
    static constexpr std::string_view kComment = "!--";
    static constexpr std::string_view kCdata = "![CDATA[";

    static bool PrefixOf(const std::uint32_t* units, std::size_t n, std::string_view text) {
        if (n > text.size()) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (units[k] != std::uint32_t(static_cast<unsigned char>(text[k]))) return false;
        return true;
    }

    void CountLine(std::uint32_t c) {
        if (c == '\r' || (c == '\n' && previous_ != '\r')) ++line_;
        previous_ = c;
    }

    // After '<': waits until the units tell a comment, a CDATA section, a
    // processing instruction, a declaration or end tag, or a start tag.
    void Decide() {
        const std::size_t n = pendingSize_;
        const bool comment = PrefixOf(pending_, n, kComment);
        const bool cdata = PrefixOf(pending_, n, kCdata);
        if (comment && n == kComment.size()) return Enter(State::Skip, "-->");
        if (cdata && n == kCdata.size()) return Enter(State::Skip, "]]>");
        if (comment || cdata) return;
        const std::uint32_t first = pending_[0];
        if (first == '?') return Enter(State::Skip, "?>");
        if (first == '!' || first == '/') return Enter(State::Declaration, {});
        tagLine_ = line_;
        attributes_ = 0;
        Enter(State::Tag, {});
    }

    // Enters `state` and hands it the units seen since '<' (all but those of
    // a comment or CDATA opening, which hold no markup).
    void Enter(State state, std::string_view end) {
        std::uint32_t units[8];
        std::size_t n = pendingSize_;
        std::copy(pending_, pending_ + n, units);
        pendingSize_ = 0;
        state_ = state;
        end_ = end;
        window_[0] = window_[1] = window_[2] = 0;
        const bool opening = end == "-->" || end == "]]>";
        for (std::size_t k = 0; k < n && !found_; ++k) {
            if (opening) {
                CountLine(units[k]);
                if (end == "]]>") Push(units[k]);
            } else {
                Unit(units[k]);
            }
        }
    }

    void Push(std::uint32_t c) {
        window_[0] = window_[1];
        window_[1] = window_[2];
        window_[2] = c;
        const std::size_t n = end_.size();
        for (std::size_t k = 0; k < n; ++k)
            if (window_[3 - n + k] != std::uint32_t(static_cast<unsigned char>(end_[k]))) return;
        state_ = State::Text;
    }

    void Process(std::uint32_t c) {
        if (state_ == State::Tag && c == '<') state_ = State::Text;  // not a tag after all
        CountLine(c);
        switch (state_) {
        case State::Text:
            if (c == '<') {
                state_ = State::Open;
                pendingSize_ = 0;
            }
            break;
        case State::Open:
            break;
        case State::Skip:
            Push(c);
            break;
        case State::Declaration:
            if (quote_) {
                if (c == quote_) quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '>') {
                state_ = State::Text;
            }
            break;
        case State::Tag:
            if (c == '>') state_ = State::Text;
            if (c == '=' && ++attributes_ > bound_) found_ = tagLine_;
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::TagQuote;
            }
            break;
        case State::TagQuote:
            if (c == quote_) {
                quote_ = 0;
                state_ = State::Tag;
            }
            break;
        }
    }

    int bound_;
    State state_ = State::Text;
    int line_ = 1;
    std::uint32_t previous_ = 0;
    std::uint32_t pending_[8] = {};
    std::size_t pendingSize_ = 0;
    std::string_view end_;
    std::uint32_t window_[3] = {};
    std::uint32_t quote_ = 0;
    int tagLine_ = 0;
    int attributes_ = 0;
    int found_ = 0;
};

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

// Text in an encoding libxml2 knows, turned into UTF-8 piece by piece with
// libxml2's own converter for it, so that it is read here as the parser
// reads it.
class ToUtf8 {
public:
    explicit ToUtf8(const std::string& encoding)
        : handler_(xmlFindCharEncodingHandler(encoding.c_str())),
          in_(xmlBufferCreate()),
          out_(xmlBufferCreate()) {}
    ~ToUtf8() {
        if (handler_) xmlCharEncCloseFunc(handler_);
        xmlBufferFree(in_);
        xmlBufferFree(out_);
    }
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;

    bool Known() const { return handler_ && in_ && out_; }
    bool Stopped() const { return stopped_; }

    // Converts what it can of the pieces so far and hands the text to
    // `take` until it says stop; an incomplete character waits for the next
    // piece, an invalid one ends the text (the parse ends there too).
    template <typename Take>
    void Feed(std::string_view bytes, Take take) {
        if (stopped_) return;
        xmlBufferAdd(in_, reinterpret_cast<const xmlChar*>(bytes.data()), int(bytes.size()));
        while (xmlBufferLength(in_) > 0) {
            const int before = xmlBufferLength(in_);
            const int rc = xmlCharEncInFunc(handler_, out_, in_);
            const bool more = take(std::string_view(
                reinterpret_cast<const char*>(xmlBufferContent(out_)),
                std::size_t(xmlBufferLength(out_))));
            xmlBufferEmpty(out_);
            if (!more) return;
            if (xmlBufferLength(in_) == before) {
                if (rc < 0) stopped_ = true;
                return;
            }
        }
    }

private:
    xmlCharEncodingHandler* handler_;
    xmlBufferPtr in_;
    xmlBufferPtr out_;
    bool stopped_ = false;
};

// Converts a few bytes; what cannot be converted ends the text.
std::string ConvertHead(std::string_view bytes, const char* encoding) {
    ToUtf8 converter(encoding);
    if (!converter.Known()) return {};
    std::string out;
    converter.Feed(bytes, [&](std::string_view text) {
        out.append(text);
        return true;
    });
    return out;
}

// The document's code units as libxml2 would take them before decoding:
// bytes, or 16- or 32-bit units when its first bytes say UTF-16 or UCS-4.
// Only ASCII markup characters matter to the count, and those are the same
// units in every encoding libxml2 detects by itself. EBCDIC (which libxml2
// recognises by "<?xm" in it) and 8-bit texts in encodings such as UTF-7
// hide the markup characters from the bytes; they are counted in the text
// libxml2 would decode, converted piece by piece.
class CrowdedElementGuard {
public:
    // `head` is the beginning of the document, as much as there is of its
    // first piece.
    explicit CrowdedElementGuard(std::string_view head, int bound = kMaxAttributesPerElement)
        : counter_(bound) {
        auto starts = [&](std::string_view prefix) {
            return head.substr(0, prefix.size()) == prefix;
        };
        using namespace std::string_view_literals;
        if (starts("\0\0\0<"sv) || starts("\0\0\xFE\xFF"sv)) {
            width_ = 4, bigEndian_ = true;
        } else if (starts("<\0\0\0"sv) || starts("\xFF\xFE\0\0"sv)) {
            width_ = 4;
        } else if (starts("\xFE\xFF"sv) || starts("\0<\0?"sv)) {
            width_ = 2, bigEndian_ = true;
        } else if (starts("\xFF\xFE"sv) || starts("<\0?\0"sv)) {
            width_ = 2;
        }
        std::string encoding;
        if (starts("\x4C\x6F\xA7\x94"sv)) {
            encoding = DeclaredEncoding(ConvertHead(head.substr(0, 200), "IBM037"));
            if (encoding.empty()) encoding = "IBM037";
        } else if (width_ == 1) {
            std::string_view text = head;
            if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
            encoding = DeclaredEncoding(text);
            if (AsciiCompatible(encoding)) encoding.clear();
        }
        if (!encoding.empty()) {
            converter_ = std::make_unique<ToUtf8>(encoding);
            if (!converter_->Known()) converter_.reset();
        }
    }
    CrowdedElementGuard(const CrowdedElementGuard&) = delete;
    CrowdedElementGuard& operator=(const CrowdedElementGuard&) = delete;

    // The line of the first crowded element in the document so far, or 0.
    int Feed(std::string_view bytes) {
        if (found_) return found_;
        if (converter_) return FeedConverted(bytes);
        if (width_ == 1)
            return found_ = counter_.Bytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           bytes.size());
        for (char c : bytes) {
            partial_[partialSize_++] = static_cast<unsigned char>(c);
            if (partialSize_ < std::size_t(width_)) continue;
            std::uint32_t v = 0;
            for (int k = 0; k < width_; ++k)
                v |= std::uint32_t(partial_[bigEndian_ ? width_ - 1 - k : k]) << (8 * k);
            partialSize_ = 0;
            if ((found_ = counter_.Unit(v))) break;
        }
        return found_;
    }

private:
    int FeedConverted(std::string_view bytes) {
        converter_->Feed(bytes, [&](std::string_view text) {
            found_ = counter_.Bytes(reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size());
            return found_ == 0;
        });
        return found_;
    }

    AttributeCounter counter_;
    int width_ = 1;
    bool bigEndian_ = false;
    unsigned char partial_[4] = {};
    std::size_t partialSize_ = 0;
    std::unique_ptr<ToUtf8> converter_;
    int found_ = 0;
};

XmlProblem CrowdedElementProblem(int line) {
    XmlProblem problem;
    problem.code = XML_ERR_USER_STOP;
    problem.line = line;
    problem.message = "Елемент с повече от " + std::to_string(kMaxAttributesPerElement) +
                      " атрибута; файловете с уведомления нямат атрибути";
    return problem;
}

int CrowdedElementLine(std::string_view bytes, int bound) {
    CrowdedElementGuard guard(bytes, bound);
    return guard.Feed(bytes);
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
        RegisterWindows1251();
        RegisterOtherEncodings();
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
        problem = CrowdedElementProblem(line);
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

// ---- streamed reading ----------------------------------------------------------

namespace {

// One streamed parse: the file, the guards, the problems found by each layer
// and the receiver of the elements.
struct StreamState {
    StreamState(std::FILE* f, XmlEvents* e, const StreamOptions* o)
        : file(f), events(e), options(o) {}
    std::FILE* file;
    XmlEvents* events;
    const StreamOptions* options;
    xmlParserCtxtPtr ctxt = nullptr;
    std::unique_ptr<CrowdedElementGuard> crowded;
    // A piece read ahead so that the guards see the bytes before libxml2.
    std::string piece;
    std::size_t pieceAt = 0;
    std::uint64_t bytesRead = 0;
    bool stopped = false;
    bool cancelled = false;
    bool readFailed = false;
    int depth = 0;
    // Start lines of the open elements: libxml2 checks an element's content
    // at its end tag, and the reason names the line of its start tag, as
    // when a whole document is validated.
    std::vector<int> startLines;
    int closedLine = 0;
    bool closing = false;
    XmlProblem crowdedProblem, parseProblem, schemaProblem;
};

constexpr std::size_t kPieceBytes = 256 * 1024;

bool NextPiece(StreamState& s) {
    s.piece.resize(kPieceBytes);
    const std::size_t n = std::fread(s.piece.data(), 1, s.piece.size(), s.file);
    s.piece.resize(n);
    s.pieceAt = 0;
    if (n == 0) {
        s.readFailed = std::ferror(s.file) != 0;
        return false;
    }
    if (!s.crowded) s.crowded = std::make_unique<CrowdedElementGuard>(s.piece);
    if (const int line = s.crowded->Feed(s.piece)) {
        s.crowdedProblem = CrowdedElementProblem(line);
        return false;
    }
    s.bytesRead += n;
    if (s.options->progress && !s.options->progress(s.bytesRead)) {
        s.cancelled = true;
        return false;
    }
    return true;
}

// libxml2's input: a stop is an input error, which ends the parse at once
// (stopping the parser from inside its own read would free the buffer it
// is reading into).
int ReadInput(void* context, char* buffer, int len) {
    auto& s = *static_cast<StreamState*>(context);
    if (s.stopped) return -1;
    if (s.pieceAt == s.piece.size() && !NextPiece(s)) {
        if (!s.crowdedProblem.Found() && !s.cancelled && !s.readFailed) return 0;
        s.stopped = true;
        return -1;
    }
    const std::size_t n = std::min(std::size_t(len), s.piece.size() - s.pieceAt);
    std::memcpy(buffer, s.piece.data() + s.pieceAt, n);
    s.pieceAt += n;
    return int(n);
}

int CloseInput(void*) { return 0; }

StreamState& StateOf(void* ctx) { return *static_cast<StreamState*>(ctx); }

void StopStream(StreamState& s, int code, std::string message) {
    if (!s.parseProblem.Found()) {
        s.parseProblem.code = code;
        s.parseProblem.line = xmlSAX2GetLineNumber(s.ctxt);
        s.parseProblem.message = std::move(message);
    }
    xmlStopParser(s.ctxt);
}

void StreamDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StopStream(StateOf(ctx), XML_ERR_USER_STOP,
               "A document type declaration (DOCTYPE) is not allowed in this file");
}

void StreamStartElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*,
                        int, const xmlChar**, int, int, const xmlChar**) {
    StreamState& s = StateOf(ctx);
    s.closing = false;
    if (++s.depth > s.options->maxDepth) {
        StopStream(s, XML_ERR_USER_STOP,
                   "Elements are nested more than " + std::to_string(s.options->maxDepth) +
                       " levels deep");
        return;
    }
    s.startLines.push_back(xmlSAX2GetLineNumber(s.ctxt));
    s.events->StartElement(reinterpret_cast<const char*>(localname), s.depth);
}

void StreamEndElement(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar*) {
    StreamState& s = StateOf(ctx);
    s.events->EndElement(reinterpret_cast<const char*>(localname), s.depth);
    --s.depth;
    if (!s.startLines.empty()) {
        s.closedLine = s.startLines.back();
        s.startLines.pop_back();
    }
    s.closing = true;
}

void StreamText(void* ctx, const xmlChar* text, int len) {
    StreamState& s = StateOf(ctx);
    s.closing = false;
    s.events->Text(std::string_view(reinterpret_cast<const char*>(text), std::size_t(len)),
                   s.depth);
}

int LocateProblem(void* ctx, const char** file, unsigned long* line) {
    StreamState& s = StateOf(ctx);
    if (file) *file = nullptr;
    if (line) *line = (unsigned long)(s.closing ? s.closedLine : xmlSAX2GetLineNumber(s.ctxt));
    return 0;
}

void KeepFirstSchemaError(void* userData, ErrorArg error) {
    auto& s = *static_cast<StreamState*>(userData);
    if (error == nullptr || error->level < XML_ERR_ERROR || s.schemaProblem.Found()) return;
    s.schemaProblem.code = error->code;
    s.schemaProblem.line = error->line > 0 ? error->line
                                           : (s.closing ? s.closedLine
                                                        : xmlSAX2GetLineNumber(s.ctxt));
    s.schemaProblem.message = OneLine(error->message);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

StreamOutcome ValidateUntrustedFile(const std::string& path, const XmlSchema& schema,
                                    XmlEvents& events, XmlProblem& problem,
                                    const StreamOptions& options) {
    LockDownLibxml();
    problem = XmlProblem();
    std::unique_ptr<std::FILE, FileCloser> file(dbf::OpenStream(path, "rb"));
    if (!file) {
        problem.code = XML_IO_ENOENT;
        problem.message = "The file cannot be opened";
        return StreamOutcome::Unreadable;
    }
    StreamState s(file.get(), &events, &options);

    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = StreamStartElement;
    sax.endElementNs = StreamEndElement;
    sax.characters = StreamText;
    sax.cdataBlock = StreamText;
    sax.internalSubset = StreamDoctype;
    std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlCreateIOParserCtxt(
        &sax, &s, ReadInput, CloseInput, &s, XML_CHAR_ENCODING_NONE));
    xmlSchemaValidCtxtPtr valid = ctxt ? xmlSchemaNewValidCtxt(schema.schema_) : nullptr;
    if (!valid) {
        problem.code = XML_ERR_NO_MEMORY;
        problem.message = "Out of memory";
        return StreamOutcome::Invalid;
    }
    s.ctxt = ctxt.get();
    // No XML_PARSE_NOENT (entities stay unexpanded), no XML_PARSE_DTDLOAD,
    // no XML_PARSE_HUGE (libxml2 keeps its own size limits).
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET);
    xmlSchemaSetValidStructuredErrors(valid, KeepFirstSchemaError, &s);
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid, &ctxt->sax, &ctxt->userData);
    if (!plug) {
        xmlSchemaFreeValidCtxt(valid);
        problem.code = XML_ERR_NO_MEMORY;
        problem.message = "Out of memory";
        return StreamOutcome::Invalid;
    }
    xmlSchemaValidateSetLocator(valid, LocateProblem, &s);
    xmlSetStructuredErrorFunc(&s.parseProblem, KeepFirstError);
    xmlParseDocument(ctxt.get());
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaSAXUnplug(plug);
    const bool schemaValid = xmlSchemaIsValid(valid) == 1;
    xmlSchemaFreeValidCtxt(valid);

    // A document that is not well-formed answers for itself, whatever the
    // schema said about its beginning; an element refused before libxml2
    // saw it answers before both.
    if (s.cancelled) return StreamOutcome::Cancelled;
    if (s.crowdedProblem.Found()) {
        problem = s.crowdedProblem;
        return StreamOutcome::Invalid;
    }
    if (s.readFailed) {
        problem.code = XML_IO_EIO;
        problem.message = "The file cannot be read to its end";
        return StreamOutcome::Unreadable;
    }
    if (s.parseProblem.Found()) {
        problem = s.parseProblem;
        return StreamOutcome::Invalid;
    }
    if (!ctxt->wellFormed) {
        problem.code = ctxt->errNo ? ctxt->errNo : XML_ERR_INTERNAL_ERROR;
        problem.message = "The file is not a well-formed XML document";
        return StreamOutcome::Invalid;
    }
    if (s.schemaProblem.Found()) {
        problem = s.schemaProblem;
        return StreamOutcome::Invalid;
    }
    if (!schemaValid) {
        problem.code = XML_SCHEMAV_INTERNAL;
        problem.message = "The document does not match the schema";
        return StreamOutcome::Invalid;
    }
    return StreamOutcome::Valid;
}

}  // namespace rvm::xml
