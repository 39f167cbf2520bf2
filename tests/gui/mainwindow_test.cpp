/*
 * Exercises the main window TForm1 from start-up to exit. It covers the parameter check at start,
 * the upgrade of an old data folder, and the chooser that picks Art. 62 or Art. 123 before entry
 * or checking. It also covers the packing of a table after its entry window closes, and the
 * keyboard, splash and help behaviour of the buttons. Each test builds its own program folder and
 * a ScriptedPrompter whose queued answers reply to message boxes in order. Dialogs are driven
 * through OnceVisible callbacks that must be armed before the click that shows them, and plain
 * QDialogs stand in as the entry and parameter windows.
 */
#include <QtTest>

#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/base/globals.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/notifications/notification_tables.h"
#include "core/records/layouts.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/common/application.h"
#include "gui/dialogs/data_type_dlg.h"
#include "gui/filecheck/import_dlg.h"
#include "gui/shell/mainwindow.h"
#include "gui/shell/splash_form.h"
#include "support/gui/modal.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// Compared exactly, including the blank before "?" and the two trailing blanks.
const QString kExitQuestion = QString::fromUtf8("Сигурни ли сте, че искате да излезете ?  ");
const QString kIncomplete =
    QString::fromUtf8("Изберете бутон Параметри и попълнете задължителните полета !");

// Counts how often a window was shown.
class ShowCounter : public QObject {
public:
    // Filters only the given widget and returns false, so the Show event still reaches it.
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++shows;
        return false;
    }
};

// Notes every showing of the window named `name`, with the text its Label1
// has then.
class ShowWatch : public QObject {
public:
    // Installed on the whole application and matched by object name, so it catches a window
    // created after the watch and destroyed before the test checks it.
    explicit ShowWatch(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    int shows = 0;
    QString label1;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched->objectName() == name_) {
            ++shows;
            // Read at the moment of showing, since the window may be gone by the time the test
            // looks.
            if (auto* label = watched->findChild<QLabel*>(QStringLiteral("Label1")))
                label1 = label->text();
        }
        return false;
    }

private:
    QString name_;
};

// Records in the header and the file: the count includes deleted ones.
std::uint32_t FileRecordCount(const std::string& path) {
    // Opened read-only. After a pack, the count drops from 2 to 1.
    rvm::dbf::DbfTable table(path, rvm::dbf::TableAccess::Read);
    return table.RecordCount();
}

// Two notifications, the first one deleted.
void TableWithDeletedRow(const GuiProgramFolder& folder, const char* name) {
    rvm::dbf::DbfTable table(folder.DataPath(name), rvm::dbf::TableAccess::ReadWrite);
    for (int i = 0; i < 2; ++i) {
        table.Append();
        table.PutFieldString("F1", "01");
        table.Post();
    }
    // The first of the two rows is marked deleted. It stays in the file, and in RecordCount, until
    // the table is packed.
    table.GotoTop();
    table.Delete();
}

// The field specs are passed to the creator as given. A failing QVERIFY returns only from this
// helper, but the test is still marked failed.
void CreateTable(const GuiProgramFolder& folder, const char* name,
                 const std::vector<std::string>& specs) {
    rvm::dbf::DbfDataSet dataSet;
    dataSet.SetDatabaseName(folder.folders.DataDirNoSlash());
    dataSet.SetTableName(name);
    rvm::dbf::DbfTableCreator creator;
    creator.TargetDataSet = &dataSet;
    creator.CreateFields = specs;
    QVERIFY(creator.CreateTable());
}

// The cursor's shape at this moment; -1 for the normal one.
int OverrideCursorShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// Arms the chooser for its next showing: the first radio button for Art. 62 or the second for Art.
// 123, then OK or Cancel. It must come before the click that opens the chooser, and `window` must
// outlive that click.
void Choose(TForm1& window, bool art62, bool ok) {
    OnceVisible(window.DataTypeDlg, [&window, art62, ok] {
        (art62 ? window.DataTypeDlg->RadioButton1 : window.DataTypeDlg->RadioButton2)->click();
        (ok ? window.DataTypeDlg->OKBtn : window.DataTypeDlg->CancelBtn)->click();
    });
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The ApplicationKeys filter is owned by qApp and stays installed for every test in the run.
    void initTestCase() { qApp->installEventFilter(new ApplicationKeys(qApp)); }

    void startsWithCompleteParameters() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString::fromUtf8(" ЗЕФ РВМ version 1.02"));
        QCOMPARE(window.size(), QSize(570, 446));
        QVERIFY(prompter.Messages().empty());
        // Complete settings leave the entry button enabled, and start-up raises no message at all.
        QVERIFY(window.BitBtn3->isEnabled());
        // The bootstrap made the tables the buttons work on.
        QVERIFY(QFile::exists(folder.Data("UTD62_2025.DBF")));
        QVERIFY(QFile::exists(folder.Data("UTD123_2025.DBF")));
    }

    // A folder without settings gives one warning with an empty caption. Entry is disabled, while
    // BitBtn5 and the parameters button BitBtn7 stay usable.
    void incompleteParametersDisableEntry() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        TForm1 window;
        window.show();
        const auto messages = prompter.Messages();
        QCOMPARE(messages.size(), std::size_t(1));
        QCOMPARE(messages[0].text, kIncomplete);
        QCOMPARE(messages[0].caption, QString());
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        QVERIFY(!window.BitBtn3->isEnabled());
        QVERIFY(window.BitBtn5->isEnabled());
        QVERIFY(window.BitBtn7->isEnabled());
    }

    // An old data folder: the register of 17 columns and an Art. 123 table of
    // 2017. The start-up shows the busy cursor while it brings them up to
    // date; the migration notice comes in the middle of that work.
    void startUpUpgradeShowsTheBusyCursor() {
        GuiProgramFolder folder;
        CreateTable(folder, "firms.dbf", rvm::OldEmployerFieldSpecs());
        CreateTable(folder, "UTD123_2017.dbf",
                    {"F1;C;1;0", "F2;C;2;0", "F3;C;13;0", "F4;C;13;0", "F5;C;10;0", "F8;C;10;0",
                     "F9;C;1;0", "F10;C;50;0", "F11;C;50;0", "F12;C;50;0", "F14;C;5;0",
                     "F15;C;70;0", "ERRFLAG;C;1;0", "ERRLINE;C;5;0", "ERRCODES;C;50;0",
                     "INTID;C;5;0", "EXPORTED;C;1;0", "DATETIME;C;20;0"});
        ScriptedPrompter prompter;
        // One Ok for the migration notice and one for the incomplete-parameters warning that
        // follows it.
        prompter.answers = {Answer::Ok, Answer::Ok};
        QList<int> cursors;
        // Records the cursor at each prompt. The expected {WaitCursor, -1} means the busy cursor
        // is up during the migration notice and gone by the warning.
        prompter.onPrompt = [&](const Prompted&) { cursors << OverrideCursorShape(); };
        TForm1 window;
        window.show();

        QVERIFY(QFile::exists(folder.Data(QStringLiteral("firms.bak"))));
        QCOMPARE(prompter.MessageTexts().size(), 2);
        QVERIFY(prompter.MessageTexts()[0].contains(QString::fromUtf8("е мигриран към")));
        QCOMPARE(prompter.MessageTexts()[1], kIncomplete);
        QCOMPARE(cursors, (QList<int>{int(Qt::WaitCursor), -1}));
        QCOMPARE(OverrideCursorShape(), -1);
    }

    void refusedTableIsShownAndWindowOpens() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        // A file of text in place of the register makes the table fail to open at start-up.
        QFile bad(folder.Data("firms.dbf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("this is not a table");
        bad.close();
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto messages = prompter.Messages();
        QVERIFY(!messages.empty());
        QCOMPARE(messages[0].icon, MessageIcon::Error);
        QVERIFY(!messages[0].text.isEmpty());
        // The window still opens after the error.
        QVERIFY(window.isVisible());
        QCOMPARE(OverrideCursorShape(), -1);  // a failed start-up leaves no busy cursor
    }

    void cancelledChooserOpensAndPacksNothing() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        TableWithDeletedRow(folder, "UTD62_2025.DBF");
        QDialog entry;
        ShowCounter entryShows(&entry);
        ShowCounter checkShows(window.ImportDlg);
        // Both entry windows are the same bare dialog, so any entry that opens would be counted.
        window.SetEntryWindows(&entry, &entry);

        // Each button gets its own cancelled chooser. A cancel must show neither the entry window
        // nor the import window, and must leave both records in the Art. 62 table.
        Choose(window, true, false);
        window.BitBtn3->click();
        Choose(window, true, false);
        window.BitBtn5->click();

        QCOMPARE(entryShows.shows, 0);
        QCOMPARE(checkShows.shows, 0);
        QCOMPARE(FileRecordCount(folder.DataPath("UTD62_2025.DBF")), 2u);
        QVERIFY(prompter.Messages().empty());
    }

    void entryWindowClosedPacksItsTable() {
        QFETCH(bool, art62);
        QFETCH(QString, table);
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        TableWithDeletedRow(folder, "UTD62_2025.DBF");
        TableWithDeletedRow(folder, "UTD123_2025.DBF");
        QDialog art62Entry, art123Entry;
        window.SetEntryWindows(&art62Entry, &art123Entry);
        // Only the chosen kind's dialog should open; its hook sets rightOne and closes it at once.
        QDialog* opened = art62 ? &art62Entry : &art123Entry;
        bool rightOne = false;

        Choose(window, art62, true);
        OnceVisible(opened, [&] {
            rightOne = true;
            opened->reject();
        });
        window.BitBtn3->click();

        QVERIFY(rightOne);
        const std::string other = art62 ? "UTD123_2025.DBF" : "UTD62_2025.DBF";
        // Only the table of the closed entry window is packed, down to its one live row. The other
        // table keeps both records.
        QCOMPARE(FileRecordCount(folder.Data(table).toStdString()), 1u);
        QCOMPARE(FileRecordCount(folder.DataPath(other.c_str())), 2u);
    }
    void entryWindowClosedPacksItsTable_data() {
        QTest::addColumn<bool>("art62");
        QTest::addColumn<QString>("table");
        QTest::newRow("Art. 62") << true << QStringLiteral("UTD62_2025.DBF");
        QTest::newRow("Art. 123") << false << QStringLiteral("UTD123_2025.DBF");
    }

    void chooserRemembersArt123() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        // A fresh window starts on Art. 62.
        QVERIFY(window.DataTypeDlg->RadioButton1->isChecked());

        // The Art. 123 entry window, on the new row of its empty table: Esc
        // gives the row up and leaves.
        Choose(window, false, true);
        // Two Yes answers are queued for the Esc on the new row; only the last message, the exit
        // question, is checked.
        prompter.answers = {Answer::Yes, Answer::Yes};
        OnceVisible(window.DataEntry2Dlg,
                    [&] { QTest::keyClick(window.DataEntry2Dlg, Qt::Key_Escape); });
        window.BitBtn3->click();
        QVERIFY(!window.DataEntry2Dlg->isVisible());
        QCOMPARE(prompter.Messages().back().text,
                 QString::fromUtf8("Изход от въвеждане, сигурни ли сте ?"));

        QString kindShown;
        // On the next use the chooser is already on Art. 123. The import window it leads to names
        // that kind in Label7.
        OnceVisible(window.DataTypeDlg, [&] {
            QVERIFY(window.DataTypeDlg->RadioButton2->isChecked());
            window.DataTypeDlg->OKBtn->click();
        });
        OnceVisible(window.ImportDlg, [&] {
            kindShown = window.ImportDlg->Label7->text();
            window.ImportDlg->OKBtn->click();
        });
        window.BitBtn5->click();
        QVERIFY(kindShown.contains(QString::fromUtf8("по чл.123")));
        QVERIFY(window.DataTypeDlg->RadioButton2->isChecked());
    }

    void firmNameLabel() {
        GuiProgramFolder folder;
        // An empty name leaves the parameters incomplete, so the start-up warning needs the Ok
        // queued below.
        folder.WriteSettingsWithName(QString());
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the parameters are incomplete
        TForm1 window;
        window.show();
        QVERIFY(!window.LabelFirmName->isVisible());

        // The parameters window stores a name; back in the main window the
        // label shows it framed by blanks.
        QDialog parameters;
        window.SetParametersWindow(&parameters);
        // The settings are rewritten while the parameters window is shown. The main window must
        // pick up the new name after that window closes.
        OnceVisible(&parameters, [&] {
            folder.WriteSettingsWithName(QString::fromUtf8("Фирма ЕООД"));
            parameters.accept();
        });
        window.BitBtn7->click();
        QVERIFY(window.LabelFirmName->isVisible());
        QCOMPARE(window.LabelFirmName->text(), QString::fromUtf8(" Фирма ЕООД "));
    }

    void tabGoesAlongTheButtons() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.BitBtn3->setFocus();
        QStringList walk;
        // Six Tabs from BitBtn3 pass through the other five buttons in a fixed order and come back
        // to BitBtn3.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walk << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walk, (QStringList{"BitBtn5", "BitBtn7", "BitBtn1", "BitBtn2", "BitBtn4", "BitBtn3"}));
    }

    void escAsksBeforeClosing() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.BitBtn2->setFocus();

        prompter.answers = {Answer::No};
        // Esc on any focused button asks the question; a No keeps the window open.
        QTest::keyClick(window.BitBtn2, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        const auto question = prompter.Messages().back();
        QCOMPARE(question.caption, QString::fromUtf8("Изход"));
        QCOMPARE(question.text, kExitQuestion);
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButtons::YesNo);

        prompter.answers = {Answer::Yes};
        // BitBtn4 asks once more, making two messages in all, and the Yes closes the window.
        window.BitBtn4->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(prompter.Messages().size(), std::size_t(2));
    }

    void versionShowsForOneAndAHalfSeconds() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        ShowWatch watch(QStringLiteral("SplashForm"));
        QElapsedTimer clock;
        clock.start();
        // The click returns only after the splash has been shown once for at least 1.5 s. The 4 s
        // bound allows for a slow machine, and the pointer is cleared afterwards.
        window.BitBtn2->click();
        QVERIFY(clock.elapsed() >= 1500);
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(watch.shows, 1);
        QCOMPARE(watch.label1, QStringLiteral("version 1.02"));
        QVERIFY(!window.SplashForm);
    }

    void helpOpensThePageAtTheTopic() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        ScriptedPrompter prompter;
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // BitBtn1 opens help at topic 0. F1 on the focused BitBtn5 opens it at topic 1, both times
        // on help.html in the program folder.
        window.BitBtn1->click();
        window.BitBtn5->setFocus();
        QTest::keyClick(window.BitBtn5, Qt::Key_F1);

        QCOMPARE(prompter.shown.size(), std::size_t(2));
        QCOMPARE(prompter.shown[0].kind, Prompted::Kind::Help);
        QCOMPARE(prompter.shown[0].text, folder.App(QStringLiteral("help.html")));
        QCOMPARE(prompter.shown[0].helpContext, 0);
        QCOMPARE(prompter.shown[1].helpContext, 1);
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
