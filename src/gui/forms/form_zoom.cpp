/*
 * Scales a fixed-size window, and every widget and font shown inside it, then puts them back.
 * Enlarge records each child's geometry and font, picks a scale with ScaleFor and applies it.
 * Restore replays the recorded values. enlarged_ makes a repeated call of either one do nothing.
 * Switch pairs them with the two menu actions and then moves the framed window into the free room.
 */
#include "gui/forms/form_zoom.h"

#include <algorithm>

#include <QAction>
#include <QWidget>

#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

// A scale of num/den.
struct Scale {
    int num = 130;
    int den = 100;
    // Integer arithmetic truncates: at 130/100, 75 becomes 9750 / 100 = 97.
    int Of(int n) const { return n * num / den; }
};

QRect Scaled(const QRect& r, Scale s) {
    return QRect(s.Of(r.x()), s.Of(r.y()), s.Of(r.width()), s.Of(r.height()));
}

// 130/100, or the largest scale in thousandths (not below one) at which
// `design` with its frame fits into `room`.
Scale ScaleFor(const QSize& design, const QSize& frame, const QRect& room) {
    Scale s;
    if (!room.isValid() || design.isEmpty()) return s;
    if (s.Of(design.width()) + frame.width() <= room.width() &&
        s.Of(design.height()) + frame.height() <= room.height())
        return s;
    // Example: design 500x400, frame 10x30 and room 600x500 give 650 + 10 > 600, so across =
    // 590*1000/500 = 1180 and down = 470*1000/400 = 1175, and the scale is 1175/1000.
    const int across = (room.width() - frame.width()) * 1000 / design.width();
    const int down = (room.height() - frame.height()) * 1000 / design.height();
    // The max with 1000 means that a room too small for the design size still leaves the window at
    // its design size.
    return {std::max(1000, std::min(across, down)), 1000};
}

}  // namespace

void FormZoom::Enlarge(const QRect& room) {
    if (enlarged_) return;
    geometry_.clear();
    fonts_.clear();
    for (QWidget* w : window_->findChildren<QWidget*>()) {
        // Pop-ups of lists and editors are windows of their own.
        if (w->window() != window_) continue;
        geometry_.emplace_back(w, w->geometry());
        fonts_.emplace_back(w, w->font());
    }
    const QSize design = window_->size();
    const Scale scale =
        ScaleFor(design, window_->frameGeometry().size() - window_->size(), room);
    window_->setFixedSize(scale.Of(design.width()), scale.Of(design.height()));
    // The window's own design size is appended after the children, so the loop below skips it, and
    // Restore takes the window's size from it.
    geometry_.emplace_back(window_, QRect(QPoint(), design));
    for (const auto& [w, r] : geometry_)
        if (w != window_) w->setGeometry(Scaled(r, scale));
    for (const auto& [w, f] : fonts_) {
        QFont font = f;
        // Point sizes scale in floating point, so 9 pt becomes 11.7 pt. Pixel sizes go through Of
        // and truncate. A font with neither size keeps it.
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale.num / scale.den);
        else if (font.pixelSize() > 0) font.setPixelSize(scale.Of(font.pixelSize()));
        w->setFont(font);
    }
    enlarged_ = true;
}

void FormZoom::Restore() {
    if (!enlarged_) return;
    for (const auto& [w, r] : geometry_) {
        if (w == window_) window_->setFixedSize(r.size());
        else w->setGeometry(r);
    }
    for (const auto& [w, f] : fonts_) w->setFont(f);
    geometry_.clear();
    fonts_.clear();
    enlarged_ = false;
}

void FormZoom::Switch(bool larger, const QRect& room, QAction* enlarge, QAction* restore) {
    if (larger) Enlarge(room);
    else Restore();
    enlarge->setEnabled(!larger);
    restore->setEnabled(larger);
    CentreOnOwner(window_);
    if (!room.isValid()) return;
    const QRect frame = window_->frameGeometry();
    QPoint shift;
    // The right and bottom edges are pulled in first. The left and top checks run afterwards and
    // override them, so a window larger than the room stays aligned to the room's left and top
    // edges.
    if (frame.right() > room.right()) shift.rx() = room.right() - frame.right();
    if (frame.left() + shift.x() < room.left()) shift.rx() = room.left() - frame.left();
    if (frame.bottom() > room.bottom()) shift.ry() = room.bottom() - frame.bottom();
    if (frame.top() + shift.y() < room.top()) shift.ry() = room.top() - frame.top();
    if (!shift.isNull()) window_->move(window_->pos() + shift);
}

}  // namespace rvm::gui
