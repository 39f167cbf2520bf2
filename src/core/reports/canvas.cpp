/*
 * Records what a report prints as a Document. Each text is appended to the last page with the font
 * current at that moment, and a page is added only by NewPage. The position and font are plain
 * state read by Print, NewLine and LinesLeft, and the footer runs as each page is closed.
 */
#include "core/reports/canvas.h"

#include <cmath>
#include <stdexcept>

namespace rvm::report {

Canvas::Canvas(const PageSetup& page) {
    document_.landscape = page.landscape;
    document_.pageWidth = page.width;
    document_.pageHeight = page.height;
    // The first page exists from the start, so pages.back() in Add and DrawPicture has a page
    // before any NewPage.
    document_.pages.emplace_back();
}

void Canvas::SetMargins(double left, double top, double bottom) {
    left_ = left;
    top_ = top;
    bottom_ = bottom;
}

void Canvas::DrawPicture(const std::string& picture, double left, double top, double right,
                         double bottom) {
    document_.pages.back().pictures.push_back({left, top, right, bottom, picture});
}

void Canvas::MoveTo(double x, double y) {
    x_ = x;
    y_ = y;
}

void Canvas::SetFont(const std::string& name, double points) {
    font_ = Font{name, points};
}

void Canvas::SaveFont(int slot) { slots_[slot] = font_; }

void Canvas::RestoreFont(int slot) {
    const auto it = slots_.find(slot);
    if (it == slots_.end())
        throw std::logic_error("font slot " + std::to_string(slot) + " was never saved");
    font_ = it->second;
}

void Canvas::Add(double x, double y, const std::string& text, Align align) {
    document_.pages.back().texts.push_back({x, y, text, font_, align});
}

void Canvas::PrintXY(double x, double y, const std::string& text) {
    Add(x, y, text, Align::Left);
}

void Canvas::Print(const std::string& text) { Add(x_, y_, text, Align::Left); }

void Canvas::PrintLeft(const std::string& text, double x) { Add(x, y_, text, Align::Left); }

void Canvas::PrintRight(const std::string& text, double x) { Add(x, y_, text, Align::Right); }

// A 10-point font gives 10 × 1.2 / 72 ≈ 0.167 inch.
double Canvas::LineHeight() const { return font_.points * kLineSpacing / 72.0; }

void Canvas::NewLine() {
    y_ += LineHeight();
    x_ = left_;
}

int Canvas::LinesLeft() const {
    // For a page of 8.27, a bottom margin of 0.5 and y at 7.07, 0.70 inch is left; at 9 points a
    // line is 0.15, so 4.67 gives 4 lines.
    const double room = document_.pageHeight - bottom_ - y_;
    if (room <= 0) return 0;
    // Positions are sums of line heights; a sum that falls a hair short of a
    // whole line must still count it.
    return static_cast<int>(std::floor(room / LineHeight() + 1e-9));
}

void Canvas::ClosePage() {
    if (footer_) footer_(*this);
}

void Canvas::NewPage() {
    // The footer runs before the new page is added, so what it prints lands on the page being
    // closed.
    ClosePage();
    document_.pages.emplace_back();
    x_ = left_;
    y_ = top_;
}

Document Canvas::Finish() {
    ClosePage();
    return std::move(document_);
}

}  // namespace rvm::report
