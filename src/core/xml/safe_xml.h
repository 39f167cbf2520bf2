#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlSchema;
struct _xmlNode;

namespace rvm::xml {

// The first thing libxml2 (or our own guard) found wrong with a document.
// `code` is libxml2's error number, `line` the line of the document (0 when
// unknown), `message` one line of UTF-8 text.
struct XmlProblem {
    int code = 0;
    int line = 0;
    std::string message;
    bool Found() const { return code != 0 || !message.empty(); }
};

struct DocDeleter {
    void operator()(_xmlDoc* doc) const;
};
using DocPtr = std::unique_ptr<_xmlDoc, DocDeleter>;

// Notification files never need deeper nesting than four levels; anything far
// deeper is hostile or broken.
inline constexpr int kMaxElementDepth = 64;

// Notification files carry no attributes; files from other software may put
// a few namespace declarations or xsi: attributes on the root. libxml2 (2.9)
// compares the attributes of one element pair by pair, so an element with
// tens of thousands of them would keep the parse busy for minutes.
inline constexpr int kMaxAttributesPerElement = 16;

// Parses bytes that come from other software. Nothing is fetched (no network,
// no external entities, no DTD loading); a document type declaration ends the
// parse, since notification files have none and it is the door to entity
// expansion bombs; elements nested deeper than `maxDepth` end it too, and an
// element with more than kMaxAttributesPerElement attributes is refused
// before libxml2 sees the bytes. On failure returns null and `problem` holds
// the first error found.
DocPtr ParseUntrusted(std::string_view bytes, XmlProblem& problem,
                      int maxDepth = kMaxElementDepth);

// Receives the elements of a document as a streamed parse meets them. The
// calls must not throw: they run inside libxml2.
class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    // `depth` is 1 for the root.
    virtual void StartElement(std::string_view localName, int depth) = 0;
    virtual void EndElement(std::string_view localName, int depth) = 0;
    // Text or CDATA directly inside the element at `depth` (UTF-8); one
    // text may come in several pieces.
    virtual void Text(std::string_view utf8, int depth) = 0;
};

struct StreamOptions {
    int maxDepth = kMaxElementDepth;
    // Told the bytes read so far after each piece of the file; false stops
    // the reading.
    std::function<bool(std::uint64_t bytesRead)> progress;
};

enum class StreamOutcome { Valid, Invalid, Unreadable, Cancelled };

// A compiled XML schema.
class XmlSchema {
public:
    // Compiles schema text; null with `problem` filled when it is not a schema.
    // The schema may not import or include other files.
    static std::unique_ptr<XmlSchema> Compile(std::string_view bytes, XmlProblem& problem);
    ~XmlSchema();
    XmlSchema(const XmlSchema&) = delete;
    XmlSchema& operator=(const XmlSchema&) = delete;

    // Validates the whole document; false with the first error in `problem`.
    bool Validate(_xmlDoc* doc, XmlProblem& problem) const;

private:
    friend StreamOutcome ValidateUntrustedFile(const std::string&, const XmlSchema&, XmlEvents&,
                                               XmlProblem&, const StreamOptions&);
    explicit XmlSchema(_xmlSchema* schema) : schema_(schema) {}
    _xmlSchema* schema_;
};

// Reads the file at `path` piece by piece, as ParseUntrusted reads bytes and
// with the same refusals, validates it against `schema` as it goes and hands
// its elements to `events`; memory stays the same whatever the file's size.
// The events stop mattering once the outcome is not Valid: `problem` then
// holds the first fault of the document itself if it has one (not
// well-formed, refused), else the first fault against the schema.
StreamOutcome ValidateUntrustedFile(const std::string& path, const XmlSchema& schema,
                                    XmlEvents& events, XmlProblem& problem,
                                    const StreamOptions& options = {});

// The text content of a node, as libxml2 holds it (UTF-8).
std::string NodeText(const struct _xmlNode* node);

// Refuses every resource libxml2 would load by itself in this process
// (external entities, DTDs, schema imports), whatever options a caller
// passes. Called by the functions above; idempotent.
void LockDownLibxml();

}  // namespace rvm::xml
