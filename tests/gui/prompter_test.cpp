#include <QtTest>

#include <functional>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "gui/app/prompter.h"

using namespace rvm::gui;

namespace {

// The cursor's shape at this moment; -1 for the normal one.
int OverrideCursorShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// Calls `look` once the next modal window is on screen, then closes it.
void WhenModalShows(std::function<void()> look) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        look();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    timer->start(5);
}

}  // namespace

class PrompterTest : public QObject {
    Q_OBJECT
private slots:
    // A message of busy work is answered with the arrow; the work goes on
    // with the busy cursor.
    void boxesDuringBusyWorkShowTheArrow() {
        QtPrompter prompter;
        {
            BusyCursor busy;
            QCOMPARE(OverrideCursorShape(), int(Qt::WaitCursor));
            int whileShown = -2;
            WhenModalShows([&] { whileShown = OverrideCursorShape(); });
            prompter.Message(nullptr, QStringLiteral("c"), QStringLiteral("t"), MessageIcon::None,
                             MessageButtons::Ok, Answer::Ok);
            QCOMPARE(whileShown, int(Qt::ArrowCursor));
            QCOMPARE(OverrideCursorShape(), int(Qt::WaitCursor));

            whileShown = -2;
            WhenModalShows([&] { whileShown = OverrideCursorShape(); });
            prompter.InputLine(nullptr, QStringLiteral("c"), QStringLiteral("p"), QString());
            QCOMPARE(whileShown, int(Qt::ArrowCursor));
            QCOMPARE(OverrideCursorShape(), int(Qt::WaitCursor));
        }
        QCOMPARE(OverrideCursorShape(), -1);

        // Outside busy work the cursor is left alone.
        int whileShown = -2;
        WhenModalShows([&] { whileShown = OverrideCursorShape(); });
        prompter.Message(nullptr, QStringLiteral("c"), QStringLiteral("t"), MessageIcon::None,
                         MessageButtons::Ok, Answer::Ok);
        QCOMPARE(whileShown, -1);
    }

    // A question whose text names its buttons shows them under those names,
    // with the default and the closing answer of a Yes/No question; other
    // questions keep "Да" and "Не".
    void aQuestionShowsTheButtonsItsTextNames() {
        QtPrompter prompter;
        QStringList shown;
        QString defaultButton;
        auto look = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown.clear();
            for (QAbstractButton* button : box->buttons()) shown << button->text();
            shown.sort();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        };
        WhenModalShows(look);
        QCOMPARE(prompter.Question(nullptr, QStringLiteral("c"), QStringLiteral("press No"),
                                   MessageIcon::Warning, Answer::No,
                                   {QStringLiteral("Yes"), QStringLiteral("No")}),
                 Answer::No);
        QCOMPARE(shown, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
        QCOMPARE(defaultButton, QStringLiteral("No"));

        WhenModalShows(look);
        QCOMPARE(prompter.Message(nullptr, QStringLiteral("c"), QStringLiteral("t"),
                                  MessageIcon::Question, MessageButtons::YesNo, Answer::Yes),
                 Answer::No);
        QCOMPARE(shown, (QStringList{QString::fromUtf8("Да"), QString::fromUtf8("Не")}));
        QCOMPARE(defaultButton, QString::fromUtf8("Да"));
    }
};

QTEST_MAIN(PrompterTest)
#include "prompter_test.moc"
