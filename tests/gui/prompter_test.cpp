#include <QtTest>

#include <functional>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "gui/common/prompter.h"
#include "gui/common/window_title.h"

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

// Takes the URLs the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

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

    // A box whose caption is empty gets a blank title: an empty one would have
    // the window system put the program's name there.
    void anEmptyCaptionIsABlankTitle() {
        const struct {
            QString caption;
            QString title;
        } cases[] = {{QString(), QStringLiteral(" ")},
                     {QString::fromUtf8("Грешка"), QString::fromUtf8("Грешка")}};
        for (const auto& c : cases) {
            auto box = BuildMessageBox(nullptr, c.caption, QStringLiteral("t"), MessageIcon::None,
                                       MessageButtons::Ok, Answer::Ok);
            QCOMPARE(box->windowTitle(), c.title);
            QWidget window;
            SetWindowCaption(&window, c.caption);
            QCOMPARE(window.windowTitle(), c.title);
        }
    }

    // Help that cannot be shown says why, naming the file, instead of the
    // key or button doing nothing.
    void helpThatCannotBeShownSaysWhy() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath(QStringLiteral("help.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // No program to open a page with can be found on an empty path.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit());
        const struct {
            QString file;
            QString says;
        } cases[] = {{page, QString::fromUtf8("няма програма за преглед")},
                     {dir.filePath(QStringLiteral("missing.html")),
                      QString::fromUtf8("Липсва файлът с помощта")}};
        QtPrompter prompter;
        for (const auto& c : cases) {
            QString caption, text;
            WhenModalShows([&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                caption = box->windowTitle();
                text = box->text();
            });
            prompter.OpenHelp(c.file, 104);
            QCOMPARE(caption, QString::fromUtf8("Помощ"));
            QVERIFY2(text.contains(c.says), qPrintable(text));
            QVERIFY2(text.contains(QDir::toNativeSeparators(c.file)), qPrintable(text));
        }
        qputenv("PATH", path);
    }

    // The page goes to the desktop (on Windows the shell) as a local file URL
    // at the topic's anchor, from a folder with Cyrillic names given with
    // the system's separators (a drive letter on Windows).
    void helpOpensAsALocalFileUrlAtTheTopic() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QString::fromUtf8("Програми/РВМ на ЗЕФ"));
        QVERIFY(QDir().mkpath(folder));
        const QString page = QDir::toNativeSeparators(folder + QStringLiteral("/help.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        QtPrompter prompter;
        prompter.OpenHelp(page, 104);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls[0];
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.fragment(), QStringLiteral("help-104"));
        // The text the shell gets names the same file.
        const QString sent = url.toString(QUrl::FullyEncoded);
        QVERIFY2(sent.startsWith(QStringLiteral("file:///")), qPrintable(sent));
        QVERIFY2(sent.endsWith(QStringLiteral("/help.html#help-104")), qPrintable(sent));
        QCOMPARE(QUrl(sent).toLocalFile(), QDir::fromNativeSeparators(page));
        QVERIFY(QFileInfo::exists(QUrl(sent).toLocalFile()));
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
