#pragma once

#include <utility>
#include <vector>

#include <QFont>
#include <QRect>

class QAction;
class QWidget;

namespace rvm::gui {

// "Увеличаване размера на формата" and back: a fixed-size window with every
// control and font in it scaled by 130/100, and then put back exactly as it
// was designed (not scaled back, which would round every place off).
class FormZoom {
public:
    explicit FormZoom(QWidget* window) : window_(window) {}

    bool Enlarged() const { return enlarged_; }
    // By 130/100; by less when `room` (the free part of the window's screen,
    // the window's frame included) is given and the enlarged window would
    // not fit into it, though never below the design size.
    void Enlarge(const QRect& room = QRect());
    void Restore();
    // The view menu's two commands: enlarges or restores, enables the other
    // command, centres the window over its owner and, with `room`, moves it,
    // frame and all, into the room as far as it fits.
    void Switch(bool larger, const QRect& room, QAction* enlarge, QAction* restore);

private:
    QWidget* window_;
    bool enlarged_ = false;
    std::vector<std::pair<QWidget*, QRect>> geometry_;
    std::vector<std::pair<QWidget*, QFont>> fonts_;
};

}  // namespace rvm::gui
