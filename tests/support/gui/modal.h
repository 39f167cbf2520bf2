#pragma once

#include <functional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rvm::gui::test {

// Runs `action` as soon as `widget` is on screen: the way a test acts inside
// a modal window whose exec() has not returned yet.
inline void OnceVisible(QWidget* widget, std::function<void()> action) {
    auto* timer = new QTimer;
    QPointer<QWidget> target(widget);
    QObject::connect(timer, &QTimer::timeout, [timer, target, action] {
        if (target && !target->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        if (target) action();
    });
    timer->start(5);
}

}  // namespace rvm::gui::test
