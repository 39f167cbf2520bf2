/*
 * Drives each pick list the way an entry window uses it. A small Caller widget holds a code box
 * and a name box, opens a list through Pick and writes back the chosen code, and also the name
 * when the list hands one. Each test builds a program folder holding either the shipped classifier
 * database or one built from fixtures. It installs a ScriptedPrompter that records messages and
 * supplies queued answers, then acts inside the list through Open, whose callback runs once the
 * list is shown. Data-driven slots repeat one check over the five list kinds, or over rows that
 * must be refused.
 */
#include <QtTest>

#include <functional>
#include <memory>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

#include "core/validation/classifier_build.h"
#include "gui/dialogs/lookup_form.h"
#include "support/gui/modal.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"

using namespace rvm;
using namespace rvm::gui;
using namespace rvm::gui::test;

// Needed so that addColumn and QFETCH can carry the list kind through a data table.
Q_DECLARE_METATYPE(rvm::PickListKind)

namespace {

// Gives one concrete form per kind, each created with `owner` passed in. The nullptr return is
// reached only for a value outside the five listed kinds.
std::unique_ptr<LookupForm> MakeList(PickListKind kind, QWidget* owner) {
    switch (kind) {
        case PickListKind::Settlements: return std::make_unique<TForm2>(owner);
        case PickListKind::Occupations: return std::make_unique<TLookupForm>(owner);
        case PickListKind::Activities: return std::make_unique<TLookupForm2>(owner);
        case PickListKind::ContractBases: return std::make_unique<TLookupForm3>(owner);
        case PickListKind::TerminationBases: return std::make_unique<TLookupForm5>(owner);
    }
    return nullptr;
}

// An entry window in small: a code box, a name box and a picker button that
// opens the list on the code and writes the choice back.
class Caller : public QWidget {
public:
    // The list is built in the initialiser, before the two boxes exist. This works because
    // MakeList only stores the owner. The boxes are plain children of this widget, while the list
    // is held by the unique_ptr.
    explicit Caller(PickListKind kind) : list(MakeList(kind, this)) {
        code = new QLineEdit(this);
        name = new QLineEdit(this);
        resize(700, 500);
    }
    // Pick returns nothing when the list is left without a choice, as with Esc, so both boxes stay
    // as they were. When HandsText is false only the code is written, which is why the base lists
    // leave "как беше" in the name box.
    void PickerClicked(const PickContext& context = {}) {
        if (auto picked = list->Pick(code->text(), context)) {
            code->setText(picked->code);
            if (list->HandsText()) name->setText(picked->text);
        }
    }
    // Sets the boxes, opens the list and runs `inside` while it is shown.
    void Open(const QString& codeText, std::function<void()> inside, const PickContext& context = {}) {
        code->setText(codeText);
        // A marker value, so that a test can tell whether the name box was written by the pick.
        name->setText(QStringLiteral("как беше"));
        // A failed check returns from `inside` early: the list must close
        // all the same, or the test would wait on it for ever.
        OnceVisible(list.get(), [this, inside = std::move(inside)] {
            inside();
            if (list->isVisible()) list->reject();
        });
        PickerClicked(context);
    }

    std::unique_ptr<LookupForm> list;
    QLineEdit* code;
    QLineEdit* name;
};

// Types `text` into `widget` key by key; QTest's own typing knows only ASCII.
void Type(QWidget* widget, const QString& text) {
    // Sends one key event per character, with Key_unknown and the character as its text. This is
    // how Cyrillic filter and search text reaches the line edits.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
}

// Keys go to the grid, so arrows move the current row and Enter or Esc act as they would for a
// user on the list.
void Key(LookupForm& list, Qt::Key key) { QTest::keyClick(list.Grid, key); }

// Aims at the centre of the current cell, so the choice is the row the list opened on. A plain
// click comes before the double click at the same point.
void DoubleClickCurrent(LookupForm& list) {
    const QPoint at = list.Grid->visualRect(list.Grid->currentIndex()).center();
    QTest::mouseClick(list.Grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.Grid->viewport(), Qt::LeftButton, {}, at);
}

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Marks the pick as coming from the Art. 62 window with the given correction code. Callers pass a
// temporary Latin-1 buffer, which lives until the whole Open call has returned.
PickContext Art62(const char* correction) {
    PickContext context;
    context.fromArt62 = true;
    context.correction = correction;
    return context;
}

}  // namespace

class LookupFormTest : public QObject {
    Q_OBJECT
private slots:
    // Each list on the shipped database: its window, opened on the caller's
    // code, then left with Esc, which changes nothing.
    void opensOnTheCallersCode() {
        // `facilities` has three places: 'S' means a visible search bar, 'F' means filter boxes
        // exist, and 'O' means clickable, sortable titles; '-' means the facility is absent. For
        // example, "SF-" for the settlements asks for a search bar and filters but no sorting.
        QFETCH(PickListKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(QString, facilities);  // search bar, filter row, sorting
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(kind);
        caller.Open(code, [&] {
            // These checks run while the list is shown, so a failure leaves `inside` early and
            // Open's hook still closes the list.
            QCOMPARE(caller.list->SearchEdit->isVisible(), facilities[0] == QLatin1Char('S'));
            QCOMPARE(!caller.list->FilterEdits.empty(), facilities[1] == QLatin1Char('F'));
            QCOMPARE(caller.list->Grid->horizontalHeader()->sectionsClickable(),
                     facilities[2] == QLatin1Char('O'));
            QCOMPARE(caller.list->CurrentCode(), code);
            QCOMPARE(caller.list->ShownCount(), rows);
            QCOMPARE(caller.list->CountLabel->text(), S("Записи: %1").arg(rows));
            QCOMPARE(caller.list->focusWidget(), caller.list->Grid);
            // Down must leave the caller's code, which shows the list opened on that row and that
            // the row has one below it.
            Key(*caller.list, Qt::Key_Down);
            QVERIFY(caller.list->CurrentCode() != code);
            QTest::keyClick(caller.list->Grid, Qt::Key_Escape);
        });
        // Title and size are read after the list has closed; the window keeps both.
        QCOMPARE(caller.list->windowTitle(), caption);
        QCOMPARE(caller.list->size(), size);
        QCOMPARE(caller.code->text(), code);
        QCOMPARE(caller.name->text(), S("как беше"));
    }
    // The row counts are those of the shipped database. The captions are compared exactly,
    // including the two leading blanks of the occupations caption.
    void opensOnTheCallersCode_data() {
        QTest::addColumn<PickListKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("facilities");
        QTest::newRow("settlements") << PickListKind::Settlements << "56784"
                                     << S("Изберете код ЕКАТТЕ за населено място") << QSize(564, 268) << 5257
                                     << "SF-";
        QTest::newRow("occupations") << PickListKind::Occupations << "24116004"
                                     << S("  Изберете код по НКПД") << QSize(535, 356) << 5493 << "S--";
        QTest::newRow("activities") << PickListKind::Activities << "6920" << S("Икономически дейности")
                                    << QSize(443, 292) << 615 << "S--";
        QTest::newRow("contract bases") << PickListKind::ContractBases << "07" << S("Основание на договора")
                                        << QSize(519, 359) << 21 << "---";
        QTest::newRow("termination bases") << PickListKind::TerminationBases << "012"
                                           << S("Основание за прекратяване на договора") << QSize(457, 378) << 64
                                           << "--O";
    }

    // Opens on a code and takes the row the list opened on, either with Enter or with a double
    // click. The code box must come back unchanged and the name box must hold what the list
    // handed.
    void enterAndDoubleClickWriteTheChoice() {
        QFETCH(PickListKind, kind);
        QFETCH(QString, code);
        QFETCH(bool, doubleClick);
        QFETCH(QString, name);
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(kind);
        caller.Open(code, [&] {
            if (doubleClick)
                DoubleClickCurrent(*caller.list);
            else
                Key(*caller.list, Qt::Key_Return);
        });
        // The list closed by itself on the choice; Open's fallback reject only runs when it did
        // not.
        QVERIFY(!caller.list->isVisible());
        QCOMPARE(caller.code->text(), code);
        QCOMPARE(caller.name->text(), name);
    }
    void enterAndDoubleClickWriteTheChoice_data() {
        QTest::addColumn<PickListKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("name");
        // "00000" is picked by double click to cover the row with the name "Извън страната" as
        // well as a town.
        QTest::newRow("settlement, Enter") << PickListKind::Settlements << "56784" << false
                                           << S("гр.Пловдив,общ.Пловдив,обл.Пловдив");
        QTest::newRow("settlement, double click") << PickListKind::Settlements << "00000" << true
                                                  << S("Извън страната");
        QTest::newRow("occupation, Enter") << PickListKind::Occupations << "24116004" << false
                                           << S("Счетоводител");
        QTest::newRow("activity, double click") << PickListKind::Activities << "6920" << true
                                                << S("Счетоводни и одиторски дейности; данъчни консултации");
        // The bases hand only their code; the name box stays as it was.
        QTest::newRow("contract basis, double click") << PickListKind::ContractBases << "12" << true
                                                      << S("как беше");
        QTest::newRow("termination basis, Enter") << PickListKind::TerminationBases << "064" << false
                                                  << S("как беше");
    }

    // The checks on choosing, over a fixture with the rows that fail them:
    // the message, the list kept open, and nothing written.
    void refusedChoicesKeepTheListOpen() {
        QFETCH(PickListKind, kind);
        QFETCH(QString, code);
        QFETCH(bool, doubleClick);
        QFETCH(QString, correction);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        GuiProgramFolder folder;
        BuildClassifierDb(folder.DataPath("NKPD2006.db"), RVM_FIXTURES "/picklists");
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Caller caller(kind);
        bool stayedOpen = false;
        caller.Open(code, [&] {
            if (doubleClick)
                DoubleClickCurrent(*caller.list);
            else
                Key(*caller.list, Qt::Key_Return);
            // Read before Esc, since Esc closes the list and Open returns only after that.
            stayedOpen = caller.list->isVisible();
            QTest::keyClick(caller.list->Grid, Qt::Key_Escape);
        }, Art62(correction.toLatin1().constData()));
        QVERIFY(stayedOpen);
        // Exactly one message: a refusal that also went on to write the choice, or asked twice,
        // would fail here or in the two box checks below.
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(prompter.Messages()[0].caption, caption);
        QCOMPARE(prompter.Messages()[0].text, message);
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Warning);
        QCOMPARE(caller.code->text(), code);
        QCOMPARE(caller.name->text(), S("как беше"));
    }
    // Message texts are compared exactly, trailing blanks included. For the seven-digit
    // occupation, Enter expects five blanks after "..." and a double click four, so the two paths
    // are checked separately.
    void refusedChoicesKeepTheListOpen_data() {
        QTest::addColumn<PickListKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        // Shared by both ways of choosing basis 07 under correction 0, the case the next slot
        // shows being accepted.
        const QString message61 =
            S("Не се допуска осн.на договор с код[07] при код корekция[0] и тип док.[0,1,2] ...");
        QTest::newRow("seven-character occupation, Enter")
            << PickListKind::Occupations << "2411600" << false << "0" << S(" Грешка")
            << S("изберете 8 цифров код НКПД ...     ");
        QTest::newRow("seven-character occupation, double click")
            << PickListKind::Occupations << "2411600" << true << "0" << S(" Грешка")
            << S("изберете 8 цифров код НКПД ...    ");
        QTest::newRow("activity code with a letter") << PickListKind::Activities << "62A1" << false << "0"
                                                     << S("Код на икономическа дейност")
                                                     << S("Изберете цифров код !     ");
        QTest::newRow("settlement code with a letter") << PickListKind::Settlements << "5681X" << true << "0"
                                                       << S("Код ЕКАТТЕ на нас.място")
                                                       << S("Изберете цифров код !     ");
        QTest::newRow("07 with correction 0, Enter") << PickListKind::ContractBases << "07" << false << "0"
                                                     << S("Предупреждение") << message61;
        QTest::newRow("07 with correction 0, double click")
            << PickListKind::ContractBases << "07" << true << "0" << S("Предупреждение") << message61;
        // Rows without a name are refused with an empty caption and the text "изберете".
        QTest::newRow("basis without a name") << PickListKind::ContractBases << "08" << false << "1" << ""
                                              << S("изберете");
        QTest::newRow("termination without a name") << PickListKind::TerminationBases << "003" << false
                                                    << "0" << "" << S("изберете");
    }

    // Basis 07, refused above under correction 0, goes through under correction 1 and again with
    // an empty context. With no queued answers, prompter.shown must stay empty, meaning neither
    // pick raised any message.
    void basis07IsWrittenInACorrectionAndFromArt123() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(PickListKind::ContractBases);
        caller.Open(QStringLiteral("07"), [&] { Key(*caller.list, Qt::Key_Return); }, Art62("1"));
        QCOMPARE(caller.code->text(), QStringLiteral("07"));
        // Cleared so that the second pick's "07" can only come from the list.
        caller.code->clear();
        // From the Art. 123 window the caller's correction code plays no part.
        caller.Open(QString(), [&] { DoubleClickCurrent(*caller.list); }, PickContext{});
        QCOMPARE(caller.code->text(), QStringLiteral("07"));
        QVERIFY(prompter.shown.empty());
    }

    // The settlements filter by code or name as the user types, and the
    // search bar finds a row without filtering; an empty caller's code
    // keeps the row the list was left on.
    void filteringAndSearchingTheSettlements() {
        // Runs on the shipped data: 5257 settlements, five filter boxes, with index 0 filtering
        // the code and index 2 the name.
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(PickListKind::Settlements);
        LookupForm& list = *caller.list;
        QCOMPARE(list.FilterEdits.size(), std::size_t(5));
        caller.Open(QString(), [&] {
            Type(list.FilterEdits[2], S("пловд"));
            // The lowercase "пловд" matches names that start with "Пловд", so the name filter
            // ignores case and matches from the start of the name.
            QVERIFY(list.ShownCount() >= 1 && list.ShownCount() < 10);
            for (int r = 0; r < list.ShownCount(); ++r)
                QVERIFY2(list.ShownValue(r, 2).startsWith(S("Пловд")), qPrintable(list.ShownValue(r, 2)));
            // While a filter is active the count shows both numbers, for example "Записи: 3 от
            // 5257" for three matches. Unfiltered it shows only the total.
            QCOMPARE(list.CountLabel->text(), S("Записи: %1 от 5257").arg(list.ShownCount()));
            list.FilterEdits[2]->clear();
            Type(list.FilterEdits[2], QStringLiteral("x"));  // changes the filter
            QCOMPARE(list.ShownCount(), 0);
            // Select-all and Backspace empties the box through typing, which restores all 5257
            // rows.
            QTest::keySequence(list.FilterEdits[2], QKeySequence::SelectAll);
            QTest::keyClick(list.FilterEdits[2], Qt::Key_Backspace);
            QCOMPARE(list.ShownCount(), 5257);
            Type(list.FilterEdits[0], QStringLiteral("5678"));
            // With the code filter on "5678", the current row is 56784.
            QCOMPARE(list.CurrentCode(), QStringLiteral("56784"));
            // Down moves in the grid from the filter box; Enter chooses.
            QTest::keyClick(list.FilterEdits[0], Qt::Key_Down);
            // Down then Up returns to the same row, so the Enter that follows chooses 56784 from
            // the filter box.
            QTest::keyClick(list.FilterEdits[0], Qt::Key_Up);
            QTest::keyClick(list.FilterEdits[0], Qt::Key_Return);
        });
        QCOMPARE(caller.code->text(), QStringLiteral("56784"));

        // Opening on an empty code keeps both the filter text and the current row from the
        // previous pick.
        caller.Open(QString(), [&] {
            // The filter stays from the last use.
            QCOMPARE(list.FilterEdits[0]->text(), QStringLiteral("5678"));
            QCOMPARE(list.CurrentCode(), QStringLiteral("56784"));
            QTest::keySequence(list.FilterEdits[0], QKeySequence::SelectAll);
            QTest::keyClick(list.FilterEdits[0], Qt::Key_Backspace);
            Type(list.SearchEdit, S("варна"));
            // The search moves the current row without hiding any: the count stays at the full
            // 5257.
            QCOMPARE(list.ShownCount(), 5257);
            // The search looks in every column: a village of the Varna
            // province is found as well as the town.
            const int at = list.Grid->currentIndex().row();
            // Column 2 holds the place name and column 4 the province, so a match in either column
            // passes.
            QVERIFY(list.ShownValue(at, 2) == S("Варна") || list.ShownValue(at, 4) == S("Варна"));
            const QString first = list.CurrentCode();
            QTest::keyClick(list.SearchEdit, Qt::Key_Return);  // the next one
            QVERIFY(list.CurrentCode() != first);
            // Esc in the search bar closes the list without a choice, so the code box stays empty
            // as Open set it.
            QTest::keyClick(list.SearchEdit, Qt::Key_Escape);
        });
        QCOMPARE(caller.code->text(), QString());

        // A code hidden by a kept filter clears the filter.
        caller.Open(QString(), [&] {
            // Leaves the code filter on "1" when the list closes.
            Type(list.FilterEdits[0], QStringLiteral("1"));
            Key(list, Qt::Key_Escape);
        });
        // 68134 does not start with 1, so the kept filter would hide it. The list clears the
        // filter, which brings back all 5257 rows and makes the code current.
        caller.Open(QStringLiteral("68134"), [&] {
            QCOMPARE(list.CurrentCode(), QStringLiteral("68134"));
            QCOMPARE(list.ShownCount(), 5257);
            Key(list, Qt::Key_Escape);
        });
    }

    // Types the same text into the name filter, where the matching row count is checked, and then
    // into the search bar. The list is then left with Esc.
    void quotesPercentAndUnderscoreAreLiteral() {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        GuiProgramFolder folder;
        BuildClassifierDb(folder.DataPath("NKPD2006.db"), RVM_FIXTURES "/picklists");
        ScriptedPrompter prompter;
        Caller caller(PickListKind::Settlements);
        caller.Open(QString(), [&] {
            Type(caller.list->FilterEdits[2], typed);
            QCOMPARE(caller.list->ShownCount(), rows);
            caller.list->FilterEdits[2]->clear();
            Type(caller.list->SearchEdit, typed);
            Key(*caller.list, Qt::Key_Escape);
        });
    }
    // The fixture holds one settlement named "Село \"Ъгъл\" 50%_", which only the full text and
    // the bare quote prefix find. "Село %" finds nothing even though that name contains a percent
    // sign, so the percent sign is not a wildcard.
    void quotesPercentAndUnderscoreAreLiteral_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("a quote") << S("Село \"") << 1;
        QTest::newRow("an apostrophe") << S("Село '") << 0;
        QTest::newRow("a percent sign") << S("Село %") << 0;
        QTest::newRow("an underscore") << S("Село _0") << 0;
        QTest::newRow("all of them as written") << S("Село \"Ъгъл\" 50%_") << 1;
    }

    // The point is 5 px into the code title, at half the header's height. The first click puts
    // "001" at the top and the second reverses the order, putting "064" first.
    void terminationBasesSortByTheClickedTitle() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(PickListKind::TerminationBases);
        LookupForm& list = *caller.list;
        caller.Open(QString(), [&] {
            QHeaderView* titles = list.Grid->horizontalHeader();
            const QPoint codeTitle(titles->sectionViewportPosition(0) + 5, titles->height() / 2);
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, codeTitle);
            QCOMPARE(list.ShownValue(0, 0), QStringLiteral("001"));
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, codeTitle);
            QCOMPARE(list.ShownValue(0, 0), QStringLiteral("064"));
            Key(list, Qt::Key_Escape);
        });
        // The settlements do not sort.
        Caller settlements(PickListKind::Settlements);
        QVERIFY(!settlements.list->Grid->horizontalHeader()->sectionsClickable());
        QVERIFY(!settlements.list->Grid->horizontalHeader()->isSortIndicatorShown());
    }

    // Every title is whole and in sight when the list opens: the code column
    // of the termination bases is wide enough for "Код" beside its sort mark,
    // and the activities' very wide description column shows its title.
    void titlesAreWholeAndInSight() {
        // For each title, the section must hold the text width plus a margin on each side, and the
        // sort mark and one more margin when a sort indicator is shown. Columns that start past
        // the viewport's right edge are skipped. For the others, the text must end inside the
        // viewport.
        QFETCH(PickListKind, kind);
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(kind);
        LookupForm& list = *caller.list;
        caller.Open(QString(), [&] {
            QHeaderView* titles = list.Grid->horizontalHeader();
            const QFontMetrics metrics(titles->font());
            QStyle* style = titles->style();
            const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
            const int mark = titles->isSortIndicatorShown()
                                 ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, titles) + margin
                                 : 0;
            const int inSight = titles->viewport()->width();
            for (int i = 0; i < titles->count(); ++i) {
                const QString title = list.Grid->model()->headerData(i, Qt::Horizontal).toString();
                const int text = metrics.horizontalAdvance(title);
                QVERIFY2(titles->sectionSize(i) >= text + 2 * margin + mark, qPrintable(title));
                const int position = titles->sectionViewportPosition(i);
                if (position >= inSight) continue;  // a column further right, reached by scrolling
                // A left-aligned title starts one margin into its section, and a centred one
                // starts half the spare width in. For example, a section at 100 px, 300 wide, with
                // a 60 px title starts its text at 220 and ends at 280.
                const int start = (titles->defaultAlignment() & Qt::AlignLeft)
                                      ? position + margin
                                      : position + (titles->sectionSize(i) - text) / 2;
                QVERIFY2(start + text <= inSight, qPrintable(title));
            }
            Key(list, Qt::Key_Escape);
        });
    }
    void titlesAreWholeAndInSight_data() {
        QTest::addColumn<PickListKind>("kind");
        QTest::newRow("settlements") << PickListKind::Settlements;
        QTest::newRow("occupations") << PickListKind::Occupations;
        QTest::newRow("activities") << PickListKind::Activities;
        QTest::newRow("contract bases") << PickListKind::ContractBases;
        QTest::newRow("termination bases") << PickListKind::TerminationBases;
    }

    // Opens the contract bases on "02" and moves one column right. The current cell must then be
    // red, the other cell of the current row light green, and column 1 of the next row white.
    void rowColours() {
        GuiProgramFolder folder;
        folder.CopyShippedData();
        ScriptedPrompter prompter;
        Caller caller(PickListKind::ContractBases);
        LookupForm& list = *caller.list;
        caller.Open(QStringLiteral("02"), [&] {
            QTest::keyClick(list.Grid, Qt::Key_Right);
            const QImage image = list.Grid->viewport()->grab().toImage();
            auto colourAt = [&](int row, int column) {
                const QRect cell = list.Grid->visualRect(list.Grid->model()->index(row, column));
                // Each colour is sampled one pixel right and two pixels below the cell's top-left
                // corner in the grabbed viewport image.
                return QColor(image.pixel(cell.left() + 1, cell.top() + 2));
            };
            const int current = list.Grid->currentIndex().row();
            QCOMPARE(colourAt(current, 1), QColor(Qt::red));
            QCOMPARE(colourAt(current, 0), QColor(192, 220, 192));
            QCOMPARE(colourAt(current + 1, 1), QColor(Qt::white));
            Key(list, Qt::Key_Escape);
        });
    }

    void anUnreadableDatabaseIsReportedAndNothingChosen() {
        // An empty array writes no file, which gives the missing-database case. Otherwise the
        // bytes replace the database file.
        QFETCH(QByteArray, database);  // empty: no file
        QFETCH(QString, reason);
        GuiProgramFolder folder;
        if (!database.isEmpty()) {
            QFile file(folder.Data(QStringLiteral("NKPD2006.db")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(database);
        }
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Caller caller(PickListKind::Settlements);
        caller.code->setText(QStringLiteral("56784"));
        // Called directly, not through Open: the list must never show, so no hook is armed.
        caller.PickerClicked();
        QVERIFY(!caller.list->isVisible());
        QCOMPARE(caller.code->text(), QStringLiteral("56784"));
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Error);
        // The message joins the fixed lead-in, the full file path, the reason from the data row
        // and a closing full stop.
        QCOMPARE(prompter.Messages()[0].text, QStringLiteral("Базата данни с класификатори ") +
                                                  folder.Data(QStringLiteral("NKPD2006.db")) +
                                                  QStringLiteral(" не може да бъде прочетена: ") +
                                                  reason + QStringLiteral("."));

        // Once the database is sound the same list opens.
        QFile::remove(folder.Data(QStringLiteral("NKPD2006.db")));
        // The same Caller is reused, so the earlier failure must not stop the list from opening
        // once the file is sound.
        folder.CopyShippedData();
        caller.Open(QStringLiteral("56784"), [&] {
            QCOMPARE(caller.list->CurrentCode(), QStringLiteral("56784"));
            Key(*caller.list, Qt::Key_Escape);
        });
    }
    void anUnreadableDatabaseIsReportedAndNothingChosen_data() {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("файлът липсва");
        // 4096 bytes of 'x' give a file that exists but cannot be read as a database.
        QTest::newRow("damaged") << QByteArray(4096, 'x')
                                 << QStringLiteral(
                                        "файлът е повреден или не е база данни (file is not a "
                                        "database)");
    }
};

QTEST_MAIN(LookupFormTest)
#include "lookup_form_test.moc"
