#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/reports/report_document.h"

namespace rvm::report {

// The size of the sheet as printed, in inches.
struct PageSetup {
    double width = 0;
    double height = 0;
    bool landscape = false;
};
inline constexpr PageSetup kLandscapeA4{11.69, 8.27, true};

// A line of text is as high as its font's size times this factor: the
// customary 120 % leading of printed text. A 9-point font thus gives lines
// of 0.15 inch.
inline constexpr double kLineSpacing = 1.2;

// A drawing surface with a current position and a current font, for reports
// written line by line: print a text, start a new line, start a new page when
// few lines are left. Everything is in inches from the page's top left
// corner; `y` is a baseline. Texts are UTF-8.
//
// The canvas does not measure texts: printing at the current position leaves
// the horizontal position where it was, so a line is printed as one text.
// Nothing breaks a page by itself either; the report decides with LinesLeft.
//
// A fresh canvas stands on page 1 at the top margin with "Arial" 10, the font
// a report gets until it chooses another.
class Canvas {
public:
    using Footer = std::function<void(Canvas&)>;

    explicit Canvas(const PageSetup& page = kLandscapeA4);

    // The left margin is where a new line starts; the top margin is where a
    // new page starts; the bottom margin ends the lines counted by LinesLeft.
    void SetMargins(double left, double top, double bottom);

    // One of the program's pictures ("ZefLogo"), stretched into the rectangle.
    void DrawPicture(const std::string& picture, double left, double top, double right,
                     double bottom);

    double PageWidth() const { return document_.pageWidth; }
    double PageHeight() const { return document_.pageHeight; }

    double XPos() const { return x_; }
    double YPos() const { return y_; }
    void SetYPos(double y) { y_ = y; }
    void MoveTo(double x, double y);

    void SetFont(const std::string& name, double points);
    const Font& CurrentFont() const { return font_; }
    // Numbered slots keep a font while a few lines are printed in another.
    // Restoring a slot that was never saved is a fault of the report and
    // throws std::logic_error.
    void SaveFont(int slot);
    void RestoreFont(int slot);

    void PrintXY(double x, double y, const std::string& text);
    // At the current position.
    void Print(const std::string& text);
    // At the current height, starting or ending at `x`.
    void PrintLeft(const std::string& text, double x);
    void PrintRight(const std::string& text, double x);

    // Moves down by the current font's line height, back to the left margin.
    void NewLine();
    double LineHeight() const;
    // Whole lines of the current font between the current position and the
    // bottom margin.
    int LinesLeft() const;

    // Closes the page (its footer is drawn) and goes to the top margin of the
    // next one.
    void NewPage();
    int PageNumber() const { return static_cast<int>(document_.pages.size()); }
    // Stands in a text for the number of pages the document ends up with.
    static const char* TotalPages() { return kTotalPages; }

    // Runs as each page is closed, by NewPage and by Finish, so every page
    // gets it and it sees the font current at the end of that page.
    void SetFooter(Footer footer) { footer_ = std::move(footer); }

    // Closes the last page and hands over the document; the canvas is spent.
    Document Finish();

private:
    void Add(double x, double y, const std::string& text, Align align);
    void ClosePage();

    Document document_;
    double left_ = 0, top_ = 0, bottom_ = 0;
    double x_ = 0, y_ = 0;
    Font font_{"Arial", 10};
    std::map<int, Font> slots_;
    Footer footer_;
};

}  // namespace rvm::report
