// The parameters dialog and the employer selection, driven through the main
// window's "Параметри" on a temporary program folder.

#include <QtTest>

#include <climits>

#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QMimeData>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QToolButton>

#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_register.h"
#include "core/notifications/notification_tables.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"
#include "gui/common/application.h"
#include "gui/dataaware/db_grid.h"
#include "gui/employers/config_dlg2.h"
#include "gui/employers/lookup_form4.h"
#include "gui/shell/mainwindow.h"
#include "support/gui/host_tool.h"
#include "support/gui/modal.h"
#include "support/gui/program_folder.h"
#include "support/gui/scripted_prompter.h"
#include "support/gui/typing.h"
#include "support/peer.h"
#include "support/tables.h"

using namespace rvm::gui;
using namespace rvm::gui::test;

namespace {

// The start-up warning for a folder without complete parameters. Most tests expect it as the first
// and often only prompt, so later checks skip it with mid(1) or index past it.
const QString kIncomplete =
    QString::fromUtf8("Изберете бутон Параметри и попълнете задължителните полета !");
// Compared exactly, including the two blanks after the question mark, so the dialog's text must
// keep them.
const QString kExitQuestion = QString::fromUtf8("Сигурни ли сте, че искате да излезете ?  ");

// A registered employer as the user types it.
struct Employer {
    const char* name;
    const char* id;
    // Index reached in ComboBox1 through Pick; -1 leaves the list untouched, which is how a row
    // can leave the kind unselected.
    int kind;  // item of ComboBox1
};
// A's kind 1 shows as "БУЛСТАТ" in the selection grid and B's kind 0 as "ЕГН", as
// textsAreShownWhole checks.
const Employer kFirmA{"Фирма А ООД", "123456786", 1};
const Employer kFirmB{"Петър Иванов", "7501020018", 0};
// Only ever typed as a new employer and then abandoned by cancelling the choice; it is never
// saved.
const Employer kFirmD{"Димитър ЕООД", "831826256", 1};

// Short helper for the Cyrillic literals, which are UTF-8 in this source.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Types into a box as the user does: focus it, select what is there, type.
void Type(QLineEdit* edit, const QString& text) {
    // Focus first, so the key clicks reach the box as they would from the keyboard.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects the old text and Delete removes it, so the typed text replaces it rather than
    // being appended.
    if (!edit->text().isEmpty()) QTest::keyClick(edit, Qt::Key_Delete);
    // Typed key by key, so input filters such as the digits-only one on identifiers see every
    // character.
    TypeText(edit, text);
}

// Picks a list item with the keyboard; -1 leaves the list as it is.
void Pick(QComboBox* list, int item) {
    if (item < 0) return;
    // Going through keys rather than setCurrentIndex makes the list react as it does to a user.
    list->setFocus();
    // Home lands on item 0; each Down moves one item. For item 2 that is Home, Down, Down.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < item; ++i) QTest::keyClick(list, Qt::Key_Down);
}

// Fills every field Запис needs. The representative and both addresses are the same fixed texts
// for every employer, so later BOSSNAME checks expect "Иван Петров".
void TypeEmployer(TConfigDlg2* dlg, const Employer& e) {
    Type(dlg->Edit1, U(e.name));
    // For a stored or chosen employer the identifier and its kind are disabled, so only the other
    // fields are retyped.
    if (dlg->Edit13->isEnabled()) {
        Type(dlg->Edit13, U(e.id));
        Pick(dlg->ComboBox1, e.kind);
    }
    Type(dlg->Edit14, U("Иван Петров"));
    Type(dlg->Edit15, U("София, ул. Шипка 6"));
    Type(dlg->Edit16, U("София, ул. Шипка 6"));
}

// Moves the selection grid to `row` and presses Enter there.
void ChooseRow(TLookupForm4* lookup, int row) {
    // Keyboard navigation of the selection grid, the same path a user takes with Enter.
    DbGrid* grid = lookup->DBGrid1;
    grid->setFocus();
    // Ctrl+Home goes to the first row whatever row was current; each Down goes one row on, so row
    // 1 is Ctrl+Home, Down.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i) QTest::keyClick(grid, Qt::Key_Down);
    // Enter on the current row is what chooses it in the lookup form.
    QTest::keyClick(grid, Qt::Key_Return);
}

// Reads one column of a table in the folder's data directory, one string per row in file order.
std::vector<std::string> Column(const GuiProgramFolder& folder, const char* table,
                                const char* column) {
    return rvm::test::ColumnOf(folder.DataPath(table), column);
}

// A file that cannot be opened yields an empty array, so comparing snapshots also notices a file
// that went missing.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The room a box gives its text, against the width the text needs.
bool ShowsWhole(QLineEdit* edit, const QString& text) {
    // Builds the same style option the line edit paints with, so the content rectangle matches
    // what the user sees.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    // The style's content rectangle, before the edit's own text margins are taken off.
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    // Example: room 100 wide with margins 2 and 2 leaves 100 - 2 - 2 - 4 = 92 pixels, which must
    // be at least the text's advance.
    const QMargins margins = edit->textMargins();
    // The box keeps two pixels free on either side of its text.
    return room.width() - margins.left() - margins.right() - 4 >=
           edit->fontMetrics().horizontalAdvance(text);
}

// The same measure for a closed, non-editable, framed list: its edit field less the four pixels
// kept free must hold the item's text.
bool ShowsWhole(QComboBox* list, const QString& text) {
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    opt.rect = list->rect();
    opt.editable = false;
    opt.frame = true;
    // Asks the style for the field the current item is drawn into, not the whole control with its
    // arrow.
    const QRect room = list->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                     QStyle::SC_ComboBoxEditField, list);
    // Example: a field 80 wide takes a text of advance 76 or less.
    return room.width() - 4 >= list->fontMetrics().horizontalAdvance(text);
}

// The program started on the test's folder.
class Program {
public:
    // Constructing the window is where the start-up warning is prompted, so each test sets the
    // prompter's answers before creating a Program.
    Program() { window.show(); }
    // The dialog is owned by the window and reused for every opening, so state left from one
    // opening is what the next one starts from.
    TConfigDlg2* Dlg() { return window.ConfigDlg2; }

    // "Параметри" with `work` done in the open dialog; the dialog must be
    // closed by `work`. False when the dialog never opened.
    bool Parameters(const std::function<void(TConfigDlg2*)>& work) {
        // Stays false when the hook never ran, which is what Parameters reports to its callers.
        bool opened = false;
        // Armed before the click: by the time click() returns the dialog has already been shown
        // and closed, and the work has to run while it is open.
        OnceVisible(window.ConfigDlg2, [&] {
            opened = true;
            work(window.ConfigDlg2);
            // A test that left it open closes it, so that the test goes on.
            if (window.ConfigDlg2->isVisible()) window.ConfigDlg2->done(QDialog::Rejected);
        });
        // BitBtn7 is the main window's Параметри button; the click returns once the dialog has
        // closed.
        window.BitBtn7->click();
        return opened;
    }

    // A complete employer registered through "Нов" (or typed into the empty
    // dialog of a fresh folder) and saved.
    void Register(const Employer& e) {
        // QVERIFY in a void helper returns from the helper only; the calling test still fails.
        QVERIFY(Parameters([&](TConfigDlg2* dlg) {
            // On a fresh folder the dialog opens empty and BitBtn2 is hidden; otherwise BitBtn2
            // (Нов) clears it for a second employer.
            if (dlg->BitBtn2->isVisible()) dlg->BitBtn2->click();
            TypeEmployer(dlg, e);
            // Saves; when saving is refused the dialog stays open and the Parameters hook rejects
            // it.
            dlg->OKBtn->click();
        }));
    }

    // "Избор", row `row` chosen with Enter, then "Запис".
    void SwitchTo(int row) {
        // Two nested hooks: the inner one runs while the lookup form is open, inside the BitBtn1
        // click.
        QVERIFY(Parameters([&](TConfigDlg2* dlg) {
            // Armed before BitBtn1 is clicked, for the same reason as the dialog's hook in
            // Parameters.
            OnceVisible(window.LookupForm4, [&] { ChooseRow(window.LookupForm4, row); });
            dlg->BitBtn1->click();
            // The switch only happens on Запис; choosing a row only fills the dialog.
            dlg->OKBtn->click();
        }));
    }

    // Also owns LookupForm4, the selection form the dialog opens from BitBtn1.
    TForm1 window;
};

}  // namespace

// Each slot starts from its own GuiProgramFolder, prompter and Program, so no test sees another's
// files.
class ParametersTest : public QObject {
    Q_OBJECT
private slots:
    // Parented to qApp so the filter lives for the whole run; it is installed once, not per test.
    void initTestCase() { qApp->installEventFilter(new ApplicationKeys(qApp)); }

    // A fresh folder: the template is written and the user is sent to
    // "Параметри"; the first employer typed and saved enables "Въвеждане"
    // at once, without a restart.
    void firstEmployerEnablesEntryAtOnce() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        // One answer for the single prompt the start-up makes on this folder.
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        QCOMPARE(prompter.MessageTexts(), QStringList{kIncomplete});
        // The template settings file is checked by its count of CRLF line ends, so it is written
        // with Windows line ends.
        QCOMPARE(Bytes(folder.App("qm.ini")).count("\r\n"), 24);
        // BitBtn3 (Въвеждане) stays disabled while no employer is saved.
        QVERIFY(!program.window.BitBtn3->isEnabled());

        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            QCOMPARE(dlg->windowTitle(), U("version 1.02Параметри"));
            QCOMPARE(dlg->size(), QSize(455, 405));
            // Neither Нов nor Избор is offered while the register is empty.
            QVERIFY(!dlg->BitBtn2->isVisible());
            QVERIFY(!dlg->BitBtn1->isVisible());
            QVERIFY(!dlg->LabelFirmName->isVisible());
            QVERIFY(dlg->Edit13->isEnabled());
            QCOMPARE(dlg->focusWidget(), dlg->Edit1);
            // No kind is preselected, so the kind has to be chosen before saving is accepted.
            QCOMPARE(dlg->ComboBox1->currentIndex(), -1);
            QCOMPARE(dlg->ComboBox3->currentIndex(), 0);
            // Enter goes on as Tab does; the identifier takes digits only.
            TypeText(dlg->Edit1, U(kFirmA.name));
            QTest::keyClick(dlg->Edit1, Qt::Key_Return);
            // Return moved the focus to the identifier, as Tab would.
            QCOMPARE(dlg->focusWidget(), dlg->Edit13);
            // The filter drops "б" and "x" from "12345б678x6", leaving "123456786", which is
            // kFirmA.id.
            TypeText(dlg->Edit13, U("12345б678x6"));
            QCOMPARE(dlg->Edit13->text(), U(kFirmA.id));
            // Retypes name and identifier over what is there and picks the kind, then fills the
            // other required fields.
            TypeEmployer(dlg, kFirmA);
            dlg->OKBtn->click();
            QVERIFY(!dlg->isVisible());
        }));
        // Enabled by the save itself, with no restart of the window.
        QVERIFY(program.window.BitBtn3->isEnabled());
        // The main window shows the name with one blank on either side.
        QCOMPARE(program.window.LabelFirmName->text(), U(" Фирма А ООД "));
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string(kFirmA.id));
        QCOMPARE(Column(folder, "firms.dbf", "ONO"), std::vector<std::string>{kFirmA.id});
        // Saving the first employer also creates its active Art. 62 table.
        QVERIFY(QFile::exists(folder.Data("UTD62_2025.DBF")));
        // Nothing beyond the start-up warning was prompted.
        QCOMPARE(prompter.MessageTexts().size(), 1);

        // Opened again: the stored employer, its identifier fixed, "Нов"
        // offered for a second one.
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            QCOMPARE(dlg->Edit1->text(), U(kFirmA.name));
            QCOMPARE(dlg->ComboBox1->currentIndex(), 1);
            // Once stored, the identifier and its kind can no longer be edited in place.
            QVERIFY(!dlg->Edit13->isEnabled());
            QVERIFY(!dlg->ComboBox1->isEnabled());
            QVERIFY(dlg->BitBtn2->isVisible());
            QVERIFY(!dlg->BitBtn1->isVisible());
            QCOMPARE(dlg->LabelFirmName->text(), U(" Фирма А ООД "));
        }));
    }

    // What "Запис" refuses, with the message and the control that gets the
    // focus; nothing is written and the dialog stays open.
    void saveRefusesIncompleteParameters() {
        // Each row types one incomplete set of fields; the common employer data are always
        // complete.
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, name1);
        QFETCH(QString, name3);
        QFETCH(int, personKind);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        // Snapshot after the start-up wrote the template, so the comparison below proves a refused
        // save writes nothing.
        const QByteArray settings = Bytes(folder.App("qm.ini"));
        // One Ok for the refusal; the start-up answer has already been used.
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            // Kept in a local because the Employer below only points at its characters while
            // TypeEmployer runs.
            const std::string typedId = id.toStdString();
            TypeEmployer(dlg, {kFirmA.name, typedId.c_str(), kind});
            Type(dlg->Edit8, name1);
            Type(dlg->Edit10, name3);
            // personKind -1 leaves ComboBox3 at its initial item 0.
            Pick(dlg->ComboBox3, personKind);
            dlg->OKBtn->click();
            // A refused save leaves the dialog open.
            QVERIFY(dlg->isVisible());
            QCOMPARE(dlg->focusWidget()->objectName(), focus);
        }));
        // mid(1) drops the start-up warning, leaving exactly the refusal.
        QCOMPARE(prompter.MessageTexts().mid(1), QStringList{message});
        QCOMPARE(prompter.Messages().back().caption, caption);
        QCOMPARE(prompter.Messages().back().icon, MessageIcon::Warning);
        // Byte for byte, so even rewriting the same values would fail the test.
        QCOMPARE(Bytes(folder.App("qm.ini")), settings);
        // Entry stays disabled, because no employer has been saved.
        QVERIFY(!program.window.BitBtn3->isEnabled());
    }
    void saveRefusesIncompleteParameters_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name3");
        QTest::addColumn<int>("personKind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        // Every refusal in the table uses this caption.
        const QString warning = U("Предупреждение");
        // Ten digits with kind 1 are refused; the message quotes the number in brackets and ends
        // with five blanks.
        QTest::newRow("10-digit БУЛСТАТ")
            << "1234567890" << 1 << "" << "" << -1
            << U(" Невалиден БУЛСТАТ на работодател [1234567890]     ") << warning << "Edit13";
        // With kind -1 the list keeps the -1 the fresh dialog opens with, and the focus goes to
        // the list itself.
        QTest::newRow("no kind") << kFirmA.id << -1 << "" << "" << -1
                                 << U(" Изберете вид инд.ЕГН/БУЛСТАТ/ЛНЧ...     ") << warning
                                 << "ComboBox1";
        // The message lists each missing item of the authorised person on its own line, starting
        // with a newline; focus goes to Edit8, the box name1 was typed into.
        QTest::newRow("person: family name only, no kind")
            << kFirmA.id << 1 << "" << U("Колева") << -1
            << U("\nВъведете име на упълномощено лице\nВъведете ЕГН/ЛНЧ на упълномощено лице\n"
                 "Въведете Инд.ЕГН/ЛНЧ на упълномощено лице\n")
            << warning << "Edit8";
        // With a person kind picked, the line asking for it is gone and two lines remain.
        QTest::newRow("person: family name and kind")
            << kFirmA.id << 1 << "" << U("Колева") << 1
            << U("\nВъведете име на упълномощено лице\nВъведете ЕГН/ЛНЧ на упълномощено лице\n")
            << warning << "Edit8";
        // Here the family name box Edit10 is the empty one, and it gets the focus.
        QTest::newRow("person: first name only")
            << kFirmA.id << 1 << U("Мария") << "" << 2
            << U("\nВъведете фамилия на упълномощено лице\nВъведете ЕГН/ЛНЧ на упълномощено лице\n")
            << warning << "Edit10";
    }

    void newEmployerAlreadyRegisteredIsRefused() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        // Snapshots taken after A was saved, to show the refused duplicate changes neither file.
        const QByteArray firms = Bytes(folder.Data("firms.dbf"));
        const QByteArray settings = Bytes(folder.App("qm.ini"));
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            // Нов empties the dialog and re-enables the identifier for a new employer.
            dlg->BitBtn2->click();
            QVERIFY(dlg->Edit13->isEnabled());
            QCOMPARE(dlg->Edit1->text(), QString());
            // Only the name differs; the same identifier and kind as A are what is refused.
            TypeEmployer(dlg, {"Друго име", kFirmA.id, kFirmA.kind});
            dlg->OKBtn->click();
            QVERIFY(dlg->isVisible());
            // The focus returns to the identifier that clashes.
            QCOMPARE(dlg->focusWidget(), dlg->Edit13);
        }));
        // back() is the refusal; the start-up warning is first.
        const Prompted said = prompter.Messages().back();
        QCOMPARE(said.text, U("Има въведена фирма с тези Булстат/ЕГН/ЛНЧ и инд."));
        QCOMPARE(said.caption, U("Грешка"));
        QCOMPARE(said.icon, MessageIcon::Warning);
        QCOMPARE(Bytes(folder.Data("firms.dbf")), firms);
        QCOMPARE(Bytes(folder.App("qm.ini")), settings);
    }

    // Two employers, switched back and forth: each gets its own tables and
    // counter back, as our reader and python3-dbfread see the files.
    void switchingRestoresTablesAndCounters() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        // A row in A's active Art. 62 table, to be parked with A and brought back when switching.
        rvm::test::AddRow(folder.DataPath("UTD62_2025.DBF"),
                          {{"F5", "A62"}, {"IntID", "00004"}, {"Exported", "1"}});
        // A's counter, which must be stored with A and restored on switching back.
        rvm::SetFileCounter(folder.folders, 4);
        // Registering B parks A's tables and gives B new, empty ones with its own counter.
        program.Register(kFirmB);
        QVERIFY(program.window.BitBtn3->isEnabled());
        QCOMPARE(program.window.LabelFirmName->text(), U(" Петър Иванов "));
        QVERIFY(Column(folder, "UTD62_2025.DBF", "F5").empty());
        QCOMPARE(rvm::FileCounter(folder.folders), 0);

        // Row 0 is A: its row and counter come back, and B's table is parked under B's identifier
        // and kind.
        program.SwitchTo(0);  // A, the register's first row
        QCOMPARE(program.window.LabelFirmName->text(), U(" Фирма А ООД "));
        QCOMPARE(Column(folder, "UTD62_2025.DBF", "F5"), std::vector<std::string>{"A62"});
        QCOMPARE(rvm::FileCounter(folder.folders), 4);
        // The parked name joins identifier, kind and table, as in 7501020018_0_62_2025.dbf.
        QVERIFY(QFile::exists(folder.Data("7501020018_0_62_2025.dbf")));

        program.SwitchTo(1);  // B
        QVERIFY(Column(folder, "UTD62_2025.DBF", "F5").empty());
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string(kFirmB.id));
        // Switching twice prompted nothing beyond the start-up warning.
        QVERIFY(prompter.MessageTexts() == QStringList{kIncomplete});

        QByteArray out;
        // Skips the remaining checks when the host tools are absent; the checks above have already
        // run.
        SKIP_WITHOUT_HOST_TOOLS();
        // An outside reader: both firms.dbf rows, A's parked table, and the number of rows in the
        // active table.
        const int rc = RunHostPython(
            QStringLiteral("import sys\n"
                           "from dbfread import DBF\n"
                           "for r in DBF(sys.argv[1], encoding='cp1251'):\n"
                           "    print(r['ONO'], r['ONOFLAG'], r['INTCNT'], r['ONAME'])\n"
                           "for r in DBF(sys.argv[2], encoding='cp1251'):\n"
                           "    print(r['F5'], r['INTID'])\n"
                           "print(len(DBF(sys.argv[3])))\n"),
            {folder.Data(QStringLiteral("firms.dbf")),
             folder.Data(QStringLiteral("123456786_1_62_2025.dbf")),
             folder.Data(QStringLiteral("UTD62_2025.DBF"))},
            &out);
        // A non-zero exit means the script failed, for instance on a field it could not find.
        QCOMPARE(rc, 0);
        // Each employer's counter is kept in its own INTCNT field, A's parked table keeps its row
        // with IntID 00004, and the active table, B's, has 0 rows.
        QCOMPARE(QString::fromUtf8(out),
                 U("123456786 1 00004 Фирма А ООД\n7501020018 0 00000 Петър Иванов\nA62 00004\n0\n"));
    }

    // The chosen employer's parked Art. 123 table is gone: both messages,
    // its row deleted, the active employer and tables unchanged.
    void switchingToAnEmployerWithoutItsTable() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        program.Register(kFirmB);
        // Removes A's parked Art. 123 table, so a switch back to A finds one of its tables
        // missing.
        QVERIFY(QFile::remove(folder.Data("123456786_1_123_2025.dbf")));
        // Snapshots taken after both were registered, to show the failed switch leaves the active
        // state as it was.
        const QByteArray settings = Bytes(folder.App("qm.ini"));
        const QByteArray active62 = Bytes(folder.Data("UTD62_2025.DBF"));
        // One Ok for each of the two messages the failed switch prompts.
        prompter.answers = {Answer::Ok, Answer::Ok};
        program.SwitchTo(0);
        const auto said = prompter.Messages();
        // The start-up warning plus the two messages of the failed switch.
        QCOMPARE(said.size(), std::size_t(3));
        QCOMPARE(said[1].caption, U("Грешка при смяна на активната фирма"));
        QCOMPARE(said[1].text, U("Липсва файл с данни 123456786_1_123_2025.dbf\n"
                                 "за избраната фирма с Булстат/ЕГН/ЛНЧ 123456786"));
        QCOMPARE(said[2].caption, U("Параметри"));
        QCOMPARE(said[2].text, U("Въведете отново параметрите за Булстат/ЕГН/ЛНЧ 123456786"));
        // A's row was deleted from the register; only B, the active employer, remains.
        QCOMPARE(Column(folder, "firms.dbf", "ONO"), std::vector<std::string>{kFirmB.id});
        QCOMPARE(Bytes(folder.App("qm.ini")), settings);
        QCOMPARE(Bytes(folder.Data("UTD62_2025.DBF")), active62);
        QCOMPARE(program.window.LabelFirmName->text(), U(" Петър Иванов "));
        // B stays active, with entry still enabled.
        QVERIFY(program.window.BitBtn3->isEnabled());
    }

    // A double click, Enter and "Избор" each choose the row: the dialog is
    // filled from it, the identifier fixed and the name shown, and nothing
    // is switched before "Запис".
    void selectionFillsTheDialog() {
        // One run for each way of choosing a row in the selection grid.
        QFETCH(QString, how);
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        program.Register(kFirmB);
        // Snapshot taken before opening, to show that choosing alone writes nothing.
        const QByteArray settings = Bytes(folder.App("qm.ini"));
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            TLookupForm4* lookup = program.window.LookupForm4;
            OnceVisible(lookup, [&] {
                DbGrid* grid = lookup->DBGrid1;
                // Column 2 holds the name, per the header checked in
                // selectionRefusesTheActiveEmployerAndCancels.
                const QModelIndex first = grid->model()->index(0, 2);
                if (how == "double click") {
                    const QPoint at = grid->visualRect(first).center();
                    // The single click first makes row 0 current; the double click on the same
                    // spot then chooses it.
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                } else if (how == "Enter") {
                    ChooseRow(lookup, 0);
                } else {
                    // Button1 chooses the current row, which is row 0 when the grid opens here.
                    lookup->Button1->click();
                }
            });
            // Opens the lookup form; the hook above runs while it is open.
            dlg->BitBtn1->click();
            // A chosen row puts the dialog in Switch mode; nothing is switched until Запис.
            QCOMPARE(dlg->Mode(), rvm::ParameterMode::Switch);
            QCOMPARE(dlg->Edit1->text(), U(kFirmA.name));
            QCOMPARE(dlg->Edit13->text(), U(kFirmA.id));
            QCOMPARE(dlg->ComboBox1->currentIndex(), kFirmA.kind);
            QCOMPARE(dlg->Edit14->text(), U("Иван Петров"));
            QVERIFY(!dlg->Edit13->isEnabled());
            QVERIFY(!dlg->ComboBox1->isEnabled());
            // While a choice is pending the dialog's label shows the bare name, without the blanks
            // the saved state adds.
            QCOMPARE(dlg->LabelFirmName->text(), U(kFirmA.name));
        }));
        // The dialog was left open and rejected by Parameters, so the choice was never saved.
        QCOMPARE(Bytes(folder.App("qm.ini")), settings);
    }
    void selectionFillsTheDialog_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Избор") << "button";
    }

    // The active employer cannot be picked; cancelling the selection goes
    // back to editing the active employer, and "Запис" then changes only it.
    void selectionRefusesTheActiveEmployerAndCancels() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        program.Register(kFirmB);
        const QByteArray active62 = Bytes(folder.Data("UTD62_2025.DBF"));
        const QByteArray parked62 = Bytes(folder.Data("123456786_1_62_2025.dbf"));
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            TLookupForm4* lookup = program.window.LookupForm4;
            OnceVisible(lookup, [&] {
                QCOMPARE(lookup->windowTitle(), U("Избор на работодател"));
                QCOMPARE(lookup->size(), QSize(391, 245));
                // Both A and B are listed, the active employer included.
                QCOMPARE(lookup->DBGrid1->model()->rowCount(), 2);
                QCOMPARE(lookup->DBGrid1->model()->headerData(2, Qt::Horizontal).toString(),
                         U("Име на фирма/лицето"));
                QCOMPARE(lookup->DBGrid1->columnWidth(1), 70);
                QCOMPARE(lookup->DBGrid1->columnWidth(2), 175);
                // Row 1 is B, the active one; choosing it is refused and the form stays open.
                ChooseRow(lookup, 1);  // B, the active one
                QVERIFY(lookup->isVisible());
                // Esc cancels the selection and returns to the dialog.
                QTest::keyClick(lookup->DBGrid1, Qt::Key_Escape);
            });
            dlg->BitBtn1->click();
            // After the cancel the dialog edits the active employer.
            QCOMPARE(dlg->Mode(), rvm::ParameterMode::EditActive);
            QCOMPARE(dlg->Edit1->text(), U(kFirmB.name));
            // Only the representative of B is changed, to show that Запис writes B's row alone.
            Type(dlg->Edit14, U("Мария Колева"));
            dlg->OKBtn->click();
            QVERIFY(!dlg->isVisible());
        }));
        const Prompted refused = prompter.Messages().back();
        QCOMPARE(refused.text, U("Не може да избирате текущата фирма"));
        QCOMPARE(refused.caption, U("Грешка"));
        QCOMPARE(refused.icon, MessageIcon::Warning);
        // A's row keeps its representative; only B's, the second row, changed.
        QCOMPARE(Column(folder, "firms.dbf", "BOSSNAME"),
                 (std::vector<std::string>{"Иван Петров", "Мария Колева"}));
        // Neither table moved: B stays active and A's parked table is untouched.
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string(kFirmB.id));
        QCOMPARE(Bytes(folder.Data("UTD62_2025.DBF")), active62);
        QCOMPARE(Bytes(folder.Data("123456786_1_62_2025.dbf")), parked62);
    }

    // A choice cancelled after another employer was chosen, or after a new
    // one was typed, brings the active employer back into the dialog, to be
    // edited: "Запис" then saves the active employer's parameters over its
    // own tables, and no other employer becomes active without its tables.
    void cancelledChoiceKeepsTheActiveEmployer() {
        // before picks what comes ahead of the cancel; cancel picks how the second selection is
        // dismissed.
        QFETCH(QString, before);
        QFETCH(QString, cancel);
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        // A row and a counter for A, to check later that A's data survive the cancelled choice.
        rvm::test::AddRow(folder.DataPath("UTD62_2025.DBF"),
                          {{"F5", "A62"}, {"IntID", "00004"}, {"Exported", "1"}});
        rvm::SetFileCounter(folder.folders, 4);
        program.Register(kFirmB);  // A's tables parked, B's active
        // A row in B's active table, so that a wrong switch would show in the byte comparison.
        rvm::test::AddRow(folder.DataPath("UTD62_2025.DBF"), {{"F5", "B62"}});
        const QByteArray active62 = Bytes(folder.Data("UTD62_2025.DBF"));
        const QByteArray parked62 = Bytes(folder.Data("123456786_1_62_2025.dbf"));
        // Counters as stored in the register, A's first, compared after the cancel.
        const std::vector<std::string> counters = Column(folder, "firms.dbf", "INTCNT");
        QCOMPARE(counters.front(), std::string("00004"));

        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            TLookupForm4* lookup = program.window.LookupForm4;
            // In the "chosen" runs A is chosen first and the dialog filled with A's data.
            if (before == "chosen") {
                OnceVisible(lookup, [&] { ChooseRow(lookup, 0); });
                // A real mouse click, as a user presses Избор.
                QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
                QCOMPARE(dlg->Edit13->text(), U(kFirmA.id));
            } else {
                // In the "new typed" runs Нов is pressed and D typed but not saved.
                QTest::mouseClick(dlg->BitBtn2, Qt::LeftButton);
                TypeEmployer(dlg, kFirmD);
            }
            // Armed for the second opening of the lookup form, which is cancelled.
            OnceVisible(lookup, [&] {
                // Button2 is the form's Отказ button; both ways cancel the same way.
                if (cancel == "Esc")
                    QTest::keyClick(lookup->DBGrid1, Qt::Key_Escape);
                else
                    QTest::mouseClick(lookup->Button2, Qt::LeftButton);
            });
            // Opening the selection again and cancelling it discards the pending choice or the new
            // employer.
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
            // The form has already closed when the click returns.
            QVERIFY(!lookup->isVisible());
            // The dialog is back on the active employer B, whatever it held before.
            QCOMPARE(dlg->Mode(), rvm::ParameterMode::EditActive);
            QCOMPARE(dlg->Edit1->text(), U(kFirmB.name));
            QCOMPARE(dlg->Edit13->text(), U(kFirmB.id));
            QCOMPARE(dlg->ComboBox1->currentIndex(), kFirmB.kind);
            QVERIFY(!dlg->Edit13->isEnabled());
            QVERIFY(!dlg->ComboBox1->isEnabled());
            QCOMPARE(dlg->LabelFirmName->text(), U(" Петър Иванов "));
            // Saves B's parameters over B's own tables and register row.
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        }));
        QCOMPARE(prompter.MessageTexts(), QStringList{kIncomplete});
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string(kFirmB.id));
        // B's counter, not A's 4, is the current one.
        QCOMPARE(rvm::FileCounter(folder.folders), 0);
        QCOMPARE(program.window.LabelFirmName->text(), U(" Петър Иванов "));
        // D was never stored and A's row remains.
        QCOMPARE(Column(folder, "firms.dbf", "ONO"),
                 (std::vector<std::string>{kFirmA.id, kFirmB.id}));
        QCOMPARE(Column(folder, "firms.dbf", "INTCNT"), counters);
        QCOMPARE(Bytes(folder.Data("UTD62_2025.DBF")), active62);
        QCOMPARE(Bytes(folder.Data("123456786_1_62_2025.dbf")), parked62);
        // No parked copy of B's table exists, so no switch away from B happened.
        QVERIFY(!QFile::exists(folder.Data("7501020018_0_62_2025.dbf")));

        // A still comes back whole when it is chosen and saved.
        program.SwitchTo(0);
        // A becomes active again with its own row and counter.
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string(kFirmA.id));
        QCOMPARE(Column(folder, "UTD62_2025.DBF", "F5"), std::vector<std::string>{"A62"});
        QCOMPARE(rvm::FileCounter(folder.folders), 4);
        // Still only the start-up warning.
        QCOMPARE(prompter.MessageTexts(), QStringList{kIncomplete});
    }
    void cancelledChoiceKeepsTheActiveEmployer_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("cancel");
        // Four runs, named such as "chosen, Esc".
        for (const char* before : {"chosen", "new typed"})
            for (const char* cancel : {"Esc", "Отказ"})
                QTest::addRow("%s, %s", before, cancel) << before << U(cancel);
    }

    // Pasting and dropping bypass the digit filter of the identifier boxes:
    // text with anything but digits is refused with a message and the box
    // keeps what it had; digits go in.
    void identifierBoxesTakeDigitsOnly() {
        QFETCH(QString, box);
        QFETCH(QString, how);
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        // One Ok for the refusal of the non-digit text.
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            // Looked up by object name, so both identifier boxes share this body.
            QLineEdit* edit = dlg->findChild<QLineEdit*>(box);
            QVERIFY(edit && edit->isEnabled());
            edit->setFocus();
            // Typed digits pass the filter and leave "12" as the box's starting text.
            TypeText(edit, U("12"));
            auto put = [&](const QString& text) {
                if (how == "drop") {
                    // The mime data lives on the stack; both events are sent synchronously, so it
                    // outlives their handling.
                    QMimeData data;
                    data.setText(text);
                    const QPoint at = edit->rect().center();
                    // A drop is accepted only after the drag enter that comes before it.
                    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                    QApplication::sendEvent(edit, &enter);
                    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
                    QApplication::sendEvent(edit, &drop);
                    return;
                }
                // The paste ways all read the system clipboard, so the text is put there first.
                QGuiApplication::clipboard()->setText(text);
                // Cursor to the end, nothing selected, so a paste appends: "12" then "34" gives
                // "1234".
                edit->end(false);
                if (how == "Ctrl+V") {
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                } else if (how == "Shift+Ins") {
                    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
                } else {
                    // Owned here and freed at the end of the branch.
                    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
                    // The menu's "Paste" is the item that names the paste key.
                    const QString key = QKeySequence(QKeySequence::Paste).toString(
                        QKeySequence::NativeText);
                    QAction* paste = nullptr;
                    for (QAction* item : menu->actions())
                        if (item->text().endsWith(QLatin1Char('\t') + key)) paste = item;
                    // Paste is enabled only while the clipboard holds text, so this also checks
                    // the clipboard was set.
                    QVERIFY(paste && paste->isEnabled());
                    paste->trigger();
                }
            };
            // Text with characters other than digits.
            put(U("../../evil"));
            // Waited for, since the refusal may be prompted after the paste returns; two means the
            // start-up warning and the refusal.
            QTRY_COMPARE(prompter.Messages().size(), std::size_t(2));
            QCOMPARE(edit->text(), U("12"));
            put(U("34"));
            // Digits are appended at the cursor.
            QCOMPARE(edit->text(), U("1234"));
        }));
        const Prompted said = prompter.Messages().back();
        QCOMPARE(said.text, U("В това поле се въвеждат само цифри. Текстът не е променен."));
        QCOMPARE(said.caption, U("Грешка"));
        QCOMPARE(said.icon, MessageIcon::Warning);
        // The dialog was rejected, so the register has no rows.
        QCOMPARE(Column(folder, "firms.dbf", "ONO"), std::vector<std::string>{});
    }
    void identifierBoxesTakeDigitsOnly_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        // Two boxes times four ways, eight runs.
        for (const char* box : {"Edit13", "Edit11"})
            for (const char* how : {"Ctrl+V", "Shift+Ins", "context menu", "drop"})
                QTest::addRow("%s, %s", box, how) << box << how;
    }

    // The kind list shows "БУЛСТАТ", the identifier box a branch's 13 digits
    // and the personal number box 10 digits, whole; the selection names the
    // kinds instead of showing their numbers, in a column wide enough.
    void textsAreShownWhole() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        program.Register(kFirmB);
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            // Every item of both lists must fit in the list's field when it is selected.
            for (QComboBox* list : {dlg->ComboBox1, dlg->ComboBox3})
                for (int i = 0; i < list->count(); ++i)
                    QVERIFY2(ShowsWhole(list, list->itemText(i)), qPrintable(list->itemText(i)));
            // Thirteen digits in the identifier box, fourteen in the personal number box's test
            // below being ten.
            QVERIFY(ShowsWhole(dlg->Edit13, U("1234567860005")));
            QVERIFY(ShowsWhole(dlg->Edit11, U("7501020018")));
            // Direct children only, so nested widgets are judged by their own parents.
            for (QWidget* w : dlg->findChildren<QWidget*>())
                if (w->isVisible() && w->parentWidget() == dlg)
                    QVERIFY2(dlg->rect().contains(w->geometry()), qPrintable(w->objectName()));

            TLookupForm4* lookup = program.window.LookupForm4;
            QStringList kinds;
            QImage shown, asName, asNumber;
            int room0 = 0, room1 = 0;
            // Measured inside the lookup form, since its grid exists on screen only while the form
            // is open.
            OnceVisible(lookup, [&] {
                DbGrid* grid = lookup->DBGrid1;
                for (int row = 0; row < grid->model()->rowCount(); ++row) {
                    // Column 1 holds the kind; its delegate's displayText is what each cell shows.
                    const QModelIndex cell = grid->model()->index(row, 1);
                    auto* delegate =
                        qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(cell));
                    // A cell drawn without a styled delegate adds nothing, and the list comparison
                    // below then fails.
                    if (delegate) kinds << delegate->displayText(cell.data(), QLocale());
                }
                // What the cell of B's row (not the current one) shows, and
                // its kind's name drawn black on white as the grid draws.
                const QRect cell =
                    grid->visualRect(grid->model()->index(1, 1)).adjusted(0, 0, -1, -1);
                // RGB32, so pixel values compare directly against the drawings below.
                shown = grid->viewport()->grab(cell).toImage().convertToFormat(
                    QImage::Format_RGB32);
                // Draws a text black on white in the grid's font, inset 3 pixels on each side,
                // left aligned and vertically centred, the same size as the grabbed cell.
                auto drawn = [&](const QString& text) {
                    QImage image(cell.size(), QImage::Format_RGB32);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    painter.setPen(Qt::black);
                    painter.setFont(grid->font());
                    painter.drawText(QRect(QPoint(), cell.size()).adjusted(3, 0, -3, 0),
                                     Qt::AlignVCenter | Qt::AlignLeft, text);
                    return image;
                };
                // B's kind drawn as its name and as its stored number, the two the cell could
                // show.
                asName = drawn(U("ЕГН"));
                asNumber = drawn(U("0"));
                // Two times the focus frame margin plus one, for the left and right sides: a
                // margin of 2 gives 6 pixels.
                const int padding =
                    2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
                // Column 0 must take a 13-digit identifier and column 1 the word БУЛСТАТ; a
                // negative room means the text is cut.
                room0 = grid->columnWidth(0) - padding -
                        grid->fontMetrics().horizontalAdvance(U("1234567860005"));
                room1 = grid->columnWidth(1) - padding -
                        grid->fontMetrics().horizontalAdvance(U("БУЛСТАТ"));
                // Esc closes the lookup form so the click below returns.
                QTest::keyClick(grid, Qt::Key_Escape);
            });
            // Opens the lookup form; the hook runs while it is open and the checks follow its
            // closing.
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
            QCOMPARE(kinds, (QStringList{U("БУЛСТАТ"), U("ЕГН")}));
            // The cell's text may sit a pixel or two off the drawing and be
            // smoothed a shade apart; it is still far nearer the name than the
            // number.
            auto differing = [&](const QImage& other) {
                int best = INT_MAX;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        int n = 0;
                        // A two-pixel border is left out, so every shifted read stays inside the
                        // image.
                        for (int y = 2; y < shown.height() - 2; ++y)
                            for (int x = 2; x < shown.width() - 2; ++x)
                                n += qAbs(qGray(shown.pixel(x, y)) -
                                          qGray(other.pixel(x + dx, y + dy))) > 64;
                        best = qMin(best, n);
                    }
                return best;
            };
            // Example: 30 differing pixels against the name and 200 against the number pass, since
            // 120 < 200; 60 against 200 would fail, since 240 is not below 200.
            QVERIFY2(differing(asName) * 4 < differing(asNumber),
                     qPrintable(QString::number(differing(asName)) + QLatin1String(" / ") +
                                QString::number(differing(asNumber))));
            // Measured inside the hook and checked here, after the lookup form has closed.
            QVERIFY(room0 >= 0);
            QVERIFY(room1 >= 0);
        }));
    }

    // A character the files cannot hold is refused where it is typed, so the
    // name saved is the one the user sees, not one with a question mark.
    void dialogRefusesTextOutsideTheCodePage() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        // One Ok for the refusal of the character.
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            TypeEmployer(dlg, kFirmA);
            dlg->Edit1->setFocus();
            // Cursor to the end of the full name, so the character would be appended.
            dlg->Edit1->end(false);
            TypeText(dlg->Edit1, U("😀"));
            // Waited for like the paste refusal: the start-up warning and the refusal.
            QTRY_COMPARE(prompter.Messages().size(), std::size_t(2));
            // The refused character is not added; the name is as typed before.
            QCOMPARE(dlg->Edit1->text(), U(kFirmA.name));
            // Saves the name as the user sees it.
            dlg->OKBtn->click();
        }));
        // The message names the refused characters themselves.
        QVERIFY(prompter.MessageTexts().at(1).startsWith(U("Знаците 😀 не могат да бъдат записани")));
        // Stored as typed, without any replacement character.
        QCOMPARE(Column(folder, "firms.dbf", "ONAME"), std::vector<std::string>{kFirmA.name});
    }

    // Another copy of the program holds the register: the user is told what
    // the store says, the dialog stays open with what was typed, and saving
    // again once the other copy has let go stores it.
    void registerHeldByAnotherCopy() {
        // peer holds the mode of the other copy and the argument it takes.
        QFETCH(QStringList, peer);
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        prompter.answers = {Answer::Ok};
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            // The other process gets the register's path and holds it in the given mode.
            std::vector<std::string> argv{RVM_PEER, peer[0].toStdString(),
                                          folder.DataPath("firms.dbf"), peer[1].toStdString()};
            auto other = std::make_unique<rvm::test::Peer>(argv);
            // Waits for "ready" so that the register is held before Запис is pressed.
            QCOMPARE(other->ReadLine(), std::string("ready"));
            Type(dlg->Edit14, U("Мария Колева"));
            // This save meets the held register and fails; the dialog stays open with the typed
            // text.
            dlg->OKBtn->click();
            QVERIFY(dlg->isVisible());
            QCOMPARE(dlg->Edit14->text(), U("Мария Колева"));
            // The other copy finishes and exits with 0 before the second save.
            QCOMPARE(other->Finish(), 0);
            // Saving again with the register released stores the change.
            dlg->OKBtn->click();
            QVERIFY(!dlg->isVisible());
        }));
        const auto said = prompter.Messages();
        // The start-up warning and one error for the failed save.
        QCOMPARE(said.size(), std::size_t(2));
        QCOMPARE(said[1].icon, MessageIcon::Error);
        // The store's own text varies, so only that there is one is checked.
        QVERIFY(!said[1].text.isEmpty());
        QCOMPARE(Column(folder, "firms.dbf", "BOSSNAME"), std::vector<std::string>{"Мария Колева"});
        QCOMPARE(Column(folder, "firms.dbf", "ONO"), std::vector<std::string>{kFirmA.id});
        // The representative kept by the program is in code page 1251, hence the conversion before
        // comparing.
        QCOMPARE(rvm::Representative(folder.folders), rvm::Utf8ToCp1251("Мария Колева"));
        QVERIFY(program.window.BitBtn3->isEnabled());
    }
    void registerHeldByAnotherCopy_data() {
        QTest::addColumn<QStringList>("peer");
        // One run holds record 1, the other opens the whole file exclusively.
        QTest::newRow("its row locked") << QStringList{"lock-record", "1"};
        QTest::newRow("opened alone") << QStringList{"open", "exclusive"};
    }

    // A register another dBase program wrote (python3-dbf: its own header
    // date, values padded with blanks) is shown, edited and switched in
    // without a row doubled or lost, and that program still reads it.
    void registerWrittenByAnotherProgram() {
        GuiProgramFolder folder;
        // The settings alone give an active employer, so no start-up warning is prompted.
        folder.WriteCompleteSettings();  // Тест ООД, 1234567890, kind 2
        std::string fields;
        // Each spec is split on ';' into name, a second part and a length; a spec "F;C;5" becomes
        // "F C(5)".
        for (const std::string& spec : rvm::EmployerFieldSpecs()) {
            const QStringList part = QString::fromStdString(spec).split(QLatin1Char(';'));
            // Fields joined with "; ", the field list the dbf library's Table takes.
            fields += (fields.empty() ? "" : "; ") + part[0].toStdString() + " C(" +
                      part[2].toStdString() + ")";
        }
        const QString firms = folder.Data(QStringLiteral("firms.dbf"));
        QByteArray out;
        // Skips the whole test when the host tools are absent, since the register below is written
        // by them.
        SKIP_WITHOUT_HOST_TOOLS();
        // Writes the register with the dbf library: first the employer of the settings, then A.
        QCOMPARE(RunHostPython(
                     QString::fromStdString(
                     "import sys\n"
                     "import dbf\n"
                     "t = dbf.Table(sys.argv[1], '" + fields + "', codepage='cp1251')\n"
                     "t.open(dbf.READ_WRITE)\n"
                     "t.append(dict(intcnt='00000', oname='Тест ООД', ono='1234567890',"
                     " onoflag='2', bossname='Иван Петров', addressk='София, ул. Първа 1',"
                     " address8='София, ул. Първа 1', flagegn='0', td='-1'))\n"
                     "t.append(dict(intcnt='00000', oname='Фирма А ООД', ono='123456786',"
                     " onoflag='1', bossname='Мария Колева', addressk='Варна',"
                     " address8='Варна', flagegn='0'))\n"
                     "t.close()\n"),
                     {firms}, &out),
                 0);
        // A's parked tables must exist, or switching to A would fail as in
        // switchingToAnEmployerWithoutItsTable.
        rvm::CreateArt62Table(folder.folders, rvm::ParkedArt62TableName("123456786", "1"));
        rvm::CreateArt123Table(folder.folders, rvm::ParkedArt123TableName("123456786", "1"));
        // No answers: this test expects no prompts at all.
        ScriptedPrompter prompter;
        Program program;
        // The register and settings are enough to enable entry at start-up.
        QVERIFY(program.window.BitBtn3->isEnabled());

        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            QCOMPARE(dlg->Edit14->text(), U("Иван Петров"));
            QVERIFY(dlg->BitBtn1->isVisible());
            // An active employer: the main window fixed its identifier.
            QVERIFY(!dlg->Edit13->isEnabled());
            QVERIFY(!dlg->ComboBox1->isEnabled());
            // Only the registered address of the first employer is changed.
            Type(dlg->Edit15, U("Пловдив, ул. Втора 2"));
            dlg->OKBtn->click();
            QVERIFY(!dlg->isVisible());
        }));
        // Row 1 is A, the second row the other program wrote.
        program.SwitchTo(1);
        QCOMPARE(rvm::ActiveEmployerId(folder.folders), std::string("123456786"));
        QCOMPARE(program.window.LabelFirmName->text(), U(" Фирма А ООД "));
        // Neither the start-up nor the switch prompted anything.
        QVERIFY(prompter.Messages().empty());

        SKIP_WITHOUT_HOST_TOOLS();
        // Reads the register back with the dbf library, trimming the blank padding of each value.
        QCOMPARE(RunHostPython(QStringLiteral("import sys\n"
                                              "import dbf\n"
                                              "t = dbf.Table(sys.argv[1])\n"
                                              "t.open()\n"
                                              "for r in t:\n"
                                              "    print(r.ono.strip(), r.addressk.strip(), "
                                              "r.bossname.strip())\n"),
                               {firms}, &out),
                 0);
        // Both rows once each, in the order written, the first with its new address.
        QCOMPARE(QString::fromUtf8(out),
                 U("1234567890 Пловдив, ул. Втора 2 Иван Петров\n123456786 Варна Мария Колева\n"));
    }

    // Esc asks first; No stays, Yes leaves without saving.
    void escAsksBeforeLeaving() {
        GuiProgramFolder folder;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};  // the start-up's warning
        Program program;
        program.Register(kFirmA);
        const QByteArray settings = Bytes(folder.App("qm.ini"));
        // No to the first question, Yes to the second.
        prompter.answers = {Answer::No, Answer::Yes};
        // The pointer is over the question's buttons when it is asked.
        QList<QPoint> pointer;
        // Records the pointer at each prompt, to compare with where the question's buttons are
        // expected.
        prompter.onPrompt = [&](const Prompted&) { pointer << QCursor::pos(); };
        QVERIFY(program.Parameters([&](TConfigDlg2* dlg) {
            Type(dlg->Edit1, U("Ново име"));
            // Esc in the name box asks the exit question; No keeps the dialog open.
            QTest::keyClick(dlg->Edit1, Qt::Key_Escape);
            QVERIFY(dlg->isVisible());
            // Отказ asks the same question; Yes closes the dialog without saving.
            dlg->CancelBtn->click();
            QVERIFY(!dlg->isVisible());
        }));
        const auto said = prompter.Messages();
        QCOMPARE(said.size(), std::size_t(3));
        // Both prompts are the same question with Yes and No buttons.
        for (std::size_t i : {1u, 2u}) {
            QCOMPARE(said[i].text, kExitQuestion);
            QCOMPARE(said[i].caption, U("Параметри"));
            QCOMPARE(said[i].icon, MessageIcon::Question);
            QCOMPARE(said[i].buttons, MessageButtons::YesNo);
        }
        // The new name typed was not saved.
        QCOMPARE(Bytes(folder.App("qm.ini")), settings);
        TConfigDlg2* dlg = program.Dlg();
        // The expected point: 200 pixels right of Edit8's left edge and 10 below Edit10's top,
        // mapped to the screen through the main window.
        const QPoint expected = program.window.mapToGlobal(
            QPoint(dlg->Edit8->x() + 200, dlg->Edit10->y() + 10));
        QCOMPARE(pointer, (QList<QPoint>{expected, expected}));
    }
};

// Creates the application and runs every private slot in order, with the data rows of each _data
// slot.
QTEST_MAIN(ParametersTest)
#include "parameters_dlg_test.moc"
