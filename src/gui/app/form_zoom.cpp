/*
 * Scales a window and every widget that belongs to it to 130 percent, and scales them back.
 * Enlarge records each widget's geometry and font before changing them, and Restore replays those
 * records and clears them. The enlarged_ flag turns a repeated call of either method into a no-op,
 * so the two always alternate.
 */
#include "gui/app/form_zoom.h"

#include <QWidget>

namespace rvm::gui {
namespace {

// Integer arithmetic truncates: a rect at x 25 with width 75 becomes x 32 with width 97.
QRect Scaled(const QRect& r) {
    return QRect(r.x() * 130 / 100, r.y() * 130 / 100, r.width() * 130 / 100,
                 r.height() * 130 / 100);
}

}  // namespace

void FormZoom::Enlarge() {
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
    window_->setFixedSize(design.width() * 130 / 100, design.height() * 130 / 100);
    // The window's own entry holds its design size, so Restore can undo the setFixedSize call
    // rather than set a geometry.
    geometry_.emplace_back(window_, QRect(QPoint(), design));
    for (const auto& [w, r] : geometry_)
        if (w != window_) w->setGeometry(Scaled(r));
    for (const auto& [w, f] : fonts_) {
        QFont font = f;
        // Point sizes scale by 1.3, while pixel sizes scale in integers, so 12 px becomes 15.
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.3);
        else if (font.pixelSize() > 0) font.setPixelSize(font.pixelSize() * 13 / 10);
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

}  // namespace rvm::gui
