#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace rvm::gui::test {

// Types `text` into `widget` one character at a time, as a keyboard with
// that layout would: QTest::keyClicks takes Latin-1 only, and the program's
// users type Cyrillic (and paste whatever they like).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        const int key = ch.unicode() < 0x80 && ch.isLetterOrNumber() ? ch.toUpper().unicode()
                                                                      : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace rvm::gui::test
