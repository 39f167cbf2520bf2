/*
 * Tests for BuildForm, which builds a window from a form record and a list of Control rows.
 * SampleDialog builds one dialog whose rows are listed out of tab order, one of them nested in a
 * frame. Each test builds and shows a fresh window, then checks what the rows asked for: class,
 * parent, geometry, text, help topic, looks, tab and Enter handling, button results and centring
 * over the owner. KeysFirstWindow covers the keysFirst flag, under which the window's own
 * eventFilter sees a control's key presses before the control does.
 */
#include <QtTest>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include "gui/common/help.h"
#include "gui/forms/form_builder.h"
#include "support/gui/modal.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// A dialog made of one control of most kinds, its rows out of tab order.
class SampleDialog : public QDialog {
public:
    // enterAsTab goes straight into the form record, so one class serves both cases of
    // enterActsAsTabWhereTheFormSaysSo.
    explicit SampleDialog(QWidget* owner = nullptr, bool enterAsTab = false) : QDialog(owner) {
        using enum ControlKind;
        // In(0) parents a row to row 0, the Box frame. Rows without Help take the form's topic 7,
        // and Second takes 42. A zero width and height means the label is sized from its text, and
        // a zero height alone keeps the width and takes the height from the text. Rows without Tab
        // (Box, Caption, Wide, Gone) are absent from the walk that tabFollowsTheTabColumn expects.
        BuildForm(this,
                  {.name = "Sample", .caption = QStringLiteral("Образец"), .size = {400, 300},
                   .help = 7, .centredOnOwner = true, .enterAsTab = enterAsTab},
                  {
                      Control(Frame, "Box", {10, 10, 200, 120}),
                      Control(Radio, "Second", {8, 20, 150, 22}, "втори").Tab(1).In(0).Help(42),
                      Control(Label, "Caption", {8, 50, 0, 0}, "Надпис").In(0).Looks(kBold)
                          .Into(caption),
                      Control(Label, "Wide", {8, 80, 180, 0}, "Широк").In(0),
                      Control(Button, "First", {220, 10, 90, 30}, "Първи").Tab(0)
                          .Clicked([this] { ++firstClicks; }),
                      Control(Table, "Grid", {220, 50, 170, 100}).Tab(2),
                      Control(MessageList, "List", {10, 160, 380, 90}).Tab(5),
                      Control(Label, "Gone", {10, 140, 0, 0}, "скрит").Looks(kHidden),
                      Control(OkButton, "OKBtn", {100, 260, 85, 25}, "Избор").Tab(3)
                          .Looks(kDefault).Into(ok),
                      Control(CancelButton, "CancelBtn", {200, 260, 85, 25}, "Отказ").Tab(4)
                          .Looks(kNoAutoDefault),
                  });
    }
    // Filled by Into on the Caption row, and ok by Into on the OKBtn row; windowAndLooks checks
    // that both point at the named controls.
    QLabel* caption = nullptr;
    QPushButton* ok = nullptr;
    // Raised only by the First button's Clicked handler; buttonsDoWhatTheirRowsSay expects 1 after
    // Space on First and 0 after OK or Cancel.
    int firstClicks = 0;
};

QWidget* Named(QWidget& window, const char* name) {
    // findChild searches recursively by default, so controls inside the frame, such as Second
    // under Box, are found too; it gives nullptr when no child has the name.
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// The object names of the focused controls while `key` is pressed `count` times.
QStringList TabWalk(int count, Qt::Key key = Qt::Key_Tab) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // The key goes to whichever widget has focus, so callers must set focus first; after each
        // press the new focus owner is recorded, or an empty name if nothing has focus.
        QTest::keyClick(QApplication::focusWidget(), key);
        names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    return names;
}

// Keeps the keys its button gets, and takes Space for itself.
class KeysFirstWindow : public QWidget {
public:
    KeysFirstWindow() {
        using enum ControlKind;
        // keysFirst is the only flag under test here; the caption is left empty and the single
        // button gets tab position 0.
        BuildForm(this, {.name = "Keys", .caption = QString(), .size = {200, 100}, .keysFirst = true},
                  {Control(Button, "Only", {10, 10, 80, 30}, "Бутон").Tab(0).Into(button)});
    }
    QPushButton* button = nullptr;
    // Key codes of the presses the button received, in order, as the filter saw them.
    QList<int> seen;

protected:
    // Records every key press aimed at the button. Returning true for Space consumes it, so the
    // button never clicks; other keys return false and go on to the button. Other events and
    // objects fall through to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched == button) {
            seen << static_cast<QKeyEvent*>(event)->key();
            return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        return QWidget::eventFilter(watched, event);
    }
};

}  // namespace

class FormBuilderTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once per row of the _data table. The dialog is shown and exposed first so that geometry
    // and sizes are final. For the frame, table and message list, property("text") is invalid
    // because those classes have no such property, and toString() then gives the empty string the
    // table expects.
    void controlsStandWhereTheTableSays() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, help);
        SampleDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* control = Named(dialog, name.toLatin1().constData());
        QVERIFY(control);
        // An exact class-name match, so a subclass of the expected widget would fail this row.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        // Only Caption has no geometry, because its width and height are computed from its text.
        if (geometry.isValid()) QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->property("text").toString(), text);
        QCOMPARE(HelpContextOf(control), help);
    }
    void controlsStandWhereTheTableSays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");  // invalid: not compared
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("help");
        QTest::newRow("frame") << "Box" << "QGroupBox" << "Sample" << QRect(10, 10, 200, 120)
                               << QString() << 7;
        QTest::newRow("in the frame, own topic")
            << "Second" << "QRadioButton" << "Box" << QRect(8, 20, 150, 22)
            << QString::fromUtf8("втори") << 42;
        QTest::newRow("label in the frame") << "Caption" << "QLabel" << "Box" << QRect()
                                            << QString::fromUtf8("Надпис") << 7;
        QTest::newRow("button") << "First" << "QPushButton" << "Sample" << QRect(220, 10, 90, 30)
                                << QString::fromUtf8("Първи") << 7;
        QTest::newRow("table") << "Grid" << "QTableWidget" << "Sample" << QRect(220, 50, 170, 100)
                               << QString() << 7;
        QTest::newRow("message list") << "List" << "QTextEdit" << "Sample"
                                      << QRect(10, 160, 380, 90) << QString() << 7;
        QTest::newRow("OK") << "OKBtn" << "QPushButton" << "Sample" << QRect(100, 260, 85, 25)
                            << QString::fromUtf8("Избор") << 7;
    }

    // An equal minimum and maximum size means the form gave the dialog a fixed size. The bold and
    // hidden checks also show that Looks affects only its own row: Wide stays plain and Gone stays
    // hidden after show().
    void windowAndLooks() {
        SampleDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.objectName(), QStringLiteral("Sample"));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Образец"));
        QCOMPARE(dialog.size(), QSize(400, 300));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // The slots hold the controls of their rows.
        QCOMPARE(dialog.caption, Named(dialog, "Caption"));
        QCOMPARE(dialog.ok, Named(dialog, "OKBtn"));
        QVERIFY(dialog.caption->font().bold());
        QVERIFY(!Named(dialog, "Wide")->font().bold());
        QVERIFY(!Named(dialog, "Gone")->isVisible());
        QVERIFY(dialog.ok->isDefault());
        QVERIFY(!static_cast<QPushButton*>(Named(dialog, "CancelBtn"))->autoDefault());
        QVERIFY(static_cast<QTextEdit*>(Named(dialog, "List"))->isReadOnly());
        // Sized by the caption: all of it, or its height under a given width.
        QCOMPARE(dialog.caption->size(), dialog.caption->sizeHint());
        QCOMPARE(Named(dialog, "Wide")->width(), 180);
        QCOMPARE(Named(dialog, "Wide")->height(), Named(dialog, "Wide")->sizeHint().height());
    }

    // The rows are made in table order, but Tab follows the tab column.
    void tabFollowsTheTabColumn() {
        SampleDialog dialog;
        dialog.show();
        // Waits for activation, not just exposure, because key presses and focus need the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        Named(dialog, "First")->setFocus();
        // Starting from First (tab 0): 1 Second, 2 Grid, 3 OKBtn, 4 CancelBtn, 5 List, then a wrap
        // back to 0. Backtab from First goes the other way: List, then CancelBtn.
        QCOMPARE(TabWalk(6),
                 (QStringList{"Second", "Grid", "OKBtn", "CancelBtn", "List", "First"}));
        QCOMPARE(TabWalk(2, Qt::Key_Backtab), (QStringList{"List", "CancelBtn"}));
    }

    // With enterAsTab, Return on Second (tab 1) moves focus to Grid (tab 2) and the dialog stays
    // open. Without it, Return reaches the default OK button, which accepts the dialog and hides
    // it.
    void enterActsAsTabWhereTheFormSaysSo() {
        QFETCH(bool, enterAsTab);
        QFETCH(QString, focusAfter);
        QFETCH(bool, openAfter);
        SampleDialog dialog(nullptr, enterAsTab);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        Named(dialog, "Second")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.isVisible(), openAfter);
        if (openAfter) QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        // result() stays 0 while the dialog has not been closed.
        QCOMPARE(dialog.result(), openAfter ? 0 : int(QDialog::Accepted));
    }
    void enterActsAsTabWhereTheFormSaysSo_data() {
        QTest::addColumn<bool>("enterAsTab");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<bool>("openAfter");
        QTest::newRow("Enter as Tab") << true << "Grid" << true;
        QTest::newRow("Enter presses the default button") << false << QString() << false;
    }

    void buttonsDoWhatTheirRowsSay() {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(int, clicks);
        SampleDialog dialog;
        // Set to 0 only when Space left the dialog open; done(-1) then closes it so exec()
        // returns, and the check compares 0 instead of -1.
        int got = -1;
        OnceVisible(&dialog, [&] {
            QWidget* target = Named(dialog, button.toLatin1().constData());
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Space);
            if (dialog.isVisible()) {
                got = 0;  // still open
                dialog.done(-1);
            }
        });
        // exec() blocks until the dialog is closed, which is why the key steps are handed to
        // OnceVisible before it.
        const int exec = dialog.exec();
        QCOMPARE(got == 0 ? 0 : exec, result);
        QCOMPARE(dialog.firstClicks, clicks);
    }
    void buttonsDoWhatTheirRowsSay_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("clicks");
        QTest::newRow("OK closes with OK") << "OKBtn" << int(QDialog::Accepted) << 0;
        QTest::newRow("Cancel closes with Cancel") << "CancelBtn" << int(QDialog::Rejected) << 0;
        QTest::newRow("a button runs its handler") << "First" << 0 << 1;
    }

    // Every time it is shown, over the middle of wherever its owner is then.
    void centredOnTheOwnerAtEveryShow() {
        // Each pass moves the owner, resets the dialog to 0,0 and shows it again, so centring done
        // only at the first show would fail the second pass at 300,200.
        QWidget owner;
        owner.setGeometry(100, 100, 600, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        SampleDialog dialog(&owner);
        for (const QPoint& at : {QPoint(100, 100), QPoint(300, 200)}) {
            owner.move(at);
            // QTRY_COMPARE waits, because on some platforms a window move is applied
            // asynchronously.
            QTRY_COMPARE(owner.pos(), at);
            dialog.move(0, 0);  // wherever it was left
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // Up to the window frame, which the platform may add.
            QVERIFY((dialog.geometry().center() - owner.geometry().center()).manhattanLength() <= 8);
            dialog.hide();
        }
    }

    // A and Space are both seen by the window's filter. A still reaches the button but does
    // nothing; Space is consumed, so no click follows.
    void windowSeesItsControlsKeysFirst() {
        KeysFirstWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.button->setFocus();
        int clicked = 0;
        connect(window.button, &QPushButton::clicked, [&] { ++clicked; });
        QTest::keyClick(window.button, Qt::Key_A);
        QTest::keyClick(window.button, Qt::Key_Space);
        QCOMPARE(window.seen, (QList<int>{Qt::Key_A, Qt::Key_Space}));
        QCOMPARE(clicked, 0);  // the window kept Space from the button
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(FormBuilderTest)
#include "form_builder_test.moc"
