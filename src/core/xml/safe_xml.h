#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlSchema;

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
    explicit XmlSchema(_xmlSchema* schema) : schema_(schema) {}
    _xmlSchema* schema_;
};

// The text content of a node, as libxml2 holds it (UTF-8).
std::string NodeText(const struct _xmlNode* node);

// Refuses every resource libxml2 would load by itself in this process
// (external entities, DTDs, schema imports), whatever options a caller
// passes. Called by the functions above; idempotent.
void LockDownLibxml();

}  // namespace rvm::xml
