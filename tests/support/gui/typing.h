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
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An emoji is one key press carrying a surrogate pair.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString typed = text.mid(i, n);
        i += n - 1;
        const QChar ch = typed.at(0);
        const int key = ch.unicode() < 0x80 && ch.isLetterOrNumber() ? ch.toUpper().unicode()
                                                                      : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace rvm::gui::test
