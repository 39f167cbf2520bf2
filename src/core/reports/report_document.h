#pragma once

#include <string>
#include <vector>

// A printed report as data: pages of text items, lines and pictures placed in
// inches from the page's top left corner. The core writes reports in this
// form; the program paints one description for the preview, the printer and
// PDF alike, so that a report's content can be checked without painting.

namespace rvm::report {

struct Font {
    std::string name;  // "Courier New Cyr", "Arial", ...
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

enum class Align { Left, Right, Centre };

// One text; `y` is its baseline. The text is UTF-8. The placeholder
// kTotalPages inside it stands for the number of pages of the document.
//
// With `width` 0 the text is one line and `x` is its left edge, right edge or
// centre by `align`. With a `width` the text is a paragraph: `x` is its left
// edge, it is broken into lines at blanks to fit the width (the painter
// knows the font metrics, the core does not), each line below the last by
// the font's line spacing, aligned within the width, or stretched to it
// except the last line when `justify` is set. A layout leaves room below a
// paragraph for the lines it may take.
struct TextItem {
    double x = 0;
    double y = 0;
    std::string text;
    Font font;
    Align align = Align::Left;
    double width = 0;
    bool justify = false;
};

inline constexpr const char* kTotalPages = "\x01pages\x01";

// A straight line, `width` in points.
struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0.5;
};

// One of the program's own pictures ("ZefLogo", "ZefLogoSmall"), stretched
// into the rectangle.
struct PictureItem {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string picture;
};

struct Page {
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    std::vector<PictureItem> pictures;
};

struct Document {
    std::string title;     // UTF-8; the preview window's caption
    bool landscape = false;
    double pageWidth = 8.27;    // A4, inches, as printed (landscape: the long side)
    double pageHeight = 11.69;
    bool mayPrint = true;
    bool maySave = true;        // to PDF, from the preview
    int copies = 1;             // what the print dialog offers
    std::string fileName;       // UTF-8, no folder or extension: what saving
                                // proposes; empty: the title
    std::string saveFolder;     // UTF-8: where saving proposes to put it;
                                // empty: the user's documents
    std::vector<Page> pages;
};

// The document's texts in reading order (page by page, top to bottom, left to
// right), the total-pages placeholder resolved: for tests and logs.
std::string PlainText(const Document& document);

}  // namespace rvm::report
