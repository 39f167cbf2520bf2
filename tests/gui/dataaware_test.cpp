/*
 * Exercises the data-aware widgets (navigator bar, edit box, combo box and grid) against a real
 * DBF table built for each test in a program folder. The helpers in the anonymous namespace build
 * and open that table behind a DataSource, read the navigator's enabled buttons as a letter
 * string, record a grid model's row signals and send text as key presses. Each slot builds a
 * Table, binds widgets to its source, drives either the widgets or the data set, and compares the
 * data set's state and field text with what the widgets show, send or prompt. ScriptedPrompter
 * collects the messages shown, so tests can check their caption, icon and text.
 */
#include <QtTest>

#include <QClipboard>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/notifications/notification_tables.h"
#include "gui/common/application.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_grid.h"
#include "gui/dataaware/db_navigator.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm::gui;
using namespace rvm::gui::test;
using rvm::dbf::DataSetState;
using rvm::dbf::DbfDataSet;

namespace {

// An Art. 123 table with the given personal numbers, opened in a data set;
// `prepare` sets the closed data set up first.
struct Table {
    // The new table gets one record per entry of people, in list order, so record N holds the Nth
    // entry; an empty list leaves the table with no records.
    explicit Table(const QStringList& people,
                   const std::function<void(DbfDataSet&)>& prepare = {}) {
        rvm::CreateArt123Table(folder.folders, "UTD123_2025.DBF");
        {
            // The inner block ends the writing table's lifetime before the data set is pointed at
            // the same file and opened.
            rvm::dbf::DbfTable t(folder.DataPath("UTD123_2025.DBF"), rvm::dbf::TableAccess::ReadWrite);
            for (const QString& egn : people) {
                t.Append();
                t.PutFieldString("F6", egn.toStdString());
                // F8 is stored in CP1251 bytes, so tests that read it back through FieldText
                // decode it with FromCp1251 before comparing.
                t.PutFieldString("F8", ToCp1251(QString::fromUtf8("Име ") + egn));
                t.Post();
            }
        }
        ds.SetDatabaseName(folder.folders.DataDirNoSlash());
        ds.SetTableName("UTD123_2025.DBF");
        // prepare runs on the still-closed data set, so anything it adds, such as a calculated
        // field or its hook, is in place when Open reads the first record.
        if (prepare) prepare(ds);
        ds.Open();
    }
    // Members are built in declaration order: folder before the constructor body uses it, and ds
    // before source, which takes ds by reference; source is destroyed before ds.
    GuiProgramFolder folder;
    DbfDataSet ds;
    DataSource source{ds};
};

// The enabled buttons as twelve letters, '-' for a disabled one.
QString Enabled(const DbNavigator& bar) {
    // The letter at index i stands for button i in DbNavigator's order, so the string has
    // kButtonCount letters and the expected strings in the tests must use the same positions.
    const char* letters = "FPNLnceDpxsr";
    QString out;
    for (int i = 0; i < DbNavigator::kButtonCount; ++i)
        out += bar.ButtonOf(DbNavigator::Button(i))->isEnabled() ? QLatin1Char(letters[i])
                                                                  : QLatin1Char('-');
    return out;
}

// The rows of a model that its signals named, in the order inserted,
// removed, changed, reset.
struct RowSignals {
    // Each spy starts recording as soon as it is built, so only signals sent after construction
    // are heard.
    explicit RowSignals(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset) {}
    // Output is grouped by kind (all insertions, then removals, changes and resets) rather than in
    // the order the signals came, so a test compares the kinds and rows, not their interleaving.
    QStringList Heard() const {
        QStringList out;
        // A single-row range prints as one number, e.g. rows 3 to 3 give "inserted 3"; rows 3 to 5
        // would give "inserted 3-5".
        auto rows = [](const QString& what, int first, int last) {
            return what + QLatin1Char(' ') + QString::number(first) +
                   (last == first ? QString() : QLatin1Char('-') + QString::number(last));
        };
        // rowsInserted and rowsRemoved carry (parent, first, last), so the row range is in
        // arguments 1 and 2.
        for (const auto& a : inserted)
            out << rows(QStringLiteral("inserted"), a[1].toInt(), a[2].toInt());
        for (const auto& a : removed)
            out << rows(QStringLiteral("removed"), a[1].toInt(), a[2].toInt());
        // dataChanged carries (topLeft, bottomRight, roles); only the rows of the two corner
        // indexes are reported, columns are ignored.
        for (const auto& a : changed)
            out << rows(QStringLiteral("changed"), a[0].toModelIndex().row(),
                        a[1].toModelIndex().row());
        // modelReset has no arguments, so one "reset" is added for each time it was sent.
        for (int i = 0; i < reset.count(); ++i) out << QStringLiteral("reset");
        return out;
    }
    QSignalSpy inserted, removed, changed, reset;
};

// Types text in any alphabet, one key press per character (an emoji is one
// key press carrying a surrogate pair).
void Type(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another code unit is sent together with it; e.g. the emoji
        // in the tests is two UTF-16 units and goes out as one key event, while a trailing lone
        // high surrogate goes alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Key_unknown with the text attached lets the widget handle the event by its text alone,
        // which is what keyboards in any alphabet produce.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        // Skips the low surrogate just sent, so the loop's own increment lands on the next
        // character.
        i += n - 1;
    }
}

}  // namespace

class DataAwareTest : public QObject {
    Q_OBJECT
private slots:
    // The filter is parented to qApp, so it lives for the whole run and is installed once before
    // any test slot.
    void initTestCase() { qApp->installEventFilter(new ApplicationKeys(qApp)); }

    void navigatorFollowsTheState() {
        QFETCH(QStringList, people);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        Table table(people);
        DbNavigator bar;
        bar.Bind(&table.source);
        // Letters other than f, n, l, i, e and p fall through the switch and do nothing, so an
        // empty steps string tests the state right after binding.
        for (QChar step : steps) {
            switch (step.toLatin1()) {
                case 'f': bar.Press(DbNavigator::First); break;
                case 'n': bar.Press(DbNavigator::Next); break;
                case 'l': bar.Press(DbNavigator::Last); break;
                case 'i': bar.Press(DbNavigator::New); break;
                case 'e': bar.Press(DbNavigator::Edit); break;
                case 'p': bar.Press(DbNavigator::Post); break;
            }
        }
        QCOMPARE(Enabled(bar), expected);
    }
    void navigatorFollowsTheState_data() {
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        const QStringList three = {"1", "2", "3"};
        // Each row gives the records, the steps pressed and the expected enabled letters; with no
        // records only the letters at positions 4, 5, 6, 10 and 11 stay enabled.
        QTest::newRow("empty table") << QStringList() << "" << "----nce---sr";
        // Once a record is being inserted only the two letters at positions 8 and 9 are enabled,
        // whether or not the table had records.
        QTest::newRow("inserting into an empty table") << QStringList() << "i" << "--------px--";
        QTest::newRow("browsing, first record") << three << "" << "--NLnceD--sr";
        QTest::newRow("browsing, middle record") << three << "n" << "FPNLnceD--sr";
        QTest::newRow("browsing, last record") << three << "l" << "FP--nceD--sr";
        QTest::newRow("editing") << three << "ne" << "FPNL----px--";
        QTest::newRow("inserting") << three << "ni" << "FPNL----px--";
        QTest::newRow("after storing") << three << "nep" << "FPNLnceD--sr";
    }

    void navigatorActionsAndTheWindowsHooks() {
        Table table({"1", "2"});
        DbNavigator bar;
        bar.Bind(&table.source);
        ScriptedPrompter prompter;

        // The window's check refuses the deletion: nothing happens.
        QList<DbNavigator::Button> asked;
        // BeforeAction is called with each button before its action; throwing SilentAbort from it
        // for Delete is expected to cancel the deletion without any message.
        bar.BeforeAction = [&](DbNavigator::Button b) {
            asked << b;
            if (b == DbNavigator::Delete) throw rvm::SilentAbort();
        };
        bar.ButtonOf(DbNavigator::Delete)->click();
        // Both records are still there and the prompter saw nothing, so the refused deletion
        // neither deleted nor asked for confirmation.
        QCOMPARE(table.ds.RecordCount(), 2u);
        QVERIFY(prompter.shown.empty());

        // Copy and search are the window's.
        int copies = 0;
        bar.OnCopy = [&] { ++copies; };
        bar.ButtonOf(DbNavigator::Copy)->click();
        QCOMPARE(copies, 1);
        // The hook was asked for Delete and then for Copy, in click order, and Copy ran the
        // window's OnCopy exactly once.
        QCOMPARE(asked, (QList<DbNavigator::Button>{DbNavigator::Delete, DbNavigator::Copy}));

        // While editing, the window takes the moving buttons away; storing
        // brings them back.
        bar.ButtonOf(DbNavigator::Next)->click();
        bar.ButtonOf(DbNavigator::Edit)->click();
        // Moves to the second record and starts editing, then DisableMoveButtons leaves only the
        // two letters at positions 8 and 9 enabled; the Post click must restore the full browsing
        // set for a middle record.
        bar.DisableMoveButtons();
        QCOMPARE(Enabled(bar), QStringLiteral("--------px--"));
        bar.ButtonOf(DbNavigator::Post)->click();
        QCOMPARE(Enabled(bar), QStringLiteral("FPNLnceD--sr"));
        QCOMPARE(bar.ButtonOf(DbNavigator::Post)->toolTip(), QString::fromUtf8("Запис [F2]"));
    }

    void editBoxStartsEditingAndStores() {
        Table table({"1", "2"});
        DbEdit name;
        name.Bind(&table.source, QStringLiteral("F8"));
        DbEdit egn;
        egn.Bind(&table.source, QStringLiteral("F6"));
        QCOMPARE(name.text(), QString::fromUtf8("Име 1"));
        // The F6 box is expected to take its maximum length, 10, from the table's F6 column.
        QCOMPARE(egn.maxLength(), 10);

        // Typing into a browsing data set switches it to Edit by itself; the text is appended
        // after the existing name because the cursor starts at the end.
        Type(&name, QString::fromUtf8(" Петров"));
        QCOMPARE(table.ds.State(), DataSetState::Edit);
        QCOMPARE(name.text(), QString::fromUtf8("Име 1 Петров"));
        table.ds.Post();
        table.ds.Next();
        QCOMPARE(name.text(), QString::fromUtf8("Име 2"));
        // After Post, moving away and back reads the record again, so the stored F8 shows that the
        // typed text reached the table and not only the box.
        table.ds.Prior();
        QCOMPARE(FromCp1251(table.ds.FieldText("F8")), QString::fromUtf8("Име 1 Петров"));

        // Read-only: the key changes nothing.
        name.SetDataReadOnly(true);
        QTest::keyClicks(&name, QStringLiteral("x"));
        QCOMPARE(table.ds.State(), DataSetState::Browse);
        QCOMPARE(name.text(), QString::fromUtf8("Име 1 Петров"));
    }

    void refusedEditDropsTheKey() {
        Table table({"1"});
        ScriptedPrompter prompter;
        // One Ok answer is queued for the message that shows the refusal thrown by BeforeEdit.
        prompter.answers = {Answer::Ok};  // the refusal is shown
        // Throwing from BeforeEdit stops the data set from entering Edit; the test expects the key
        // to be dropped and the exception's text shown as the message.
        table.ds.BeforeEdit = [](DbfDataSet&) { throw rvm::Error("refused"); };
        DbEdit name;
        name.Bind(&table.source, QStringLiteral("F8"));
        QTest::keyClicks(&name, QStringLiteral("x"));
        QCOMPARE(name.text(), QString::fromUtf8("Име 1"));
        QCOMPARE(prompter.MessageTexts(), QStringList{QStringLiteral("refused")});
    }

    // Text the code page has no bytes for never reaches a column, whether
    // it is typed, pasted or put into a cell of the grid: it is refused with
    // the characters named, and the column keeps its value.
    void textOutsideTheCodePageIsRefused() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        QFETCH(bool, paste);
        Table table({"1"});
        ScriptedPrompter prompter;
        // Two answers: one for the refusal in the edit box and one for the refusal in the grid.
        prompter.answers = {Answer::Ok, Answer::Ok};
        DbEdit name;
        name.Bind(&table.source, QStringLiteral("F8"));
        name.setFocus();
        // Puts the cursor after the existing text without selecting, so typed or pasted text would
        // be added at the end rather than replace the name.
        name.end(false);
        if (paste) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(&name, text);
        }
        // QTRY_COMPARE keeps processing events until its timeout, since a paste may reach the box
        // only after queued events are handled.
        QTRY_COMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(name.text(), QString::fromUtf8("Име 1"));
        QCOMPARE(FromCp1251(table.ds.FieldText("F8")), QString::fromUtf8("Име 1"));

        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F8"), QString(), -1, false, {}}});
        grid.Bind(&table.source);
        // setData on the grid's model returns false for text the code page cannot hold, and the
        // column keeps its old value.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 0), text));
        QCOMPARE(FromCp1251(table.ds.FieldText("F8")), QString::fromUtf8("Име 1"));

        const auto said = prompter.Messages();
        QCOMPARE(said.size(), std::size_t(2));
        for (const Prompted& p : said) {
            QCOMPARE(p.caption, QString::fromUtf8("Грешка"));
            QCOMPARE(p.icon, MessageIcon::Warning);
            // The message names the characters that are outside the code page after the same
            // prefix and before a space, so named holds only those characters.
            QVERIFY2(p.text.contains(QString::fromUtf8("Знаците ") + named + QLatin1Char(' ')),
                     qPrintable(p.text));
        }
    }
    void textOutsideTheCodePageIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("paste");
        QTest::newRow("typed emoji") << QString::fromUtf8("😀") << QString::fromUtf8("😀") << false;
        QTest::newRow("pasted Greek") << QString::fromUtf8("Αθήνα") << QString::fromUtf8("Αθήνα")
                                      << true;
        QTest::newRow("pasted diacritics among Cyrillic")
            << QString::fromUtf8("Иван Müller-Łęcki") << QString::fromUtf8("üŁę") << true;
    }

    void listStoresTheChosenItem() {
        Table table({"1"});
        DbComboBox kind;
        // The items are the values the list stores in F2; the new record's empty F2 matches none
        // of them, so no item is current after binding.
        kind.SetItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        kind.Bind(&table.source, QStringLiteral("F2"));
        QCOMPARE(kind.currentIndex(), -1);
        kind.setFocus();
        // Key_Down picks the first item, which starts editing and writes "0" into F2 straight
        // away; Cancel then brings back the empty value and the list shows no item again.
        QTest::keyClick(&kind, Qt::Key_Down);
        QCOMPARE(table.ds.State(), DataSetState::Edit);
        QCOMPARE(table.ds.FieldText("F2"), std::string("0"));
        table.ds.Cancel();
        QCOMPARE(kind.currentIndex(), -1);
    }

    void wheelStepsMoveTheGridOneRow() {
        Table table({"1", "2", "3", "4"});
        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F6"), QStringLiteral("6.ЕГН"), 80, false, {}},
                         {QStringLiteral("F8"), QStringLiteral("8.Име"), 120, false, {}}});
        grid.Bind(&table.source);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        // Moving the data set moves the grid's current row with it, so the grid starts on row 1,
        // the second record.
        table.ds.Next();  // on the second row
        QCOMPARE(grid.currentIndex().row(), 1);

        auto wheel = [&](int delta) {
            // (40, 40) lies inside the first rows of the 300 by 200 viewport, so the event is
            // delivered to the grid's cells.
            const QPointF at(40, 40);
            QWheelEvent event(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &event);
            return QString::fromStdString(table.ds.FieldText("F6"));
        };
        // A delta of 120 is one standard wheel notch; each event moves the data set by one record,
        // and the returned F6 shows where it landed: from the second record forward goes to "1",
        // then backward goes to "2", then zero also goes down to "3".
        QCOMPARE(wheel(120), QStringLiteral("1"));   // forward: up
        QCOMPARE(wheel(-120), QStringLiteral("2"));  // backward: down
        QCOMPARE(wheel(0), QStringLiteral("3"));     // no delta counts as backward
    }

    void gridShowsRowsAndDrawsTheCurrentOne() {
        Table table({"1", "2", "3"});
        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F6"), QStringLiteral("6.ЕГН"), 80, false, {}},
                         {QStringLiteral("F8"), QString(), 120, true, {}}});
        grid.Bind(&table.source);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("6.ЕГН"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("F8"));
        QCOMPARE(grid.columnWidth(0), 80);
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));

        table.ds.Last();
        QCOMPARE(grid.currentIndex().row(), 2);
        const QImage image = grid.viewport()->grab().toImage();
        auto colourAt = [&](int row, int column) {
            const QRect r = grid.visualRect(grid.model()->index(row, column));
            // The pixel is sampled two pixels inside the cell's right edge at its vertical middle.
            return image.pixelColor(r.right() - 2, r.center().y()).rgb();
        };
        // On the current row the editable column paints red and the read-only column light green,
        // while a row that is not current paints white.
        QCOMPARE(colourAt(2, 0), QColor(Qt::red).rgb());
        QCOMPARE(colourAt(2, 1), QColor(192, 220, 192).rgb());
        QCOMPARE(colourAt(0, 0), QColor(Qt::white).rgb());

        // A new record shows as an extra row; storing it keeps it, deleting
        // another takes that one away.
        table.ds.Append();
        QCOMPARE(grid.model()->rowCount(), 4);
        table.ds.SetFieldText("F6", "4");
        table.ds.Post();
        QTRY_COMPARE(grid.model()->rowCount(), 4);
        table.ds.First();
        table.ds.Delete();
        // Deleting the first record removes its row, so row 0 then shows the second person, "2".
        QTRY_COMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("2"));
    }

    // Each action on the data set, standing on the first of three people,
    // and the row signals the grid's model sends: only the row concerned,
    // the whole model only when the records shown change wholesale.
    void gridModelChangesOnlyTheRowConcerned() {
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        Table table({"1", "2", "3"});
        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F6"), QString(), 80, false, {}},
                         {QStringLiteral("F8"), QString(), 120, false, {}}});
        grid.Bind(&table.source);
        DbfDataSet& ds = table.ds;
        auto run = [&](const QString& steps) {
            for (QChar step : steps) {
                switch (step.toLatin1()) {
                    case 'n':
                        ds.Next();
                        break;
                    case 'e':
                        ds.Edit();
                        break;
                    case 's':
                        ds.SetFieldText("F8", "x");
                        break;
                    case 'h':
                        ds.SetFieldText("F6", "9");
                        // '9' is the one F6 value the 'x' filter excludes, so with the filter on,
                        // posting this value hides the record.
                        break;  // out of the filter
                    case 'p':
                        ds.Post();
                        break;
                    case 'a':
                        ds.Append();
                        break;
                    case 'c':
                        ds.Cancel();
                        break;
                    case 'd':
                        ds.Delete();
                        break;
                    case 'y':
                        // Copying the current record into the same data set appends a new record,
                        // which the grid reports as an insertion at row 3.
                        ds.CopyRecordFrom(ds);
                        break;
                    case 'r':
                        ds.Refresh();
                        break;
                    case 'x':
                        ds.SetFilter("F6 <> '9'");
                        break;
                    case 'o':
                        ds.SetFiltered(true);
                        break;
                    case 'P':
                        ds.Close();
                        // Packing needs exclusive access, so the data set is closed first and
                        // opened again after the pack.
                        rvm::dbf::DbfTable(table.folder.DataPath("UTD123_2025.DBF"), rvm::dbf::TableAccess::Exclusive)
                            .PackTable();
                        ds.Open();
                        break;
                }
            }
        };
        run(before);
        // The spies are created after the before steps run, so only the action's signals are
        // heard.
        RowSignals heard(grid.model());
        run(action);
        QCOMPARE(heard.Heard(), expected);
        // The rows are the records a walk over the data set meets.
        QStringList walked, shown;
        // While editing or inserting the data set is not walked, since moving would leave the
        // pending record.
        if (!ds.Editing()) {
            const auto mark = ds.GetBookmark();
            // IsEmpty stops the walk on a table with no visible records, where First alone would
            // not set Eof.
            for (ds.First(); !ds.Eof() && !ds.IsEmpty(); ds.Next())
                walked << QString::fromStdString(ds.FieldText("F6"));
            // A zero bookmark is not restored; otherwise the data set returns to the record it
            // stood on before the walk.
            if (mark != 0) ds.GotoBookmark(mark);
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                shown << grid.model()->index(row, 0).data().toString();
            QCOMPARE(shown, walked);
        }
    }
    void gridModelChangesOnlyTheRowConcerned_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        // Moving and starting an edit change no row; only the record shown at the current row
        // changes data.
        QTest::newRow("move") << ""
                              << "n" << QStringList();
        QTest::newRow("edit") << ""
                              << "e" << QStringList();
        QTest::newRow("type in a column") << "e"
                                          << "s" << QStringList{"changed 0"};
        QTest::newRow("post an edit") << "es"
                                      << "p" << QStringList{"changed 0"};
        QTest::newRow("cancel an edit") << "es"
                                        << "c" << QStringList();
        // The three people occupy rows 0 to 2, so an appended record appears at row 3.
        QTest::newRow("append") << ""
                                << "a" << QStringList{"inserted 3"};
        QTest::newRow("post an append") << "as"
                                        << "p" << QStringList{"changed 3"};
        QTest::newRow("cancel an append") << "a"
                                          << "c" << QStringList{"removed 3"};
        QTest::newRow("delete") << "n"
                                << "d" << QStringList{"removed 1"};
        QTest::newRow("copy a record") << ""
                                       << "y" << QStringList{"inserted 3"};
        // The edited first record gets F6 = 9, which the filter hides, so posting removes row 0
        // instead of changing it.
        QTest::newRow("post an edit the filter hides") << "xoeh"
                                                       << "p" << QStringList{"removed 0"};
        QTest::newRow("post an append the filter hides") << "xoah"
                                                         << "p" << QStringList{"removed 3"};
        // Turning the filter on changes which records are shown all at once, so the model resets
        // rather than sending row signals.
        QTest::newRow("filter") << "x"
                                << "o" << QStringList{"reset"};
        QTest::newRow("refresh") << ""
                                 << "r" << QStringList{"reset"};
        // After deleting the second person, the pack step is expected to reset the model twice and
        // to leave rows matching a walk of the data set.
        QTest::newRow("pack") << "nd"
                              << "P" << QStringList{"reset", "reset"};
    }

    // The calculated-fields hook runs for the rows the grid reads, never for
    // every row on a move.
    void gridRunsTheCalculatedFieldsHookOnlyForRowsItReads() {
        QStringList people;
        // Personal numbers run from 1000 to 1299, more than fit in the 200-pixel-high grid, so
        // most rows are never painted.
        for (int i = 0; i < 300; ++i) people << QString::number(1000 + i);
        int calls = 0;
        Table table(people, [&](DbfDataSet& ds) {
            ds.AddCalculatedField("Flag", 1);
            ds.OnCalcFields = [&calls](DbfDataSet& ds) {
                ++calls;
                // Flag is "L" when F6 is not a multiple of 3 and "E" when it is, e.g. 1000 % 3 = 1
                // gives "L" and 1002 % 3 = 0 gives "E".
                ds.SetCalculatedValue("Flag",
                                      std::atoi(ds.GetFieldString("F6").c_str()) % 3 ? "L" : "E");
            };
        });
        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F6"), QString(), 80, false, {}},
                         {QStringLiteral("Flag"), QString(), 40, true, {}}});
        grid.Bind(&table.source);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto flag = [&](int row) { return grid.model()->index(row, 1).data().toString(); };

        auto paint = [&] {
            // Pending events are handled first, then repaint paints the viewport at once, so the
            // hook calls for this paint are counted before the next step.
            QCoreApplication::processEvents();
            grid.viewport()->repaint();
        };
        paint();
        // The count starts after the first full paint, so only the calls caused by the three moves
        // are measured.
        calls = 0;
        for (int i = 0; i < 3; ++i) {
            table.ds.Next();
            paint();
        }
        // One for each record made current, one for each row it left.
        QVERIFY2(calls <= 6, qPrintable(QString::number(calls)));
        // Rows 0 to 4 were on screen, so their flags are already calculated: 1000 and 1004 leave
        // remainders 1 and 2, giving "L", and 1002 divides by 3, giving "E".
        QCOMPARE(flag(0), QStringLiteral("L"));  // 1000
        QCOMPARE(flag(2), QStringLiteral("E"));  // 1002
        QCOMPARE(flag(4), QStringLiteral("L"));  // 1004

        calls = 0;
        table.ds.Last();
        paint();
        QCOMPARE(grid.currentIndex().row(), 299);
        // Jumping to the last record paints only the rows now visible around row 299, so the count
        // must stay far below 300.
        QVERIFY2(calls > 1 && calls <= 20, qPrintable(QString::number(calls)));
        // 1299 is 3 times 433, giving "E"; 1298 leaves remainder 2, giving "L".
        QCOMPARE(flag(299), QStringLiteral("E"));  // 1299
        QCOMPARE(flag(298), QStringLiteral("L"));  // 1298

        // While a new record is typed, rows not read before are read without
        // disturbing it.
        table.ds.Append();
        table.ds.SetFieldText("F6", "7");
        // Row 152 was never painted, so reading it calculates its flag now (1152 is 3 times 384,
        // giving "E"), and the pending new record must keep its Insert state, its typed F6 and its
        // extra row 300.
        QCOMPARE(flag(152), QStringLiteral("E"));  // 1152
        QCOMPARE(table.ds.State(), DataSetState::Insert);
        QCOMPARE(table.ds.FieldText("F6"), std::string("7"));
        QCOMPARE(grid.model()->index(300, 0).data().toString(), QStringLiteral("7"));
    }

    // A record another program appends shows once the data set reaches it
    // or is refreshed.
    void gridShowsRecordsAnotherProgramAppends() {
        Table table({"1", "2"});
        DbGrid grid;
        grid.SetColumns({{QStringLiteral("F6"), QString(), 80, false, {}}});
        grid.Bind(&table.source);
        auto append = [&](const char* egn) {
            // A separate DbfTable writes to the file behind the data set's back, as another
            // program would.
            rvm::dbf::DbfTable other(table.folder.DataPath("UTD123_2025.DBF"), rvm::dbf::TableAccess::ReadWrite);
            other.Append();
            other.PutFieldString("F6", egn);
            other.Post();
        };
        append("3");
        // The grid does not see the new record until the data set moves onto it; Last then adds
        // the row and makes it current.
        QCOMPARE(grid.model()->rowCount(), 2);
        table.ds.Last();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(grid.model()->index(2, 0).data().toString(), QStringLiteral("3"));
        append("4");
        // Refresh reads the table again, so the record appended after the last move also becomes a
        // row.
        table.ds.Refresh();
        QCOMPARE(grid.model()->rowCount(), 4);
        QCOMPARE(grid.model()->index(3, 0).data().toString(), QStringLiteral("4"));
    }

    void editingACellStoresIt() {
        Table table({"1", "2"});
        DbGrid grid;
        // F7 has a list of items in its fifth value, which must not stop the F8 column next to it
        // from taking edited text.
        grid.SetColumns({{QStringLiteral("F7"), QString(), -1, false, {"0-ЕГН", "2-ЛНЧ"}},
                         {QStringLiteral("F8"), QString(), -1, false, {}}});
        grid.Bind(&table.source);
        // setData on row 1 moves the data set to that record before editing, so RecNo, which
        // counts from 1, becomes 2 and the data set is in Edit.
        QVERIFY(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("Нов")));
        QCOMPARE(table.ds.State(), DataSetState::Edit);
        QCOMPARE(table.ds.RecNo(), 2u);
        QCOMPARE(FromCp1251(table.ds.FieldText("F8")), QStringLiteral("Нов"));
    }
};

// QTEST_MAIN supplies main and the application object, and the moc include is needed because
// DataAwareTest declares Q_OBJECT in this .cpp file.
QTEST_MAIN(DataAwareTest)
#include "dataaware_test.moc"
