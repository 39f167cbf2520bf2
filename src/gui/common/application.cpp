/*
 * Prepares the whole program before its first window. Qt's own dialogs get the Bulgarian
 * translation when that file loads, and the C library's numbers use '.'. One application-wide
 * filter turns wheel steps into Up/Down key presses and F1 into the help page of the focused
 * control. The single-copy guard is taken here, and the user is told when another copy already
 * holds it.
 */
#include "gui/common/application.h"

#include <clocale>

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWheelEvent>
#include <QWidget>

#include "gui/common/help.h"
#include "gui/common/prompter.h"

namespace rvm::gui {

void UseDecimalPoint() { std::setlocale(LC_NUMERIC, "C"); }

void PrepareApplication(QApplication& app) {
    // The translator is parented to the application, so it lives as long as the application does;
    // when the file is not found it is simply never installed.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_bg"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    UseDecimalPoint();
    // Installed on the application, the filter sees the events of every object before that object
    // handles them.
    app.installEventFilter(new ApplicationKeys(&app));
}

bool ApplicationKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // A sideways wheel is a different message; the begin and end of a
        // touchpad scroll carry no step at all.
        if (delta.y() == 0 && delta.x() != 0) return false;
        // A null delta outside these two phases falls through to Key_Down, because only a positive
        // y picks Up: (0,120) gives Up, (0,-120) gives Down, (0,0) mid-scroll gives Down.
        if (delta.isNull() && (wheel->phase() == Qt::ScrollBegin || wheel->phase() == Qt::ScrollEnd))
            return true;
        // The key goes to the focused control, not to the widget under the mouse; with nothing
        // focused, it goes to the object the wheel event was aimed at.
        QObject* target = QApplication::focusWidget();
        if (!target) target = watched;
        const int key = delta.y() > 0 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        // Returning true swallows the wheel event, so no control also scrolls by the wheel itself.
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
        watched->isWidgetType()) {
        const QWidget* focus = QApplication::focusWidget();
        // Some controls take F1 for nothing (the entry windows' code lists).
        if (focus && focus->property(kIgnoresHelpKey).toBool()) return true;
        // With no focused control, the topic is looked up from the widget that received the key.
        ShowHelpFor(focus ? focus : static_cast<QWidget*>(watched));
        return true;
    }
    return false;
}

std::unique_ptr<OneCopyLock> TakeOneCopyLockOrTell() {
    auto lock = TakeOneCopyLock();
    // The null lock is still returned after the message, so the caller only has to check for
    // nullptr.
    if (!lock)
        Tell(nullptr, QString::fromUtf8("РВМ на ЗЕФ"),
             QString::fromUtf8("Имате стартирано копие на програмата"), MessageIcon::None);
    return lock;
}

}  // namespace rvm::gui
