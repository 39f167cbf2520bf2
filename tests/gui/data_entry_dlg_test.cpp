// The Art. 62 entry window, driven with key presses and clicks over a
// temporary program folder with the shipped classifier database.

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/notifications/notification_tables.h"
#include "core/validation/error_catalogue.h"
#include "gui/art62/data_entry_dlg.h"
#include "gui/common/application.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/lookup_form.h"
#include "support/gui/host_tool.h"
#include "support/gui/modal.h"
#include "support/gui/program_folder.h"
#include "support/gui/progress_watch.h"
#include "support/gui/scripted_prompter.h"
#include "support/gui/typing.h"
#include "support/peer.h"
#include "support/tables.h"

using namespace rvm::gui;
using namespace rvm::gui::test;
using rvm::dbf::DataSetState;
using rvm::test::Row;

// Qt Test cases for the Art. 62 entry window, each built over its own program folder whose Art. 62
// table is seeded with rows and then driven the way a user would: keys go to whatever has the
// focus, boxes are emptied with Backspace and left with Tab, and lists are chosen with Home and
// Down. Folder prepares the folder and the table, and Entry builds the window with its own
// calendar and pick-list dialogs and reaches every control by object name. ScriptedPrompter hands
// out the queued answers and records each message, so a case can check texts, captions, icons and
// buttons in order. What reached the disk is read back with Column, or compared whole with Bytes,
// apart from the window's record buffer. MessageIcon is declared a metatype so deletionRules can
// carry it as a data column.
Q_DECLARE_METATYPE(rvm::gui::MessageIcon)

namespace {

// Every Cyrillic literal in the file passes through this, so expected texts are built from UTF-8
// and compared as QString with what the window and the prompter report.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The Art. 62 table inside the data folder: every Folder creates it under this name, and Column,
// MarkExported and the byte comparisons all read it back by this name.
const char* const kTable = "UTD62_2025.DBF";

// What the window says, as the user reads it.
const QString kLeaveQuestion = U("Изход от въвеждане, сигурни ли сте ?");
// The caption and the question are compared whole, so any change of spacing or punctuation in the
// window's texts fails the cases that leave the window.
const QString kLeaveCaption = U("РВМ за сключване, изменение и прекратяване на ТД");
// Esc on a new record asks kDeleteOnLeaving and the navigator's Cancel asks kDeleteOnCancel; they
// differ only in their last word, and the trailing blanks belong to the compared text.
const QString kDeleteOnLeaving = U("Празен РВМ или некоректни данни, да изтрия ли записа ?    ");
const QString kDeleteOnCancel = U("Празен РВМ или некоректни данни, да изтрия ли РВМ ?    ");
// Shown after the user agrees to the delete offer on Cancel, so a Yes to kDeleteOnCancel needs a
// second answer, Ok, queued for this notice.
const QString kDeletedOnCancel = U("РВМ с некоректни данни беше изтрито ...    ");
// Shown alone, with its own caption, when the contract year fails the year check;
// yearCheckBoundary compares it exactly, trailing blanks included.
const QString kBadYear = U("Невалидна година  ... ");
// The lock warning, given once with an empty caption on the first attempt to change a record whose
// export mark is set, whether the mark was there when the record was shown or was set meanwhile by
// another program.
const QString kLocked = U("Промени по изпратен РВМ не са позволени!");
// The duplicate refusal is compared character for character, line breaks and padding included; its
// four middle lines name the values that make two pending notices duplicates.
const QString kDuplicate =
    U("\n      Имате друг неизпратен РВМ     \n                            със същите :\n\n"
      "                         код корекция\n                     тип на документа\n"
      "                                ЕГН\n              основание на договора\n\n"
      "Коригирайте го или се откажете с бутон Отказ      ");
// The browse word has a Latin "e" among its Cyrillic letters.
const QString kBrowseWord = U(" прегл") + QLatin1String("e") + U("д");
// The counter label is the position, such as 2 of 10, followed by one of these words, or the
// new-record word alone; each word starts with a blank, so it is appended directly to the
// position.
const QString kEditWord = U(" редактиране");
const QString kNewWord = U(" нов эапис");

// A list of (name, value) pairs with the values of `changes` put in place or
// added at the end.
template <typename Pairs>
Pairs With(Pairs pairs, const Pairs& changes) {
    // Each change is looked up by name with a linear scan. The first pair with that name takes the
    // new value in place, so the list keeps its order, and a name not present is added at the end:
    // With(ConclusionRow(), {{"F4", "121759222"}, {"Exported", "1"}}) rewrites the fourth pair and
    // appends Exported, which ConclusionRow lacks.
    for (const auto& [name, value] : changes) {
        auto at = std::find_if(pairs.begin(), pairs.end(),
                               [&](const auto& pair) { return pair.first == name; });
        if (at != pairs.end())
            at->second = value;
        else
            pairs.emplace_back(name, value);
    }
    // `pairs` was taken by value, so the caller's list, such as kConclusion, is left unchanged for
    // the other cases that reuse it.
    return pairs;
}

// A complete, pending conclusion notice as the window stores it.
Row ConclusionRow() {
    // F19 and F19A are the code and the name the occupation lookup gives, as unknownOccupationCode
    // shows. With no Exported value the row stays pending and editable, and F4 is the number the
    // window shows as the active employer on an empty table.
    return {{"F1", "01"},      {"F2", "0"},           {"F3", "1"},
            {"F4", "1234567890"}, {"F4A", "2"},       {"F5", "7501020018"},
            {"F6", "0"},       {"F7", "Иван"},        {"F8", "Петров"},
            {"F9", "Иванов"},  {"F10", "01.02.2025"}, {"F12", "01"},
            {"F14", "03.02.2025"}, {"F18", "1500.00"}, {"F19", "24116004"},
            {"F19A", "Счетоводител"}, {"F21", "6920"},
            {"F21A", "Счетоводни и одиторски дейности; данъчни консултации"},
            {"F22", "68134"},  {"F22A", "гр.София,общ.Столична,обл.София (столица)"},
            {"F23", "1"},      {"F23A", "8"},         {"F24", "20"},
            {"F33", "0"},      {"ErrFlag", "0"}};
}

// The same notice sent with an earlier file under another employer.
Row ExportedRow() {
    // Only the employer and the export fields differ from ConclusionRow. IntID, DateTime and
    // Filename are filled so the copy test can show that a copy leaves them empty, and the other
    // employer shows that the labels follow the row's own F4 and F4A.
    return With(ConclusionRow(), {{"F4", "121759222"},
                                  {"F4A", "1"},
                                  {"Exported", "1"},
                                  {"IntID", "00001"},
                                  {"DateTime", "01.03.2025 10:00:00"},
                                  {"Filename", "EMPL2025_00001.xml"}});
}

// A complete pending notice of a foreigner whose number ends in `i`.
Row ForeignerRow(int i) {
    // F5 is 10000000 followed by i in at least two digits, zero-padded: i = 3 gives 1000000003 and
    // i = 10 gives 1000000010. Rows made with different i therefore never share a personal number,
    // and F6 2 sets the number's kind.
    return With(ConclusionRow(),
                {{"F5", QStringLiteral("10000000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                 {"F6", "2"}});
}

// What the user types or chooses, control by control, in the form's order;
// a list gets the item of that text.
using Typing = std::vector<std::pair<QString, QString>>;

// Every entry whose control is named in `controls` is dropped wherever it stands; the others keep
// their places, so Fill still follows the form's order.
Typing Without(Typing typing, const QStringList& controls) {
    std::erase_if(typing, [&](const auto& entry) { return controls.contains(entry.first); });
    return typing;
}

// A complete conclusion notice, with an activity whose name is longer than
// its box.
const Typing kConclusion = {
    {"DBComboBox3", "01"},       {"DBComboBox2", "0"},     {"DBComboBox1", "1"},
    {"DBEdit2", "7501020018"},   {"ComboBox1", U("ЕГН")},  {"DBEdit3", U("Иван")},
    {"DBEdit4", U("Петров")},    {"DBEdit5", U("Иванов")}, {"DBEdit7", "01022025"},
    {"DBEdit8", "1"},            {"DBEdit9", "03022025"},  {"DBEdit10", "1500.00"},
    {"DBEdit14", "24116004"},    {"DBEdit16", "0111"},     {"DBEdit6", "68134"},
    {"DBComboBox5", "1"},        {"DBEdit27", "8"},        {"DBEdit28", "20"},
    {"DBComboBox4", "0"},
};

// A termination notice without its periods.
const Typing kTermination = {
    {"DBComboBox3", "01"},     {"DBComboBox2", "0"},     {"DBComboBox1", "3"},
    {"DBEdit2", "7501020018"}, {"ComboBox1", U("ЕГН")},  {"DBEdit3", U("Иван")},
    {"DBEdit4", U("Петров")},  {"DBEdit5", U("Иванов")}, {"DBEdit7", "01022020"},
    {"DBEdit8", "1"},          {"DBEdit29", "10"},       {"DBEdit18", "31032025"},
    {"DBEdit12", "64"},
};

// One column of every row is read straight from the table file, in record order, so a case sees
// what reached the disk and not the window's buffer; an empty vector means the table has no rows.
std::vector<std::string> Column(const GuiProgramFolder& folder, const char* column) {
    return rvm::test::ColumnOf(folder.DataPath(kTable), column);
}

// Whole-file contents for before-and-after comparisons; a file that cannot be opened reads as an
// empty array.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The export's mark, set by another program.
void MarkExported(const GuiProgramFolder& folder, std::uint32_t recNo) {
    // The table is opened read-write on its own, apart from the window, as another program would
    // open it. Go takes a 1-based record number (MarkExported(folder, 1) marks the first row), and
    // the mark reaches the file on Post.
    rvm::dbf::DbfTable table(folder.DataPath(kTable), rvm::dbf::TableAccess::ReadWrite);
    table.Go(recNo);
    table.Edit();
    table.PutFieldString("Exported", "1");
    table.Post();
}

// A program folder with complete settings, the shipped classifier database
// (unless told otherwise) and an Art. 62 table holding `rows`.
struct Folder {
    // Settings are written first, and the shipped classifiers are copied unless `classifiers` is
    // false. The table is created before any row is appended, so rows[i] becomes record i + 1 in
    // the order given.
    explicit Folder(const std::vector<Row>& rows = {}, bool classifiers = true) {
        folder.WriteCompleteSettings();
        if (classifiers) folder.CopyShippedData();
        rvm::CreateArt62Table(folder.folders, kTable);
        for (const Row& row : rows) rvm::test::AddRow(folder.DataPath(kTable), row);
    }
    // The program folder lasts as long as its Folder, so each case's files stay until the case
    // function returns.
    GuiProgramFolder folder;
};

// The window as the program makes it, with its calendar and pick lists.
class Entry {
public:
    // The dialogs are members of Entry and reach the window as pointers through `pickers`, so a
    // case can watch and answer the very calendar or pick list the window opens; the pointers are
    // set before the window is made from them.
    Entry() {
        pickers.calendar = &calendar;
        pickers.occupations = &occupations;
        pickers.activities = &activities;
        pickers.contractBases = &contractBases;
        pickers.settlements = &settlements;
        pickers.terminationBases = &terminationBases;
        // The window is the last member, so it is built last and destroyed first and never
        // outlives the dialogs and the duplicate index it was given.
        window = std::make_unique<TDataEntryDlg>(pickers, duplicates);
    }

    // The window is shown and then made active, because every focus and key helper below works
    // only in an active window.
    void Show() {
        window->show();
        Activate();
    }
    // Focus changes reach the boxes only while their window is active; a
    // dialog that was on top may have taken that away.
    void Activate() {
        // Nothing is done when the window is already active; if the wait fails the case only gets
        // a warning and goes on, and a later focus or key check is what fails.
        if (window->isActiveWindow()) return;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("the entry window is not active");
    }

    // The control is looked up by object name among all of the window's descendants. A control
    // that is missing or of another type makes findChild return null, and qFatal then ends the
    // whole run rather than failing one case.
    template <typename T = QWidget>
    T* Get(const QString& name) const {
        T* control = window->findChild<T*>(name);
        if (!control) qFatal("the entry window has no %s", qPrintable(name));
        return control;
    }
    DbEdit* Box(const char* name) const { return Get<DbEdit>(QLatin1String(name)); }
    DbComboBox* List(const char* name) const { return Get<DbComboBox>(QLatin1String(name)); }
    // ComboBox1, the personal-number kind list, is only required to be a QComboBox, unlike the
    // DBComboBox lists, so it has its own getter.
    QComboBox* KindList() const { return Get<QComboBox>(QStringLiteral("ComboBox1")); }
    // The navigator's button for one action, found through the navigator named DBNavigator1.
    QToolButton* Nav(DbNavigator::Button button) const {
        return Get<DbNavigator>(QStringLiteral("DBNavigator1"))->ButtonOf(button);
    }
    // State, RecNo and Field read the window's data set, not its controls, so a case can tell what
    // a box shows apart from what the record holds.
    DataSetState State() const { return window->DataSet().State(); }
    std::uint32_t RecNo() const { return window->DataSet().RecNo(); }
    QString Field(const char* name) const {
        // Field text is held in CP1251 and converted to QString here, so it can be compared with
        // the U() literals.
        return rvm::gui::FromCp1251(window->DataSet().FieldText(name));
    }
    // Counter is the record-position label; Status is the line that carries a lookup notice while
    // a pick list is open.
    QString Counter() const { return Get<QLabel>(QStringLiteral("LabelRecNo"))->text(); }
    QString Status() const { return Get<QLabel>(QStringLiteral("StatusLine"))->text(); }

    void Focus(QWidget* control) {
        Activate();
        control->setFocus();
    }
    // A key as the user presses it: to the control that has the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to the application's focus widget first, which may be an open list popup
        // outside the window, then to the window's own focus widget, and last to the window
        // itself, so it is never dropped.
        Activate();
        QWidget* target = QApplication::focusWidget();
        if (!target) target = window->focusWidget();
        if (!target) target = window.get();
        QTest::keyClick(target, key, modifiers);
    }
    // Appends to a box, as typing always does.
    void Type(const char* box, const QString& text) {
        // No Tab follows, so the box keeps the focus and its leave handling has not run yet;
        // focusedBoxIsLeftBeforeStoring stores in exactly this state.
        DbEdit* edit = Box(box);
        Focus(edit);
        TypeText(edit, text);
    }
    // Empties a box with Backspace, types `text` and leaves the box with Tab.
    void Enter(const QString& box, const QString& text) {
        DbEdit* edit = Get<DbEdit>(box);
        Focus(edit);
        // One Backspace for each character the box holds empties it through the same key handling
        // a user's keys pass through, not through setText.
        for (qsizetype n = edit->text().size(); n > 0; --n) QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
        // Tab leaves the box, which runs its leave handling: the typed date 01022025 becomes
        // 01.02.2025, basis 1 becomes 01, and an occupation code brings its name.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Chooses the item of `text` with the keyboard.
    void Choose(const QString& list, const QString& text) {
        QComboBox* box = Get<QComboBox>(list);
        // The item is found by its text before any key is sent; a missing item ends the run, so a
        // misspelt choice cannot quietly select item 0.
        const int item = box->findText(text);
        if (item < 0) qFatal("%s has no item \"%s\"", qPrintable(list), qPrintable(text));
        Focus(box);
        // Home goes to item 0 and each Down moves one item on, so item 2 takes Home, Down, Down,
        // and the list passes through every item before the wanted one, as it does under a user's
        // keys.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < item; ++i) QTest::keyClick(box, Qt::Key_Down);
    }
    // Pastes `text` through the box's context menu, as with the mouse.
    bool PasteByMenu(QWidget* box, const QString& text) {
        // The clipboard holds the text before the menu opens, so the menu's Paste inserts exactly
        // this.
        QGuiApplication::clipboard()->setText(text);
        Focus(box);
        // A context-menu event with the Keyboard reason, at a point inside the box, asks the box
        // for its menu as a right click would; the menu is then expected as the box's child QMenu,
        // and without one the result is false.
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                    box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &menuEvent);
        auto* menu = box->findChild<QMenu*>();
        if (!menu) return false;
        QAction* paste = nullptr;
        // Paste is recognised by its menu text starting with &Paste, and the last such action is
        // kept; the result is false when there is none, so a caller can QVERIFY that pasting was
        // possible.
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste"))) paste = action;
        if (paste) paste->trigger();
        // The menu is closed after the trigger so it cannot take the keys a later step sends.
        menu->close();
        return paste != nullptr;
    }
    void Fill(const Typing& typing) {
        for (const auto& [control, value] : typing) {
            // A QComboBox is chosen by keys and any other control is entered and left with Tab.
            // Entries run in the given order, for kConclusion the form's order, so each box's
            // leave handling sees the values entered before it.
            if (qobject_cast<QComboBox*>(Get(control)))
                Choose(control, value);
            else
                Enter(control, value);
        }
    }

    // Answered in the cases through OnceVisible and its OK button, never by a user.
    TBrDateForm calendar;
    // The pick lists the window opens for occupation, activity, contract basis, settlement and
    // termination basis; exportedRecordIsLocked watches all of them, together with the calendar.
    TLookupForm occupations;
    TLookupForm2 activities;
    TLookupForm3 contractBases;
    TForm2 settlements;
    TLookupForm5 terminationBases;
    // Holds the addresses of the dialogs above, set in the constructor before the window is made.
    Art62Pickers pickers;
    rvm::DuplicateIndex duplicates;
    std::unique_ptr<TDataEntryDlg> window;
};

// The controls of each part of the form that comes and goes with the
// document type.
const QStringList kAlwaysShown = {
    "DBComboBox3", "DBComboBox2", "DBComboBox1", "DBEdit2", "ComboBox1", "DBEdit3",
    "DBEdit4",     "DBEdit5",     "DBEdit7",     "PopupCalBtn1", "DBEdit8", "BitBtn3",
    "DBEdit9",     "PopupCalBtn4"};
// Hidden whatever the document type. documentTypeShowsItsFields checks every name in these lists
// for presence and visibility, so a control named in none of them goes unchecked.
const QStringList kNeverShown = {"DBEdit13", "DBEdit32", "DBEdit33", "BitBtn6", "DBEdit34",
                                 "DBEdit35", "BitBtn7",  "DBEdit36", "DBEdit37", "DBEdit38"};
const QStringList kContractShown = {  // types 1 and 2
    "DBEdit11", "PopupCalBtn2", "DBEdit10", "DBEdit14",    "DBEdit15", "BitBtn1",
    "DBEdit16", "DBEdit17",     "BitBtn2",  "DBEdit6",     "DBEdit1",  "BitBtn4",
    "DBComboBox5", "DBEdit27",  "DBEdit28"};
// Shown only for type 2, on top of the contract controls that type 2 also shows.
const QStringList kChangeShown = {"DBEdit19", "PopupCalBtn5", "DBEdit26", "PopupCalBtn8"};
// Shown only for type 3.
const QStringList kTerminationShown = {
    "DBEdit29", "DBEdit18", "PopupCalBtn3", "DBEdit12", "BitBtn5",  "DBEdit21",
    "DBEdit22", "PopupCalBtn6", "PopupCalBtn7", "DBEdit23", "DBEdit20", "DBEdit25",
    "DBEdit24", "DBEdit30", "DBEdit31"};
// Shown once any document type is chosen, and hidden while none is.
const QStringList kGarnishmentShown = {"DBComboBox4"};

}  // namespace

// Each private slot is one Qt Test case; a slot with a matching _data slot runs once per data row,
// and every case builds its own Folder, ScriptedPrompter and Entry, so no state carries from one
// case to the next.
class DataEntryDlgTest : public QObject {
    Q_OBJECT
public:
    // Before the application starts: on the offscreen platform, screens of
    // known sizes side by side, the 1920 x 1080 one the primary (the
    // platform takes the first by name).
    static void initMain() {
        // Only the offscreen platform is configured; any other platform keeps its own screens, and
        // enlargedWindowStaysOnItsScreen then skips because the named screens are missing.
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return;
        // Named relative to the working folder: the platform's arguments are
        // separated by ':', which a Windows path has after its drive letter.
        static QTemporaryDir dir(QStringLiteral("screens-XXXXXX"));
        // The static QTemporaryDir lives until the program ends, so the file still exists when the
        // platform reads it at application start.
        const QString path = QDir::current().relativeFilePath(dir.filePath(QStringLiteral("screens.json")));
        QFile file(path);
        // If the file cannot be written the platform setting is left alone and the run goes on
        // with the platform's default screen.
        if (!file.open(QIODevice::WriteOnly)) return;
        // Each screen is one JSON object at y 0, with 96 dpi and device pixel ratio 1, so the
        // window sizes in the cases are not scaled.
        auto screen = [](const char* name, int x, int width, int height) {
            return QStringLiteral("{\"name\":\"%1\",\"x\":%2,\"y\":0,\"width\":%3,"
                                  "\"height\":%4,\"logicalDpi\":96,\"logicalBaseDpi\":96,"
                                  "\"dpr\":1}")
                .arg(QLatin1String(name)).arg(x).arg(width).arg(height);
        };
        // The screens lie left to right without gaps: b starts at 1920, the width of a, and c at
        // 3286 = 1920 + 1366, the widths of a and b together.
        file.write(QStringLiteral("{\"screens\":[%1,%2,%3]}")
                       .arg(screen("a 1920x1080", 0, 1920, 1080),
                            screen("b 1366x768", 1920, 1366, 768),
                            screen("c 1280x1024", 3286, 1280, 1024))
                       .toUtf8());
        file.close();
        // The file reaches the platform through its configfile argument; this has to happen before
        // QTEST_MAIN creates the application, which is when the platform is set up.
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    }

private slots:
    // The application-wide key filter is installed once for all cases. Parented to qApp, it lasts
    // as long as the application, and it sees keys even when they arrive in a list's popup window.
    void initTestCase() { qApp->installEventFilter(new ApplicationKeys(qApp)); }

    // Every control a case reaches by name must exist with a usable class, so a renamed control
    // fails here and not somewhere deep in a later case.
    void controlsCarryTheirNames() {
        // As in every case, the Folder comes first so the table exists when the window opens it,
        // and the ScriptedPrompter comes before the Entry so it answers anything the window asks
        // and is destroyed after it.
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        QStringList missing;
        // Every missing or mistyped control is collected before failing, so one run names them
        // all. inherits compares meta-object class names, so the namespaced classes are given with
        // their namespace.
        auto expect = [&](const QString& name, const char* kind) {
            QObject* control = entry.window->findChild<QObject*>(name);
            if (!control || !control->inherits(kind)) missing << name + QLatin1Char('/') + kind;
        };
        // The form has DBComboBox1 to 5, DBEdit1 to 38, PopupCalBtn1 to 8 and BitBtn1 to 7; here
        // the edits need only be QLineEdit, not DbEdit.
        for (int n : {1, 2, 3, 4, 5}) expect(QStringLiteral("DBComboBox%1").arg(n), "rvm::gui::DbComboBox");
        for (int n = 1; n <= 38; ++n) expect(QStringLiteral("DBEdit%1").arg(n), "QLineEdit");
        for (int n = 1; n <= 8; ++n) expect(QStringLiteral("PopupCalBtn%1").arg(n), "QAbstractButton");
        for (int n = 1; n <= 7; ++n) expect(QStringLiteral("BitBtn%1").arg(n), "QAbstractButton");
        expect("ComboBox1", "QComboBox");
        expect("DBNavigator1", "rvm::gui::DbNavigator");
        expect("SpeedButton2", "QAbstractButton");
        for (const char* label : {"LabelRecNo", "StatusLine", "LabelExported"}) expect(label, "QLabel");
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // An empty table: a new record at once, with the active employer.
    void emptyTableOpensOnANewRecord() {
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // An empty table opens straight into Insert, the counter shows only the new-record word,
        // and all four moving buttons are off because there is no record to move to.
        QCOMPARE(entry.State(), DataSetState::Insert);
        QCOMPARE(entry.Counter(), kNewWord);
        for (auto button : {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last})
            QVERIFY(!entry.Nav(button)->isEnabled());
        // The focus starts in DBComboBox3, the list beside caption Label1.
        QCOMPARE(entry.window->focusWidget(), entry.List("DBComboBox3"));
        QCOMPARE(entry.window->LabelEmployerId->text(), QStringLiteral("1234567890"));
        QCOMPARE(entry.window->LabelEmployerKind->text(), U("2-ЛНЧ"));
        QCOMPARE(entry.window->LabelFirmName->text(), U(" Тест ООД "));
        // Index -1 means no personal-number kind is chosen on a new record; choosing one writes
        // the record, as incompleteNoticeListsTheRequiredFields notes.
        QCOMPARE(entry.KindList()->currentIndex(), -1);
        // Opening the window showed no message at all.
        QVERIFY(prompter.shown.empty());
    }

    // The counter follows moving, editing, cancelling and a new record; a
    // complete stored record that duplicates nothing is cancelled without
    // a question.
    void recordCounterFollowsTheRecord() {
        std::vector<Row> rows;
        // Ten foreign rows numbered 1000000001 to 1000000010; the window opens on the last of
        // them.
        for (int i = 1; i <= 10; ++i) rows.push_back(ForeignerRow(i));
        Folder f(rows);
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QCOMPARE(entry.Counter(), QStringLiteral("10 of 10") + kBrowseWord);
        // Seven PageUp from record 10 reach record 3; Ctrl+PageUp then jumps to the first and one
        // PageDown moves to the second, whose number ends in 02.
        for (int i = 0; i < 7; ++i) entry.Key(Qt::Key_PageUp);
        QCOMPARE(entry.Counter(), QStringLiteral("3 of 10") + kBrowseWord);
        entry.Key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(entry.Counter(), QStringLiteral("1 of 10") + kBrowseWord);
        entry.Key(Qt::Key_PageDown);
        QCOMPARE(entry.Counter(), QStringLiteral("2 of 10") + kBrowseWord);
        QCOMPARE(entry.Box("DBEdit2")->text(), QStringLiteral("1000000002"));
        // The lists took none of the moving keys.
        QCOMPARE(entry.List("DBComboBox3")->currentText(), QStringLiteral("01"));

        // One letter typed into the family name starts the edit without storing it. The counter
        // keeps the position but changes its word, and moving stays disabled until the edit ends.
        entry.Type("DBEdit5", U("а"));
        QCOMPARE(entry.Counter(), QStringLiteral("2 of 10") + kEditWord);
        for (auto button : {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last})
            QVERIFY(!entry.Nav(button)->isEnabled());
        // Cancel on a record that is complete, stored and no duplicate restores the stored family
        // name without a question, unlike the unchecked records of pickedDateStoresTheNewRecord.
        entry.Nav(DbNavigator::Cancel)->click();
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Box("DBEdit5")->text(), U("Иванов"));
        QCOMPARE(entry.Counter(), QStringLiteral("2 of 10") + kBrowseWord);
        QVERIFY(entry.Nav(DbNavigator::First)->isEnabled());

        // Ctrl+Insert starts a new record from browsing, again without any prompt.
        entry.Key(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(entry.State(), DataSetState::Insert);
        QCOMPARE(entry.Counter(), kNewWord);
        QVERIFY(prompter.shown.empty());
    }

    // A list's open popup is a window of its own; the window's keys still
    // work there, as they did when the window filtered every key itself.
    void commandKeysWorkInAnOpenListPopup() {
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // The form is filled but not stored; F2 then goes into the popup of the correction list, a
        // separate window, and must still store the record.
        entry.Fill(kConclusion);
        DbComboBox* list = entry.List("DBComboBox2");
        entry.Focus(list);
        list->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QWidget* target = QApplication::focusWidget();
        // The popup's own view has the focus, so the key really arrives outside the entry window.
        QVERIFY(target && target->window() == popup);
        QTest::keyClick(target, Qt::Key_F2);
        // The record was stored with no message, and exactly one row with the typed number reached
        // the disk.
        QCOMPARE(prompter.MessageTexts(), QStringList());
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, "F5"), std::vector<std::string>{"7501020018"});
        // The popup is closed so it does not outlast the case's window.
        list->hidePopup();
    }

    // Typed field by field and stored with F2; what another dBase reader
    // finds in the file.
    void completeConclusionNoticeIsStored() {
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        entry.Fill(kConclusion);
        // Leaving the boxes turned the typed date into dotted form, padded basis 1 to 01, and
        // looked the occupation name up from code 24116004.
        QCOMPARE(entry.Box("DBEdit7")->text(), QStringLiteral("01.02.2025"));
        QCOMPARE(entry.Box("DBEdit8")->text(), QStringLiteral("01"));
        QCOMPARE(entry.Box("DBEdit15")->text(), U("Счетоводител"));
        // F2 stores with no message, and the counter shows the single stored record.
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList());
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Counter(), QStringLiteral("1 of 1") + kBrowseWord);
        f.folder.KeepTable(kTable, "typed62.dbf");

        // The activity typed as code 0111 has a name longer than its column, and the stored name
        // is expected to be its first 60 characters.
        const QString activity =
            U("Отглеждане на зърнени (без ориз) и бобови растения и маслодайни семена").left(60);
        // The names are lower case because the reader below asks for lowernames. Fields and values
        // pair by index, 35 of each, and the empty values are fields this conclusion does not
        // fill, exported among them, which stays empty on a stored but unsent record.
        const QStringList fields = {"f1",  "f2",   "f3",   "f4",   "f4a",  "f5",    "f6",
                                    "f7",  "f8",   "f9",   "f10",  "f12",  "f14",   "f15",
                                    "f16", "f16a", "f18",  "f19",  "f19a", "f21",   "f21a",
                                    "f22", "f22a", "f23",  "f23a", "f24",  "f25",   "f26",
                                    "f27", "f30",  "f30m", "f30d", "f33",  "errflag", "exported"};
        const QStringList values = {
            "01", "0", "1", "1234567890", "2", "7501020018", "0", U("Иван"), U("Петров"),
            U("Иванов"), "01.02.2025", "01", "03.02.2025", "", "", "", "1500.00", "24116004",
            U("Счетоводител"), "0111", activity, "68134",
            U("гр.София,общ.Столична,обл.София (столица)"), "1", "8", "20", "", "", "", "", "",
            "", "0", "0", ""};
        // The reader prints the row count first and then name=value for each field of the last
        // row, so the expected text starts with 1.
        QString expected = QStringLiteral("1\n");
        for (qsizetype i = 0; i < fields.size(); ++i) expected += fields[i] + '=' + values[i] + '\n';
        QByteArray out;
        // The host-tool guard comes after the window's own checks, so those still run where the
        // outside reader is not available.
        SKIP_WITHOUT_HOST_TOOLS();
        // The table is read by an independent dBase reader in CP1251, so the file's layout is
        // checked, not only the window's own reading of it.
        QCOMPARE(RunHostPython(QStringLiteral("import sys\n"
                                              "from dbfread import DBF\n"
                                              "t = DBF(sys.argv[1], encoding='cp1251', lowernames=True)\n"
                                              "rows = list(t)\n"
                                              "print(len(rows))\n"
                                              "for k in '%1'.split():\n"
                                              "    print(k + '=' + rows[-1][k])\n")
                                   .arg(fields.join(' ')),
                               {f.folder.Data(QLatin1String(kTable))}, &out),
                 0);
        QCOMPARE(QString::fromUtf8(out), expected);
    }

    // F2 on an incomplete record lists what is missing; nothing is stored
    // and what was typed stays.
    void incompleteNoticeListsTheRequiredFields() {
        QFETCH(QStringList, left);  // controls not filled; "all" for an untouched record
        QFETCH(QString, message);
        Folder f;
        ScriptedPrompter prompter;
        // One Ok answers the required-fields warning.
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        // The "all" row types nothing, so the message names the first required list; the other row
        // leaves out the contract date and the occupation code.
        if (left != QStringList{"all"}) entry.Fill(Without(kConclusion, left));
        // Kept so the case can show that the refused store left the typed name in its box.
        const QString typedName = entry.Box("DBEdit3")->text();
        entry.Key(Qt::Key_F2);
        // Each missing field has its own line ending in two blanks and a carriage return, in form
        // order: field 10 before field 19.
        QCOMPARE(prompter.MessageTexts(), QStringList{message});
        QCOMPARE(prompter.Messages()[0].caption, U("Задължителни полета"));
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Warning);
        // Insert or Edit, since the kind choice may already have written the record once.
        QVERIFY(entry.State() == DataSetState::Insert || entry.State() == DataSetState::Edit);
        QCOMPARE(entry.Box("DBEdit3")->text(), typedName);
        // Choosing the personal-number kind stored the record as it was then,
        // before the names were typed; the refused store added nothing.
        const std::vector<std::string> stored = Column(f.folder, "F7");
        QVERIFY(stored.empty() || stored == std::vector<std::string>{""});
    }
    void incompleteNoticeListsTheRequiredFields_data() {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QStringList{"all"} << U("Изберете 1. Вид правоотношение  \r");
        QTest::newRow("no contract date, no occupation")
            << QStringList{"DBEdit7", "DBEdit14"}
            << U("Задължително поле [10.Дата на сключване тр.договор] не е попълнено  \r"
                 "Задължително поле [19.Kод по НКПД] не е попълнено  \r");
    }

    // A contract date 41 years back is refused by the year check; 40 years
    // back passes it. Past the year check the validator has a floor of its
    // own, 01.01.1990, which lies above 40 years back until 2030.
    void yearCheckBoundary() {
        QFETCH(int, yearsBack);
        QFETCH(bool, refused);
        // yearsBack is subtracted from the current year, and the year is typed as ddmmyyyy with
        // day and month 01, so the two rows sit on either side of the year check, at 41 and 40
        // years.
        const int year = QDate::currentDate().year() - yearsBack;
        // The validator's own floor is judged at run time: while 40 years back is still below
        // 1990, the row that passes the year check is refused by the floor instead of being
        // stored.
        const bool belowFloor = year < 1990;
        Folder f;
        ScriptedPrompter prompter;
        // An Ok is queued only when a message is expected.
        if (refused || belowFloor) prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.Fill(With(kConclusion, {{"DBEdit7", QStringLiteral("0101%1").arg(year)}}));
        entry.Key(Qt::Key_F2);
        const auto said = prompter.Messages();
        if (refused) {
            QCOMPARE(said.size(), std::size_t(1));
            QCOMPARE(said[0].text, kBadYear);
            QCOMPARE(said[0].caption, U("Грешка"));
            QCOMPARE(said[0].icon, MessageIcon::Warning);
        } else if (belowFloor) {
            QCOMPARE(said.size(), std::size_t(1));
            QCOMPARE(said[0].caption, U("Задължителни полета"));
            QCOMPARE(said[0].text,
                     U("[10.Дата на сключване] трябва да е по-голяма/равна от/на 01.01.1990 г.  \r"));
        }
        // The record is stored only when neither check refuses it. Then the window browses and the
        // table holds exactly one row with first name Иван; otherwise the window stays in editing
        // and the column is anything but that single name.
        const bool stored = !refused && !belowFloor;
        QCOMPARE(entry.State() == DataSetState::Browse, stored);
        QCOMPARE(Column(f.folder, "F7") == std::vector<std::string>{"Иван"}, stored);
    }
    void yearCheckBoundary_data() {
        QTest::addColumn<int>("yearsBack");
        QTest::addColumn<bool>("refused");
        QTest::newRow("41 years back") << 41 << true;
        QTest::newRow("40 years back") << 40 << false;
    }

    // Field 30's boxes are padded when the record is stored.
    void serviceLengthIsPadded() {
        // The three values go to the years, months and days boxes of field 30; an empty value is
        // skipped, so that box is never touched.
        QFETCH(QStringList, typed);    // years, months, days
        QFETCH(QStringList, padded);
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        Typing typing = kTermination;
        const char* boxes[] = {"DBEdit23", "DBEdit20", "DBEdit25"};
        // The boxes are appended after kTermination, so the termination type and its boxes are
        // already shown when they are entered.
        for (int i = 0; i < 3; ++i)
            if (!typed[i].isEmpty()) typing.emplace_back(boxes[i], typed[i]);
        entry.Fill(typing);
        // Leaving the termination basis padded the typed 64 to three digits.
        QCOMPARE(entry.Box("DBEdit12")->text(), QStringLiteral("064"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList());
        QCOMPARE(entry.State(), DataSetState::Browse);
        QStringList shown, stored;
        for (int i = 0; i < 3; ++i) shown << entry.Box(boxes[i])->text();
        for (const char* column : {"F30", "F30M", "F30D"})
            stored << QString::fromStdString(Column(f.folder, column).at(0));
        // The boxes and the three columns all hold two digits, with 00 for a box left untouched:
        // days only, typed 5, gives 00, 00, 05.
        QCOMPARE(shown, padded);
        QCOMPARE(stored, padded);
    }
    void serviceLengthIsPadded_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("padded");
        QTest::newRow("2, 3, empty") << QStringList{"2", "3", ""} << QStringList{"02", "03", "00"};
        QTest::newRow("days only") << QStringList{"", "", "5"} << QStringList{"00", "00", "05"};
    }

    // A date picked on a new record stores the record as it is; cancelling
    // it then offers to delete it.
    void pickedDateStoresTheNewRecord() {
        QFETCH(bool, deleteIt);
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        bool picked = false;
        // OnceVisible runs the lambda when the calendar appears; it checks that the calendar opens
        // on today and presses OK, so the click below does not wait for a user.
        OnceVisible(&entry.calendar, [&] {
            picked = true;
            QCOMPARE(entry.calendar.ShownDate(), QDate::currentDate());
            entry.calendar.OKBtn->click();
        });
        entry.Get<QToolButton>(QStringLiteral("PopupCalBtn1"))->click();
        QVERIFY(picked);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(entry.Box("DBEdit7")->text(), today);
        // The picked date reached the disk at once, although nothing else is filled and no check
        // ran, and the window is left editing the record it just wrote.
        QCOMPARE(Column(f.folder, "F10"), std::vector<std::string>{today.toStdString()});
        QCOMPARE(entry.State(), DataSetState::Edit);
        QVERIFY(entry.Nav(DbNavigator::Delete)->isEnabled());
        QVERIFY(prompter.shown.empty());

        // Yes answers the delete offer and Ok the notice after it; No leaves the record written
        // and still in editing.
        prompter.answers = deleteIt ? std::deque<Answer>{Answer::Yes, Answer::Ok}
                                    : std::deque<Answer>{Answer::No};
        entry.Nav(DbNavigator::Cancel)->click();
        const auto said = prompter.Messages();
        QCOMPARE(said.size(), std::size_t(deleteIt ? 2 : 1));
        QCOMPARE(said[0].text, kDeleteOnCancel);
        QCOMPARE(said[0].caption, U("Подтвърдете"));
        QCOMPARE(said[0].icon, MessageIcon::Warning);
        QCOMPARE(said[0].buttons, MessageButtons::YesNo);
        if (deleteIt) {
            QCOMPARE(said[1].text, kDeletedOnCancel);
            QCOMPARE(said[1].caption, U("Информация"));
            QCOMPARE(said[1].icon, MessageIcon::Information);
            // The written record is gone from the table.
            QVERIFY(Column(f.folder, "F10").empty());
        } else {
            QCOMPARE(entry.State(), DataSetState::Edit);
            QCOMPARE(Column(f.folder, "F10"), std::vector<std::string>{today.toStdString()});
        }
    }
    void pickedDateStoresTheNewRecord_data() {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("deleted") << true;
        QTest::newRow("kept") << false;
    }

    // A copy of an exported record is a new pending record of the same
    // person, already in the table.
    void copyOfAnExportedRecordIsPending() {
        Folder f({ExportedRow()});
        ScriptedPrompter prompter;
        // Yes answers the copy question.
        prompter.answers = {Answer::Yes};
        Entry entry;
        entry.Show();
        QCOMPARE(entry.window->LabelExported->text(), U("включен във файл"));
        QCOMPARE(entry.window->LabelEmployerId->text(), QStringLiteral("121759222"));
        QCOMPARE(entry.window->LabelEmployerKind->text(), U("1-Булстат"));
        // F8 offers to copy the shown person's data into a new notice; the question quotes the
        // number and, in brackets, F6 followed by the first and middle names.
        entry.Key(Qt::Key_F8);
        QCOMPARE(prompter.MessageTexts(),
                 QStringList{U("\nИскате да създадете нов РВМ,     \nкато копирате стари данни за лице       "
                               "\n\n с ЕГН/ЛНЧ 7501020018\n    [0 Иван Петров]")});
        QCOMPARE(prompter.Messages()[0].caption, U("Нов РВМ"));
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Question);
        QCOMPARE(prompter.Messages()[0].buttons, MessageButtons::YesNo);
        // After Yes the copy is record 2 of 2, already written and in editing, with the exported
        // label cleared.
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(entry.window->LabelExported->text(), QString());
        QCOMPARE(entry.Counter(), QStringLiteral("2 of 2") + kEditWord);
        using Strings = std::vector<std::string>;
        // The copy keeps its source's person, employer and occupation but none of the export
        // fields: Exported, IntID, DateTime and Filename are empty on row 2.
        QCOMPARE(Column(f.folder, "Exported"), (Strings{"1", ""}));
        QCOMPARE(Column(f.folder, "IntID"), (Strings{"00001", ""}));
        QCOMPARE(Column(f.folder, "DateTime"), (Strings{"01.03.2025 10:00:00", ""}));
        QCOMPARE(Column(f.folder, "Filename"), (Strings{"EMPL2025_00001.xml", ""}));
        QCOMPARE(Column(f.folder, "F5"), (Strings{"7501020018", "7501020018"}));
        QCOMPARE(Column(f.folder, "F4"), (Strings{"121759222", "121759222"}));
        QCOMPARE(Column(f.folder, "F19A"), (Strings{"Счетоводител", "Счетоводител"}));

        // Its source is sent, so the copy duplicates nothing.
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        // Only the copy question was ever shown; storing added no message, and both rows have
        // ErrFlag 0.
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(Column(f.folder, "Exported"), (Strings{"1", ""}));
        QCOMPARE(Column(f.folder, "ErrFlag"), (Strings{"0", "0"}));
    }

    // Esc on an untouched new record offers to drop it; leaving is asked
    // again before the window closes.
    void escOnAnEmptyNewRecord() {
        QFETCH(bool, drop);
        Folder f;
        ScriptedPrompter prompter;
        // Dropping takes two Yes answers, one to delete the empty record and one to leave; keeping
        // takes a single No.
        prompter.answers = drop ? std::deque<Answer>{Answer::Yes, Answer::Yes}
                                : std::deque<Answer>{Answer::No};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_Escape);
        const auto said = prompter.Messages();
        QCOMPARE(said.size(), std::size_t(drop ? 2 : 1));
        QCOMPARE(said[0].text, kDeleteOnLeaving);
        QCOMPARE(said[0].caption, U("Внимание !"));
        QCOMPARE(said[0].icon, MessageIcon::Warning);
        QCOMPARE(said[0].buttons, MessageButtons::YesNo);
        if (drop) {
            QCOMPARE(said[1].text, kLeaveQuestion);
            QCOMPARE(said[1].caption, kLeaveCaption);
            QCOMPARE(said[1].icon, MessageIcon::Question);
            QCOMPARE(said[1].buttons, MessageButtons::YesNo);
            // After both Yes answers the window is hidden.
            QVERIFY(!entry.window->isVisible());
        } else {
            QVERIFY(entry.window->isVisible());
            QCOMPARE(entry.State(), DataSetState::Insert);
        }
        // Either way no row was written to the table.
        QVERIFY(Column(f.folder, "F5").empty());
    }
    void escOnAnEmptyNewRecord_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("dropped") << true;
        QTest::newRow("kept") << false;
    }

    // A new record on an empty table is not stored by closing, even with
    // something typed.
    void closingOnAnEmptyTableStoresNothing() {
        Folder f;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes};
        Entry entry;
        entry.Show();
        // One typed letter makes the record not empty, and still closing stores nothing.
        entry.Type("DBEdit3", U("Иван"));
        // close() asks the same leaving question as the user's close, and only that question:
        // there is no delete offer.
        entry.window->close();
        QCOMPARE(prompter.MessageTexts(), QStringList{kLeaveQuestion});
        QVERIFY(!entry.window->isVisible());
        QVERIFY(Column(f.folder, "F7").empty());
    }

    // Leaving the basis boxes pads the code; a code out of range gives a
    // notice and opens the pick list, which Esc closes without a choice.
    void basisCodesArePaddedAndChecked() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, notice);  // empty: in range, no pick list
        // The termination basis is DBEdit12 and is stored in F27; the contract basis is DBEdit8
        // and is stored in F12.
        const bool termination = box == QLatin1String("DBEdit12");
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // Choosing document type 3 or 1 first makes the basis box under test visible.
        entry.Fill({{"DBComboBox3", "01"}, {"DBComboBox2", "0"},
                    {"DBComboBox1", termination ? "3" : "1"}});
        // The pick list that an out-of-range code opens; its grid gets Esc, so nothing is chosen
        // from it.
        LookupForm* list = termination ? static_cast<LookupForm*>(&entry.terminationBases)
                                       : static_cast<LookupForm*>(&entry.contractBases);
        bool opened = false;
        QString statusMeanwhile;
        // The status line is read while the pick list is open, because that is when the notice is
        // shown.
        OnceVisible(list, [&] {
            opened = true;
            statusMeanwhile = entry.Status();
            QTest::keyClick(list->Grid, Qt::Key_Escape);
        });
        entry.Enter(box, typed);
        // A pick list opens for exactly the rows that expect a notice; when none opens, the status
        // line stays empty.
        QCOMPARE(opened, !notice.isEmpty());
        if (opened) QCOMPARE(statusMeanwhile, notice);
        else QCOMPARE(entry.Status(), QString());
        // The box and the record field both hold the padded code, refused codes included: 0
        // becomes 00 and 65 becomes 065.
        QCOMPARE(entry.Get<DbEdit>(box)->text(), stored);
        QCOMPARE(entry.Field(termination ? "F27" : "F12"), stored);
        QVERIFY(prompter.shown.empty());
    }
    void basisCodesArePaddedAndChecked_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("notice");
        const QString contract = U(" Невалиден код основание ...");
        const QString termination = U(" Невалиден код основание за прекратяване ...");
        // Contract codes are padded to two digits and termination codes to three. Of the codes
        // tried, contract 7, 19 and 21 and termination 5 are accepted; contract 0 and 22 and
        // termination 65 are refused.
        QTest::newRow("contract 7") << "DBEdit8" << "7" << "07" << "";
        QTest::newRow("contract 19") << "DBEdit8" << "19" << "19" << "";
        QTest::newRow("contract 21") << "DBEdit8" << "21" << "21" << "";
        QTest::newRow("contract 22") << "DBEdit8" << "22" << "22" << contract;
        QTest::newRow("contract 0") << "DBEdit8" << "0" << "00" << contract;
        QTest::newRow("termination 5") << "DBEdit12" << "5" << "005" << "";
        QTest::newRow("termination 65") << "DBEdit12" << "65" << "065" << termination;
    }

    // Leaving the personal number fills empty name boxes from the latest
    // earlier notice about the same person.
    void namesComeFromTheLatestNotice() {
        QFETCH(QString, typedName);
        QFETCH(QString, number);
        QFETCH(QStringList, names);
        QFETCH(QString, kind);
        QFETCH(QString, kindCode);
        // Rows 1 and 3 share the number 7501020018, and row 3 has kind 2 and other names; row 2 is
        // another person. Row 3 is the latest notice about 7501020018, so its names and kind are
        // the ones expected.
        Folder f({ConclusionRow(),
                  With(ConclusionRow(), {{"F5", "8001010008"}, {"F7", "Мария"}}),
                  With(ConclusionRow(), {{"F6", "2"}, {"F7", "Георги"}, {"F9", "Георгиев"}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // A new record is started so the names are filled into an empty Insert.
        entry.Nav(DbNavigator::New)->click();
        QCOMPARE(entry.State(), DataSetState::Insert);
        // When a name is typed before the number, no box is filled from earlier notices and the
        // kind stays unchosen.
        if (!typedName.isEmpty()) entry.Type("DBEdit3", typedName);
        entry.Enter(QStringLiteral("DBEdit2"), number);
        const QStringList shown = {entry.Box("DBEdit3")->text(), entry.Box("DBEdit4")->text(),
                                   entry.Box("DBEdit5")->text()};
        QCOMPARE(shown, names);
        const QStringList inRecord = {entry.Field("F7"), entry.Field("F8"), entry.Field("F9")};
        QCOMPARE(inRecord, names);
        // The kind follows as well: the ЛНЧ item and code 2, both taken from row 3.
        QCOMPARE(entry.KindList()->currentText(), kind);
        QCOMPARE(entry.Field("F6"), kindCode);
        QVERIFY(prompter.shown.empty());
    }
    void namesComeFromTheLatestNotice_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("kindCode");
        QTest::newRow("two earlier notices") << "" << "7501020018"
                                             << QStringList{U("Георги"), U("Петров"), U("Георгиев")}
                                             << U("ЛНЧ") << "2";
        QTest::newRow("a name typed already") << U("Мария") << "7501020018"
                                              << QStringList{U("Мария"), "", ""} << "" << "";
        // A number that no row has fills nothing.
        QTest::newRow("nobody") << "" << "1111111111" << QStringList{"", "", ""} << "" << "";
    }

    // An unknown occupation code empties the name with a warning; an empty
    // code empties it silently.
    void unknownOccupationCode() {
        Folder f;
        ScriptedPrompter prompter;
        // One Ok for the unknown-code warning.
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        // Contract type 1 shows the occupation boxes, and a known code fills the name box and F19A
        // without any message.
        entry.Fill({{"DBComboBox3", "01"}, {"DBComboBox2", "0"}, {"DBComboBox1", "1"},
                    {"DBEdit14", "24116004"}});
        QCOMPARE(entry.Box("DBEdit15")->text(), U("Счетоводител"));
        QCOMPARE(entry.Field("F19A"), U("Счетоводител"));
        QVERIFY(prompter.shown.empty());

        // An unknown code is kept as typed but empties the name, on screen and in F19A, with one
        // warning.
        entry.Enter(QStringLiteral("DBEdit14"), QStringLiteral("12345678"));
        QCOMPARE(prompter.MessageTexts(), QStringList{U("Невалиден код по НКПД ...    ")});
        QCOMPARE(prompter.Messages()[0].caption, U("Предупреждение"));
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Warning);
        QCOMPARE(entry.Box("DBEdit14")->text(), QStringLiteral("12345678"));
        QCOMPARE(entry.Box("DBEdit15")->text(), QString());
        QCOMPARE(entry.Field("F19A"), QString());

        // A known code again, then an empty code: the name is emptied without a second message.
        entry.Enter(QStringLiteral("DBEdit14"), QStringLiteral("24116004"));
        entry.Enter(QStringLiteral("DBEdit14"), QString());
        QCOMPARE(entry.Box("DBEdit15")->text(), QString());
        QCOMPARE(entry.Field("F19A"), QString());
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        // The name box is read-only and is filled only from the code.
        QVERIFY(entry.Box("DBEdit15")->isReadOnly());
    }

    // Correction code 2 (deletion) empties the occupation, activity and
    // settlement with their names.
    void deletionClearsTheClassifierFields() {
        // The stored conclusion is shown; its activity name is checked first so the emptying below
        // can be seen.
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QCOMPARE(entry.Box("DBEdit17")->text(), U("Счетоводни и одиторски дейности; данъчни консултации"));
        // Choosing correction code 2 on a stored record starts the edit and names the correction
        // in LabelCorrection.
        entry.Choose(QStringLiteral("DBComboBox2"), QStringLiteral("2"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(entry.window->LabelCorrection->text(), U("Заличаване"));
        // Every box and field of the three classifier pairs is emptied, while the person's names
        // stay.
        for (const char* box : {"DBEdit14", "DBEdit15", "DBEdit16", "DBEdit17", "DBEdit6", "DBEdit1"})
            QVERIFY2(entry.Box(box)->text().isEmpty(), box);
        for (const char* field : {"F19", "F19A", "F21", "F21A", "F22", "F22A"})
            QVERIFY2(entry.Field(field).isEmpty(), field);
        QCOMPARE(entry.Field("F2"), QStringLiteral("2"));
        QCOMPARE(entry.Box("DBEdit3")->text(), U("Иван"));
        QVERIFY(prompter.shown.empty());
    }

    // The search matches the start of the focused box's field with the case
    // as typed; find next goes on from the current record.
    void searchAndFindNext() {
        // The names differ in case and in how they start: record 1 is a lower-case иван, records 2
        // and 4 start with Ив, record 3 does not.
        Folder f({{{"F5", "1000000001"}, {"F7", "иван"}},
                  {{"F5", "1000000002"}, {"F7", "Иван"}},
                  {{"F5", "1000000003"}, {"F7", "Петър"}},
                  {{"F5", "1000000004"}, {"F7", "Иванка"}}});
        ScriptedPrompter prompter;
        // Five Ok answers for the five messages below; the two lines answer the two criterion
        // questions in turn.
        prompter.answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok};
        prompter.lines = {U("Ив"), U("Мар")};
        Entry entry;
        entry.Show();
        DbEdit* name = entry.Box("DBEdit3");

        // F3 with no criterion yet gives the first message without asking for one; Ctrl+F with the
        // focus in a list gives the second and leaves the criterion empty.
        entry.Focus(name);
        entry.Key(Qt::Key_F3);
        entry.Focus(entry.List("DBComboBox3"));
        entry.Key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(entry.window->Criterion(), QString());

        entry.Focus(name);
        // Ctrl+F in the first-name box gets Ив and finds record 2, not the lower-case record 1, so
        // the match keeps case; record 4, where the window stood and which also matches, is not
        // the one taken.
        entry.Key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(name->text(), U("Иван"));
        QCOMPARE(entry.RecNo(), 2u);
        // F3 goes on from record 2 to record 4; another F3 finds nothing after it and the window
        // stays put.
        entry.Key(Qt::Key_F3);
        QCOMPARE(name->text(), U("Иванка"));
        entry.Key(Qt::Key_F3);
        QCOMPARE(name->text(), U("Иванка"));
        entry.window->SpeedButton2->click();  // says it with blanks after
        QCOMPARE(name->text(), U("Иванка"));
        // After the button the window is still on record 4 and still browsing: searching never
        // starts an edit.
        QCOMPARE(entry.State(), DataSetState::Browse);

        // A new criterion, Мар, matches nothing; the information message follows, and the window
        // then stands on record 1, whose name is иван.
        entry.Key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(name->text(), U("иван"));
        QCOMPARE(entry.window->Criterion(), U("Мар"));
        QCOMPARE(entry.State(), DataSetState::Browse);

        const auto said = prompter.Messages();
        // In order: no criterion, wrong field, no more records from F3 and from the button, and
        // nothing found.
        QCOMPARE(prompter.MessageTexts(),
                 (QStringList{U("Въведете критерий за търсене ..."), U("Не сте в подходящо поле !     "),
                              U("Няма други записи с [Ив]"), U("Няма други записи с [Ив]     "),
                              U("Няма данни с [Мар]     ")}));
        QStringList captions;
        QList<MessageIcon> icons;
        for (const Prompted& p : said) {
            captions << p.caption;
            icons << p.icon;
        }
        QCOMPARE(captions, (QStringList{U("Търсене"), U("Грешка при търсене"), U("Търсене"),
                                        U("Търсене"), U("Търсене")}));
        QCOMPARE(icons, (QList<MessageIcon>{MessageIcon::Warning, MessageIcon::Warning,
                                            MessageIcon::Warning, MessageIcon::Warning,
                                            MessageIcon::Information}));
        // Exactly two criterion questions, each an input line with this caption and an empty
        // starting text; the list-focused Ctrl+F and the F3 without a criterion asked nothing.
        const auto asked = std::count_if(prompter.shown.begin(), prompter.shown.end(), [](const Prompted& p) {
            return p.kind == Prompted::Kind::InputLine && p.caption == U("Критерий за търсене") &&
                   p.text.isEmpty();
        });
        QCOMPARE(asked, 2);
    }

    // An exported record cannot be changed by any way into an edit: typing,
    // pasting, a key that picks a list item, a list, the calendar, a pick
    // list's button or the personal-number kind. One warning, no dialog, and
    // the record as it was.
    void exportedRecordIsLocked() {
        QFETCH(QString, control);
        QFETCH(QString, how);
        // The one row is exported, and its file is read whole before any action, so the end of the
        // case can show that nothing was written.
        Folder f({ExportedRow()});
        ScriptedPrompter prompter;
        // One Ok for the lock warning.
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        const QByteArray before = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        // A dialog that opens anyway is told, and must not hold the test.
        QStringList opened;
        const std::pair<QWidget*, QString> dialogs[] = {
            {&entry.calendar, "calendar"},           {&entry.occupations, "occupations"},
            {&entry.activities, "activities"},       {&entry.contractBases, "contract bases"},
            {&entry.settlements, "settlements"},     {&entry.terminationBases, "termination bases"}};
        // Each dialog the window could open is watched. If one appears it is recorded, sent Esc
        // and closed if still visible, so a wrong opening fails the comparison below instead of
        // blocking the case.
        for (const auto& [dialog, name] : dialogs)
            OnceVisible(dialog, [&opened, dialog = dialog, name = name] {
                opened << name;
                QTest::keyClick(dialog, Qt::Key_Escape);
                if (dialog->isVisible()) dialog->close();
            });
        QWidget* target = entry.Get(control);
        // Dispatch by `how`: a click for lists and buttons, type for a box, paste through the
        // menu, or else a named key or a character.
        if (how == QLatin1String("click")) {
            if (auto* list = qobject_cast<QComboBox*>(target)) {
                entry.Focus(list);
                // A mouse click opens the list's popup if anything does; hidePopup closes it again
                // so it does not hold later input.
                QTest::mouseClick(list, Qt::LeftButton);
                list->hidePopup();
            } else {
                qobject_cast<QToolButton*>(target)->click();
            }
        } else if (how == QLatin1String("type")) {
            // The control name is a box name here, and Type appends 1 through the keyboard.
            entry.Type(qPrintable(control), QStringLiteral("1"));
        } else if (how == QLatin1String("paste by menu")) {
            // The menu's Paste has to be found, or the row fails right here.
            QVERIFY(entry.PasteByMenu(target, QStringLiteral("99")));
        } else {
            // A key: "Shift+Insert", "Down" or a character.
            entry.Focus(target);
            if (how == QLatin1String("Shift+Insert"))
                QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
            else if (how == QLatin1String("Down"))
                QTest::keyClick(target, Qt::Key_Down);
            else
                TypeText(target, how);
        }
        QCOMPARE(prompter.MessageTexts(), QStringList{kLocked});
        QCOMPARE(prompter.Messages()[0].caption, QString());
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Warning);
        // Queued events are run so that a dialog posted for later would appear now and be recorded
        // in `opened`.
        QCoreApplication::processEvents();
        QCOMPARE(opened, QStringList());
        // The window still browses, every box and list shows the stored value, and the file is
        // byte for byte as before.
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Box("DBEdit3")->text(), U("Иван"));
        QCOMPARE(entry.Box("DBEdit28")->text(), QStringLiteral("20"));
        QCOMPARE(entry.Box("DBEdit7")->text(), QStringLiteral("01.02.2025"));
        QCOMPARE(entry.Box("DBEdit8")->text(), QStringLiteral("01"));
        QCOMPARE(entry.Box("DBEdit14")->text(), QStringLiteral("24116004"));
        QCOMPARE(entry.List("DBComboBox2")->currentText(), QStringLiteral("0"));
        QCOMPARE(entry.List("DBComboBox1")->currentText(), QStringLiteral("1"));
        QCOMPARE(entry.KindList()->currentText(), U("ЕГН"));
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), before);
    }
    void exportedRecordIsLocked_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("how");
        QTest::newRow("typing a name") << "DBEdit3" << "type";
        QTest::newRow("typing a number") << "DBEdit28" << "type";
        QTest::newRow("pasting a name by the menu") << "DBEdit3" << "paste by menu";
        QTest::newRow("pasting a number by the menu") << "DBEdit28" << "paste by menu";
        QTest::newRow("pasting with Shift+Insert") << "DBEdit3" << "Shift+Insert";
        // Lists are tried by mouse and by keys that move to an item: a code key and Down.
        QTest::newRow("the correction list") << "DBComboBox2" << "click";
        QTest::newRow("the correction list, key 2") << "DBComboBox2" << "2";
        QTest::newRow("the correction list, key 0") << "DBComboBox2" << "0";
        QTest::newRow("the correction list, Down") << "DBComboBox2" << "Down";
        QTest::newRow("the document type list") << "DBComboBox1" << "click";
        QTest::newRow("the document type list, key 2") << "DBComboBox1" << "2";
        QTest::newRow("the working time list") << "DBComboBox5" << "click";
        QTest::newRow("the calendar") << "PopupCalBtn1" << "click";
        QTest::newRow("the occupation button") << "BitBtn1" << "click";
        QTest::newRow("the activity button") << "BitBtn2" << "click";
        QTest::newRow("the contract basis button") << "BitBtn3" << "click";
        QTest::newRow("the settlement button") << "BitBtn4" << "click";
        QTest::newRow("the personal-number kind") << "ComboBox1" << "click";
        QTest::newRow("the personal-number kind, Down") << "ComboBox1" << "Down";
    }

    // Text pasted with the mouse into a box of a pending record goes into
    // the record, as typing does.
    void pastingStartsTheEdit() {
        // A pending record is browsed; the menu paste alone has to start the edit.
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QCOMPARE(entry.State(), DataSetState::Browse);
        QVERIFY(entry.PasteByMenu(entry.Box("DBEdit4"), U("а")));
        QCOMPARE(entry.State(), DataSetState::Edit);
        // Only the length is compared, one letter more than Петров, since where the letter lands
        // depends on the cursor; the record field must equal the box exactly.
        QCOMPARE(entry.Box("DBEdit4")->text().size(), U("Петрова").size());
        QCOMPARE(entry.Field("F8"), entry.Box("DBEdit4")->text());
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        // F2 stores it, and the one row on disk holds the same text as the box.
        QCOMPARE(Column(f.folder, "F8").size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(Column(f.folder, "F8")[0]), entry.Box("DBEdit4")->text());
        QVERIFY(prompter.shown.empty());
    }

    // Deleting asks first and never takes a sent record; a deletion packs
    // the table and the window stands on its first record.
    void deletionRules() {
        QFETCH(int, rows);  // the second one sent
        QFETCH(int, current);
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(MessageIcon, icon);
        QFETCH(bool, confirm);
        QFETCH(QStringList, left);
        std::vector<Row> table;
        // Every row is a foreigner numbered by its position, and row 2 alone carries the export
        // mark.
        for (int i = 1; i <= rows; ++i)
            table.push_back(i == 2 ? With(ForeignerRow(i), {{"Exported", "1"}}) : ForeignerRow(i));
        Folder f(table);
        ScriptedPrompter prompter;
        // A question gets Yes or No from the data; a warning or the icon-less notice gets Ok.
        prompter.answers = {icon == MessageIcon::Question ? (confirm ? Answer::Yes : Answer::No)
                                                          : Answer::Ok};
        Entry entry;
        entry.Show();
        // The window opens on the last record, and rows - current PageUp presses reach the record
        // under test: 3 - 1 = 2 presses for record 1.
        for (int i = rows; i > current; --i) entry.Key(Qt::Key_PageUp);
        // Both the navigator's button and Ctrl+Delete are tried; their messages for a sent record
        // differ in spacing.
        if (how == "navigator")
            entry.Nav(DbNavigator::Delete)->click();
        else
            entry.Key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(prompter.MessageTexts(), QStringList{message});
        QCOMPARE(prompter.Messages()[0].caption, U("Изтриване на РВМ"));
        QCOMPARE(prompter.Messages()[0].icon, icon);
        QStringList numbers;
        for (const std::string& n : Column(f.folder, "F5")) numbers << QString::fromStdString(n);
        // What is left on disk: all three numbers when nothing was deleted, the other two after a
        // confirmed deletion.
        QCOMPARE(numbers, left);
        if (icon == MessageIcon::Question && confirm) {
            // After a deletion the window stands on record 1 of the rows that remain.
            QCOMPARE(entry.Counter(), QStringLiteral("1 of %1").arg(rows - 1) + kBrowseWord);
            QByteArray out;
            SKIP_WITHOUT_HOST_TOOLS();
            // The outside reader counts records still marked deleted; 0 shows the table was
            // packed, not only marked.
            QCOMPARE(RunHostPython(QStringLiteral("import sys\n"
                                                  "from dbfread import DBF\n"
                                                  "print(len(DBF(sys.argv[1]).deleted))\n"),
                                   {f.folder.Data(QLatin1String(kTable))}, &out),
                     0);
            QCOMPARE(out, QByteArray("0\n"));
        }
    }
    void deletionRules_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("left");
        const QStringList all = {"1000000001", "1000000002", "1000000003"};
        const QString sure = U("Сигурни ли сте ?   ");
        QTest::newRow("sent, navigator") << 3 << 2 << "navigator"
                                         << U("Не може да изтривате изпратени данни !     ")
                                         << MessageIcon::Warning << false << all;
        QTest::newRow("sent, Ctrl+Del") << 3 << 2 << "key" << U("Не може да изтривате изпратени данни!")
                                        << MessageIcon::Warning << false << all;
        QTest::newRow("pending, navigator, yes") << 3 << 3 << "navigator" << sure << MessageIcon::Question
                                                 << true << QStringList{all[0], all[1]};
        QTest::newRow("pending, Ctrl+Del, yes") << 3 << 1 << "key" << sure << MessageIcon::Question
                                                << true << QStringList{all[1], all[2]};
        QTest::newRow("pending, navigator, no") << 3 << 3 << "navigator" << sure << MessageIcon::Question
                                                << false << all;
        // An empty table gives no icon, only the no-data notice.
        QTest::newRow("empty table, Ctrl+Del") << 0 << 0 << "key" << U("        Няма данни !")
                                               << MessageIcon::None << false << QStringList();
    }

    // Which boxes a document type shows.
    void documentTypeShowsItsFields() {
        QFETCH(QString, type);
        Folder f;
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        if (!type.isEmpty()) entry.Choose(QStringLiteral("DBComboBox1"), type);
        // The expected lists are built from the type: contract controls for 1 and 2, change
        // controls for 2, termination controls for 3, and garnishment for any chosen type; every
        // other group is expected hidden.
        QStringList shown = kAlwaysShown;
        QStringList hidden = kNeverShown;
        const bool contract = type == "1" || type == "2";
        (contract ? shown : hidden) << kContractShown;
        (type == "2" ? shown : hidden) << kChangeShown;
        (type == "3" ? shown : hidden) << kTerminationShown;
        (type.isEmpty() ? hidden : shown) << kGarnishmentShown;
        QStringList wrong;
        // Missing controls and wrong visibility are collected and reported together.
        auto look = [&](const QString& name, bool visible) {
            const QWidget* control = entry.window->findChild<QWidget*>(name);
            if (!control) wrong << name + " missing";
            else if (control->isVisible() != visible) wrong << name + (visible ? " hidden" : " shown");
        };
        for (const QString& name : shown) look(name, true);
        for (const QString& name : hidden) look(name, false);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }
    void documentTypeShowsItsFields_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("none") << "";
        QTest::newRow("1") << "1";
        QTest::newRow("2") << "2";
        QTest::newRow("3") << "3";
    }

    // Hiding a field empties it only in a record being changed: a stored
    // record keeps what it has, the record being edited loses it.
    void changingTheDocumentTypeEmptiesHiddenFields() {
        // A change notice, type 2, with dates in F16 and F16A, and after it a conclusion that also
        // holds F16; the window opens on the conclusion, record 2.
        const Row change = With(ConclusionRow(), {{"F3", "2"},
                                                  {"F10", "01.02.2024"},
                                                  {"F14", "01.02.2024"},
                                                  {"F16", "01.03.2025"},
                                                  {"F16A", "02.03.2025"}});
        // From an older table: a conclusion with an agreement date.
        const Row older = With(ConclusionRow(), {{"F5", "8001010008"}, {"F16", "01.03.2025"}});
        Folder f({change, older});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // The stored conclusion keeps its F16 even though its box is hidden.
        QVERIFY(!entry.Box("DBEdit19")->isVisible());
        QCOMPARE(entry.Field("F16"), QStringLiteral("01.03.2025"));
        QCOMPARE(entry.State(), DataSetState::Browse);

        // PageUp to the change notice shows the change boxes with both dates.
        entry.Key(Qt::Key_PageUp);
        QVERIFY(entry.Box("DBEdit19")->isVisible());
        QCOMPARE(entry.Box("DBEdit19")->text(), QStringLiteral("01.03.2025"));
        QCOMPARE(entry.Box("DBEdit26")->text(), QStringLiteral("02.03.2025"));

        // Choosing type 1 starts the edit and hides the change boxes, which empties F16 and F16A
        // in the record; F18 stays because its contract box is still shown.
        entry.Choose(QStringLiteral("DBComboBox1"), QStringLiteral("1"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QVERIFY(!entry.Box("DBEdit19")->isVisible());
        QCOMPARE(entry.Field("F16"), QString());
        QCOMPARE(entry.Field("F16A"), QString());
        QCOMPARE(entry.Field("F18"), QStringLiteral("1500.00"));

        // Type 3 hides the contract controls, so all of their fields are emptied, the working-time
        // list goes back to item 0, and F33 holds 0.
        entry.Choose(QStringLiteral("DBComboBox1"), QStringLiteral("3"));
        QStringList kept;
        for (const char* field : {"F15", "F18", "F19", "F19A", "F21", "F21A", "F22", "F22A", "F23",
                                  "F23A", "F24"})
            if (!entry.Field(field).isEmpty()) kept << QLatin1String(field);
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QStringLiteral(", "))));
        QCOMPARE(entry.List("DBComboBox5")->currentIndex(), 0);
        QCOMPARE(entry.Field("F33"), QStringLiteral("0"));
        // None of this was stored: both rows on disk still hold F16.
        QCOMPARE(Column(f.folder, "F16"), (std::vector<std::string>{"01.03.2025", "01.03.2025"}));
        QVERIFY(prompter.shown.empty());
    }

    // Another copy of the program holds the record: the store's message,
    // the record as it was; once the other copy lets go the edit goes
    // through.
    void recordHeldByAnotherCopy() {
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        // The peer process locks record 1 of the same table file and prints ready, so the lock is
        // held before the first key is sent.
        auto other = std::make_unique<rvm::test::Peer>(
            std::vector<std::string>{RVM_PEER, "lock-record", f.folder.DataPath(kTable), "1"});
        QCOMPARE(other->ReadLine(), std::string("ready"));
        // The first key tries to start the edit and gets a message with the Error icon; the edit
        // does not start and the box keeps Иванов.
        entry.Type("DBEdit5", U("а"));
        QCOMPARE(prompter.MessageTexts(), QStringList{QStringLiteral("Record is locked by another user")});
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Error);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Box("DBEdit5")->text(), U("Иванов"));

        // Finish ends the peer with exit code 0 and the lock with it; the same key then starts the
        // edit, and F2 stores Иванова without another message.
        QCOMPARE(other->Finish(), 0);
        entry.Type("DBEdit5", U("а"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, "F9"), std::vector<std::string>{"Иванова"});
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
    }

    // A table another dBase program made with a narrower file-number column
    // is not opened: the window says which column and goes away, and the
    // table stays as it was.
    void tableNotInTheLayoutIsNotOpened() {
        GuiProgramFolder folder;
        folder.WriteCompleteSettings();
        std::vector<std::string> specs;
        // Every field spec is kept except IntID's, found by its prefix (rfind at position 0 tests
        // for a prefix) and replaced by one 3 characters wide.
        for (const std::string& spec : rvm::Art62FieldSpecs())
            specs.push_back(spec.rfind("IntID;", 0) == 0 ? std::string("IntID;C;3;0") : spec);
        rvm::test::CreateTable(folder.DataPath(kTable), specs);
        rvm::test::AddRow(folder.DataPath(kTable), ConclusionRow());
        const QByteArray before = Bytes(folder.Data(QString::fromLatin1(kTable)));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        // QTRY_VERIFY waits while the window opens the table, reports the mismatch and hides.
        entry.window->show();  // it goes away before it could be active
        QTRY_VERIFY(!entry.window->isVisible());
        const QStringList said = prompter.MessageTexts();
        QCOMPARE(said.size(), 1);
        // The message names the column in upper case, INTID, and says it is not in the program's
        // layout.
        QVERIFY2(said[0].contains(QStringLiteral("INTID")) &&
                     said[0].contains(U("не е във формата на програмата")),
                 qPrintable(said[0]));
        // The table file is byte for byte as before: the window did not rewrite it.
        QCOMPARE(Bytes(folder.Data(QString::fromLatin1(kTable))), before);
    }

    // Another program (the tool's export) sends the shown pending notice:
    // the first key refuses the change with the lock warning and shows the
    // notice as it now is.
    void noticeSentMeanwhileIsLocked() {
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        QCOMPARE(entry.Get<QLabel>(QStringLiteral("LabelExported"))->text(), QString());
        // A separate program sets Exported and Filename on record 1 on disk while the window still
        // shows that record as pending.
        QCOMPARE(rvm::test::RunProgram({RVM_PEER, "put", f.folder.DataPath(kTable), "1", "Exported",
                                        "1", "Filename", "RVM1234567890_00008.xml"}),
                 0);
        const QByteArray sent = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        // The first typed letter makes the window notice the mark: the lock warning, no edit, and
        // LabelExported now reports the record as included in a file.
        entry.Type("DBEdit5", U("а"));
        QCOMPARE(prompter.MessageTexts(), QStringList{kLocked});
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Box("DBEdit5")->text(), U("Иванов"));
        QCOMPARE(entry.Get<QLabel>(QStringLiteral("LabelExported"))->text(), U("включен във файл"));
        // The file holds exactly what the other program wrote.
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), sent);
    }

    // Without a readable classifier database the window still opens and
    // browses; a code lookup and a store say why they cannot go on, and
    // nothing unchecked is stored.
    void unreadableClassifierDatabase() {
        QFETCH(QByteArray, database);  // empty: no file
        QFETCH(QString, reason);
        // Two stored foreign rows and no shipped classifiers; the damaged case then writes 4096
        // bytes of x as the database file.
        Folder f({ForeignerRow(1), ForeignerRow(2)}, false);
        if (!database.isEmpty()) {
            QFile file(f.folder.Data(QStringLiteral("NKPD2006.db")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(database);
        }
        // The expected message quotes the database path and the reason given by the data row.
        const QString failure = QStringLiteral("Базата данни с класификатори ") +
                                f.folder.Data(QStringLiteral("NKPD2006.db")) +
                                QStringLiteral(" не може да бъде прочетена: ") + reason +
                                QStringLiteral(".");
        ScriptedPrompter prompter;
        // Two Ok answers: one for the lookup, one for the store.
        prompter.answers = {Answer::Ok, Answer::Ok};
        Entry entry;
        entry.Show();
        // Browsing and moving work and show no message.
        QCOMPARE(entry.Counter(), QStringLiteral("2 of 2") + kBrowseWord);
        entry.Key(Qt::Key_PageUp);
        QCOMPARE(entry.Counter(), QStringLiteral("1 of 2") + kBrowseWord);
        QCOMPARE(entry.Box("DBEdit2")->text(), QStringLiteral("1000000001"));
        entry.Key(Qt::Key_PageDown);
        QCOMPARE(entry.Box("DBEdit2")->text(), QStringLiteral("1000000002"));
        QVERIFY(prompter.shown.empty());

        // Leaving the occupation box tries a lookup and gets the failure; F2 gets it again, the
        // record stays in editing, and the disk still holds Иванов in both rows.
        entry.Type("DBEdit5", U("а"));
        entry.Enter(QStringLiteral("DBEdit14"), QStringLiteral("24116004"));
        QCOMPARE(prompter.MessageTexts(), QStringList{failure});
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), (QStringList{failure, failure}));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(Column(f.folder, "F9"), (std::vector<std::string>{"Иванов", "Иванов"}));
    }
    void unreadableClassifierDatabase_data() {
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("файлът липсва");
        QTest::newRow("damaged") << QByteArray(4096, 'x')
                                 << QStringLiteral(
                                        "файлът е повреден или не е база данни (file is not a "
                                        "database)");
    }

    // A second pending notice with the same key is refused until the first
    // one is exported.
    void duplicateIsRefusedUntilTheOtherIsExported() {
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        // A new record is filled with the same key as the stored pending row.
        entry.Nav(DbNavigator::New)->click();
        entry.Fill(kConclusion);
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList{kDuplicate});
        QCOMPARE(prompter.Messages()[0].caption, U("Предупреждение"));
        QCOMPARE(prompter.Messages()[0].icon, MessageIcon::Warning);
        QVERIFY(entry.State() != DataSetState::Browse);

        // Once another program marks the stored row exported, the same F2 stores without another
        // message, and the new row keeps its own activity code 0111.
        MarkExported(f.folder, 1);
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(entry.State(), DataSetState::Browse);
        using Strings = std::vector<std::string>;
        QCOMPARE(Column(f.folder, "Exported"), (Strings{"1", ""}));
        QCOMPARE(Column(f.folder, "F5"), (Strings{"7501020018", "7501020018"}));
        QCOMPARE(Column(f.folder, "F21"), (Strings{"6920", "0111"}));
    }
    // Storing with the focus still in a box first does what leaving the box
    // does: the basis is padded before the duplicate check, field 27 is
    // stored padded, field 19A gets the name of the occupation typed.
    void focusedBoxIsLeftBeforeStoring() {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, column);
        QFETCH(QString, stored);  // empty: the pending twin makes it a duplicate
        // A data row with no stored value is the pending-twin case, and its table starts with
        // ConclusionRow.
        const bool duplicate = stored.isEmpty();
        Folder f(duplicate ? std::vector<Row>{ConclusionRow()} : std::vector<Row>{});
        ScriptedPrompter prompter;
        if (duplicate) prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        if (duplicate) entry.Nav(DbNavigator::New)->click();
        const bool termination = form == QLatin1String("termination");
        // The box under test is left out of Fill and typed last with Type, so the focus is still
        // in it when storing starts.
        Typing typing = Without(termination ? kTermination : kConclusion, {box});
        if (termination) typing.emplace_back("DBEdit23", "2");  // field 30
        entry.Fill(typing);
        entry.Type(qPrintable(box), typed);
        // Three ways to store: F2, Esc, and the navigator's store button.
        if (how == QLatin1String("F2")) entry.Key(Qt::Key_F2);
        else if (how == QLatin1String("Esc")) entry.Key(Qt::Key_Escape);
        else entry.Nav(DbNavigator::Post)->click();
        // The typed 1 is padded to 01 before the duplicate check and so matches the twin's F12:
        // refused, the window stays open and editing, and the table keeps one row.
        if (duplicate) {
            QCOMPARE(prompter.MessageTexts(), QStringList{kDuplicate});
            QVERIFY(entry.window->isVisible());
            QVERIFY(entry.State() != DataSetState::Browse);
            QCOMPARE(Column(f.folder, "F5").size(), std::size_t(1));
        } else {
            // Otherwise there is no message at all, and the column holds the padded basis or the
            // looked-up occupation name.
            QCOMPARE(prompter.MessageTexts().join(QLatin1Char('|')), QString());
            QCOMPARE(entry.State(), DataSetState::Browse);
            QCOMPARE(Column(f.folder, qPrintable(column)),
                     std::vector<std::string>{stored.toStdString()});
        }
    }
    void focusedBoxIsLeftBeforeStoring_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // The duplicate case runs once for each of the three ways of storing.
        for (const char* how : {"F2", "Esc", "the store button"})
            QTest::addRow("basis 1 of a pending twin, %s", how)
                << "conclusion" << "DBEdit8" << "1" << how << "F12" << "";
        QTest::newRow("termination basis 5, F2")
            << "termination" << "DBEdit12" << "5" << "F2" << "F27" << "005";
        QTest::newRow("termination basis 5, the store button")
            << "termination" << "DBEdit12" << "5" << "the store button" << "F27" << "005";
        QTest::newRow("occupation, F2") << "conclusion" << "DBEdit14" << "24116004" << "F2"
                                        << "F19A" << U("Счетоводител");
    }

    // A record written without the checks (a picked date or kind on a new
    // record, a copy) stays in editing. Ending that edit by a new record, a
    // search or find next stores it with the checks, which refuse it here:
    // the window stays on it, and the cancel still offers to delete it.
    void uncheckedRecordIsNotLeftQuietly() {
        QFETCH(QString, write);
        QFETCH(QString, route);
        Folder f({ConclusionRow()});
        ScriptedPrompter prompter;
        const bool copy = write == QLatin1String("copy");
        // The line answers the criterion question asked just below; 75 matches the start of
        // ConclusionRow's 7501020018.
        prompter.lines = {QStringLiteral("75")};
        // For the copy, Yes accepts it and Ok answers each later prompt. Otherwise Ok answers the
        // required-fields refusal, Yes the delete offer and Ok the deletion notice.
        prompter.answers = copy ? std::deque<Answer>{Answer::Yes, Answer::Ok, Answer::Ok, Answer::Ok}
                                : std::deque<Answer>{Answer::Ok, Answer::Yes, Answer::Ok};
        Entry entry;
        entry.Show();
        // A criterion for find next, found on the stored record.
        entry.Focus(entry.Box("DBEdit2"));
        // This sets the find-next criterion; the window stays on record 1, where it is found.
        entry.Key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(entry.RecNo(), std::uint32_t(1));
        // On the Ctrl+F route the criterion is asked again, and that question needs its own line.
        if (route == QLatin1String("Ctrl+F")) prompter.lines = {QStringLiteral("75")};

        // Three ways to write a record unchecked: F8 copies record 1, or a date is picked or a
        // kind chosen on a new record. Each leaves record 2 written and in editing.
        if (copy) {
            entry.Key(Qt::Key_F8);
        } else {
            entry.Nav(DbNavigator::New)->click();
            if (write == QLatin1String("date")) {
                OnceVisible(&entry.calendar, [&] { entry.calendar.OKBtn->click(); });
                entry.Get<QToolButton>(QStringLiteral("PopupCalBtn1"))->click();
            } else {
                entry.Choose(QStringLiteral("ComboBox1"), U("ЛНЧ"));
            }
        }
        QCOMPARE(Column(f.folder, "F5").size(), std::size_t(2));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(entry.RecNo(), std::uint32_t(2));
        const std::size_t before = prompter.Messages().size();

        // The route that would end the edit, Ctrl+Insert, Ctrl+F or F3, always with the focus in
        // the number box.
        entry.Focus(entry.Box("DBEdit2"));
        if (route == QLatin1String("Ctrl+Ins")) entry.Key(Qt::Key_Insert, Qt::ControlModifier);
        else if (route == QLatin1String("Ctrl+F")) entry.Key(Qt::Key_F, Qt::ControlModifier);
        else entry.Key(Qt::Key_F3);
        // Exactly one more message, the duplicate refusal for the copy and the required-fields
        // refusal for the others; the window stays on record 2, editing, with both rows still on
        // disk.
        const auto said = prompter.Messages();
        QCOMPARE(said.size(), before + 1);
        if (copy) QCOMPARE(said.back().text, kDuplicate);
        else QCOMPARE(said.back().caption, U("Задължителни полета"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(entry.RecNo(), std::uint32_t(2));
        QCOMPARE(Column(f.folder, "F5").size(), std::size_t(2));

        // Cancel then offers to remove the record, in the copy's own words for a copy; after the
        // answers only the original row is left.
        entry.Nav(DbNavigator::Cancel)->click();
        QCOMPARE(prompter.Messages().at(before + 1).text,
                 copy ? U("Отказ от нов дублиран РВМ ?  ") : kDeleteOnCancel);
        QCOMPARE(Column(f.folder, "F5"), std::vector<std::string>{"7501020018"});
    }
    void uncheckedRecordIsNotLeftQuietly_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("route");
        for (const char* write : {"date", "kind", "copy"})
            for (const char* route : {"Ctrl+Ins", "Ctrl+F", "F3"})
                QTest::addRow("%s, %s", write, route) << write << route;
    }

    // Cancelling the edit of a stored, checked notice returns it to what
    // was stored, with no offer to delete it: after a typo that made it
    // another pending notice's duplicate, and after a date picked for it
    // (written without the checks) once field 14 was emptied.
    void cancelReturnsAStoredNoticeToItsValues() {
        QFETCH(QString, change);
        // The window opens on record 2, and the columns of interest are saved for comparison after
        // the cancel.
        Folder f({ForeignerRow(1), ForeignerRow(2)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QCOMPARE(entry.RecNo(), std::uint32_t(2));
        const char* const columns[] = {"F5", "F6", "F7", "F10", "F12", "F14", "ErrFlag"};
        auto table = [&] {
            std::vector<std::vector<std::string>> values;
            for (const char* column : columns) values.push_back(Column(f.folder, column));
            return values;
        };
        const auto before = table();
        QStringList expected;
        // Giving record 2 the number of record 1 makes it record 1's pending twin, and F2 refuses
        // it.
        if (change == QLatin1String("a twin's number")) {
            prompter.answers = {Answer::Ok};
            entry.Enter(QStringLiteral("DBEdit2"), QStringLiteral("1000000001"));
            entry.Key(Qt::Key_F2);
            expected << kDuplicate;
        } else {
            // Field 14 is emptied and then a date is picked; the pick writes the record at once,
            // unchecked, so F14 is empty on disk.
            entry.Enter(QStringLiteral("DBEdit9"), QString());
            OnceVisible(&entry.calendar, [&] { entry.calendar.OKBtn->click(); });
            entry.Get<QToolButton>(QStringLiteral("PopupCalBtn1"))->click();
            QCOMPARE(Column(f.folder, "F14"), (std::vector<std::string>{"03.02.2025", ""}));
        }
        QCOMPARE(entry.State(), DataSetState::Edit);
        // Cancel adds no message, returns to browsing on record 2, and puts the stored number,
        // dates and ErrFlag back, both on screen and in the file.
        entry.Nav(DbNavigator::Cancel)->click();
        QCOMPARE(prompter.MessageTexts(), expected);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.RecNo(), std::uint32_t(2));
        QCOMPARE(entry.Box("DBEdit2")->text(), QStringLiteral("1000000002"));
        QCOMPARE(entry.Box("DBEdit9")->text(), QStringLiteral("03.02.2025"));
        QCOMPARE(entry.Box("DBEdit7")->text(), QStringLiteral("01.02.2025"));
        QVERIFY(table() == before);
    }
    void cancelReturnsAStoredNoticeToItsValues_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a twin's number, refused") << "a twin's number";
        QTest::newRow("a picked date") << "a picked date";
    }

    // A refused store puts the focus in the box of the first message.
    void requiredFieldsLeadToTheFirstFaultyBox() {
        QFETCH(QStringList, empty);
        QFETCH(QString, how);
        QFETCH(QString, focused);
        Folder f;
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.Fill(Without(kConclusion, empty));
        // The focus starts in DBEdit28, a box that is never faulty here, so any move of the focus
        // can be seen.
        entry.Focus(entry.Box("DBEdit28"));
        if (how == QLatin1String("F2")) entry.Key(Qt::Key_F2);
        else entry.Nav(DbNavigator::Post)->click();
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QCOMPARE(prompter.Messages()[0].caption, U("Задължителни полета"));
        // QTRY_COMPARE waits, because the focus may move only after the message has closed.
        QTRY_COMPARE(QApplication::focusWidget(), entry.Get(focused));
        QVERIFY(entry.State() != DataSetState::Browse);
    }
    void requiredFieldsLeadToTheFirstFaultyBox_data() {
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focused");
        QTest::newRow("family name, F2") << QStringList{"DBEdit5"} << "F2" << "DBEdit5";
        QTest::newRow("family name, the store button")
            << QStringList{"DBEdit5"} << "the store button" << "DBEdit5";
        // With both the kind and the contract date missing, the kind list comes first.
        QTest::newRow("kind and date, F2")
            << QStringList{"ComboBox1", "DBEdit7"} << "F2" << "ComboBox1";
        QTest::newRow("occupation, F2") << QStringList{"DBEdit14"} << "F2" << "DBEdit14";
    }

    // The enlarge menu item scales the window and its boxes, and the normal item undoes it
    // exactly.
    void enlargingAndRestoringTheWindow() {
        Folder f({ForeignerRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // The design size and a box's geometry are taken before enlarging, while the normal item
        // is still disabled.
        const QSize design = entry.window->size();
        const QRect box = entry.Box("DBEdit7")->geometry();
        QVERIFY(!entry.window->MenuZoomNormal->isEnabled());
        entry.window->MenuZoomMax->trigger();
        // The window and its boxes grow to 130/100 with integer division: a width of 801 becomes
        // 801 * 130 / 100 = 1041.
        QCOMPARE(entry.window->size(), QSize(design.width() * 130 / 100, design.height() * 130 / 100));
        QCOMPARE(entry.Box("DBEdit7")->width(), box.width() * 130 / 100);
        QVERIFY(!entry.window->MenuZoomMax->isEnabled());
        QVERIFY(entry.window->MenuZoomNormal->isEnabled());
        // The normal item restores the exact design size and box geometry, and the two items swap
        // their enabled state back.
        entry.window->MenuZoomNormal->trigger();
        QCOMPARE(entry.window->size(), design);
        QCOMPARE(entry.Box("DBEdit7")->geometry(), box);
        QVERIFY(entry.window->MenuZoomMax->isEnabled());
    }

    // The numbered captions of fields 1 to 3 are read whole beside their
    // lists, and each list's code-name caption beside the list.
    void firstFieldsKeepTheirCaptionsReadable() {
        Folder f({ForeignerRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // The number captions Label1 to Label3, each with the list it describes and that list's
        // name label.
        const std::pair<const char*, const char*> rows[] = {
            {"Label1", "DBComboBox3"}, {"Label2", "DBComboBox2"}, {"Label3", "DBComboBox1"}};
        const char* const names[] = {"LabelKind", "LabelCorrection", "LabelDocument"};
        for (std::size_t i = 0; i < 3; ++i) {
            auto* number = entry.Get<QLabel>(QLatin1String(rows[i].first));
            QWidget* list = entry.Get(QLatin1String(rows[i].second));
            auto* name = entry.Get<QLabel>(QLatin1String(names[i]));
            // A label is readable whole when its width reaches its size hint and it does not
            // overlap its list.
            QVERIFY2(number->width() >= number->sizeHint().width(), rows[i].first);
            QVERIFY2(!number->geometry().intersects(list->geometry()), rows[i].first);
            QVERIFY2(!name->text().isEmpty(), names[i]);
            QVERIFY2(name->width() >= name->sizeHint().width(), names[i]);
            QVERIFY2(!name->geometry().intersects(list->geometry()), names[i]);
        }
    }

    // Enlarged, the window stays on the screen it is on: by 130/100 where
    // that fits, else as far as it fits.
    void enlargedWindowStaysOnItsScreen() {
        QFETCH(QString, name);
        QFETCH(bool, fullSize);
        // The screens are found by the names written in initMain; on any other platform none
        // matches and the case is skipped.
        QScreen* target = nullptr;
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == name) target = screen;
        if (!target) QSKIP("the platform has no screens of known sizes");
        Folder f({ForeignerRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        const QSize design = entry.window->size();
        // The window is moved 20 pixels into the target screen's free area, and QTRY_COMPARE waits
        // until Qt reports it on that screen.
        entry.window->move(target->availableGeometry().topLeft() + QPoint(20, 20));
        QTRY_COMPARE(entry.window->screen(), target);
        entry.window->MenuZoomMax->trigger();
        const QRect room = target->availableGeometry();
        // The whole frame must stay within the screen's available area; on failure the frame's
        // size and position are printed.
        QVERIFY2(room.contains(entry.window->frameGeometry()),
                 qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                .arg(entry.window->frameGeometry().width())
                                .arg(entry.window->frameGeometry().height())
                                .arg(entry.window->frameGeometry().x())
                                .arg(entry.window->frameGeometry().y())));
        // Only the 1920 x 1080 screen has room for the full 130/100; on the other two the window
        // still grows, but by less.
        if (fullSize)
            QCOMPARE(entry.window->size(),
                     QSize(design.width() * 130 / 100, design.height() * 130 / 100));
        else
            QVERIFY(entry.window->width() > design.width() &&
                    entry.window->width() < design.width() * 130 / 100);
        entry.window->MenuZoomNormal->trigger();
        // The normal item restores the design size on every screen.
        QCOMPARE(entry.window->size(), design);
    }
    void enlargedWindowStaysOnItsScreen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fullSize");
        QTest::newRow("1366 x 768") << "b 1366x768" << false;
        QTest::newRow("1280 x 1024") << "c 1280x1024" << false;
        QTest::newRow("1920 x 1080") << "a 1920x1080" << true;
    }

    // ---- the file for the agency -------------------------------------------------

    // Rows 1-3 went into file 00007; rows 4 and 5 are pending; the counter
    // stands at 7.
    static std::vector<Row> SentAndPending() {
        // Rows 1-3 carry file 00007's IntID, time and name; the file counter is set by each case
        // with SetFileCounter.
        std::vector<Row> rows;
        for (int i = 1; i <= 3; ++i)
            rows.push_back(With(ForeignerRow(i), {{"F4", "1234567890"},
                                                  {"Exported", "1"},
                                                  {"IntID", "00007"},
                                                  {"DateTime", "01.03.2025 10:00:00"},
                                                  {"Filename", "RVM1234567890_00007.xml"}}));
        rows.push_back(ForeignerRow(4));
        rows.push_back(ForeignerRow(5));
        return rows;
    }

    // F10 writes the two pending rows to file 00008 and marks them, and copies the file to a
    // folder the user chooses.
    void exportWritesThePendingRowsAndMarksThem() {
        QFETCH(QString, folder);  // chosen for the copy; "data" for the data folder
        QFETCH(bool, copied);
        Folder f(SentAndPending());
        rvm::SetFileCounter(f.folder.folders, 7);
        QTemporaryDir elsewhere;
        const QString dataFolder = QString::fromStdString(f.folder.folders.DataDirNoSlash());
        // An empty value stands for a cancelled chooser, "data" for the data folder itself, and
        // anything else for the temporary folder.
        const QString chosen = folder == QLatin1String("data") ? dataFolder
                               : folder.isEmpty()             ? QString()
                                                              : elsewhere.path();
        ScriptedPrompter prompter;
        // Yes answers the export question; the message naming the file needs an Ok, except when
        // the data folder was chosen, where none is shown.
        prompter.answers = {Answer::Yes};
        if (folder != QLatin1String("data")) prompter.answers.push_back(Answer::Ok);
        prompter.folders = {chosen};
        Entry entry;
        QStringList letters;
        QString letterGoesWith;
        // ShowLetter is replaced so no letter window opens; it records the file number with its
        // row count and the path proposed for the letter.
        entry.window->ShowLetter = [&](const QString& number, int count, const QString& file) {
            letters << number + QLatin1Char('/') + QString::number(count);
            letterGoesWith = file;
        };
        entry.Show();
        {
            // ProgressWatch covers F10 and checks that a progress window came up over the entry
            // window and went away again.
            ProgressWatch progress;
            entry.Key(Qt::Key_F10);
            QVERIFY(progress.ShownOverAndGone(entry.window.get()));
        }

        const std::vector<Prompted> messages = prompter.Messages();
        QVERIFY(!messages.empty());
        QCOMPARE(messages[0].caption, U("Създаване на файл за ЗЕФ"));
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        // The question defaults to No and counts the pending rows, 2; the word before [No] ends in
        // a Latin a, which is why that letter is a separate Latin piece.
        QCOMPARE(messages[0].defaultButton, Answer::No);
        QCOMPARE(messages[0].text,
                 U("       Потвърдете създаване на файл за ЗЕФ     \n                        с 2 РВМ !"
                   "\n\n Име на упълномощеното лице: [не е въведено]\n\n"
                   "       Ако данните ще се подават от упълномощено лице\n"
                   "       и не сте въвели името на упълномощеното лице\n"
                   "       натиснете бутон") +
                     QLatin1String("a") +
                     U(" [No], излезте на главното меню\n       и изберете Параметри"));
        // The file is named from the employer number and the counter after its increment, 7 + 1 =
        // 8, written in five digits.
        const QString name = QStringLiteral("RVM1234567890_00008.xml");
        // Choosing the data folder itself gives no second message and no letter.
        if (folder == QLatin1String("data")) {
            QCOMPARE(messages.size(), std::size_t(1));
            QVERIFY(letters.isEmpty());
        } else {
            QCOMPARE(messages.size(), std::size_t(2));
            QCOMPARE(messages[1].caption, U("Създаване на файл за ЗЕФ"));
            // The folder as the system writes it, whatever the chooser gave.
            const QString shown = QDir::toNativeSeparators(copied ? chosen : dataFolder);
            QCOMPARE(messages[1].text, U("Файлът за ЗЕФ е в ") + shown + U(" с име ") + name);
            QCOMPARE(letters, QStringList{QStringLiteral("00008/2")});
            // Saving the letter as PDF proposes the file's folder and name.
            QCOMPARE(letterGoesWith, shown + QDir::separator() + name);
        }
        // A copy appears in the temporary folder only for that row; the file is in the data folder
        // in all three rows.
        if (copied) QVERIFY(QFile::exists(elsewhere.path() + QLatin1Char('/') + name));

        // The counter is 8; rows 4 and 5 are marked and get IntID 00008, ErrLine 00001 and 00002
        // (their places in the file) and the file name, while rows 1-3 keep 00007.
        QCOMPARE(rvm::FileCounter(f.folder.folders), 8);
        QVERIFY(QFile::exists(f.folder.Data(name)));
        QCOMPARE(Column(f.folder, "Exported"), (std::vector<std::string>(5, "1")));
        QCOMPARE(Column(f.folder, "IntID"),
                 (std::vector<std::string>{"00007", "00007", "00007", "00008", "00008"}));
        QCOMPARE(Column(f.folder, "ErrLine")[3], std::string("00001"));
        QCOMPARE(Column(f.folder, "ErrLine")[4], std::string("00002"));
        QCOMPARE(Column(f.folder, "Filename")[4], name.toStdString());
        // The window stands where it stood, now on a sent record.
        QCOMPARE(entry.RecNo(), 5u);
        QCOMPARE(entry.Get<QLabel>(QStringLiteral("LabelExported"))->text(), U("включен във файл"));
        QCOMPARE(entry.Get<QLabel>(QStringLiteral("LabelFileName"))->text(), name);
    }
    void exportWritesThePendingRowsAndMarksThem_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("copied");
        QTest::newRow("chooser cancelled") << QString() << false;
        QTest::newRow("another folder") << QStringLiteral("elsewhere") << true;
        QTest::newRow("the data folder") << QStringLiteral("data") << false;
    }

    // F10 changes nothing when no row is pending or when the question is answered No.
    void exportChangesNothingWhenRefused() {
        QFETCH(bool, lastSent);  // else the user says No
        std::vector<Row> rows = SentAndPending();
        // Dropping rows 4 and 5 leaves only sent rows; the other data row answers No to the
        // question instead.
        if (lastSent) rows.pop_back(), rows.pop_back();
        Folder f(rows);
        rvm::SetFileCounter(f.folder.folders, 7);
        const QByteArray before = Bytes(f.folder.Data(kTable));
        ScriptedPrompter prompter;
        prompter.answers = {lastSent ? Answer::Ok : Answer::No};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_F10);
        if (lastSent) {
            // With nothing pending, F10 stops with this notice and asks no question.
            QCOMPARE(prompter.MessageTexts(), QStringList{U("Няма РВМ за включване в XML!    ")});
            QCOMPARE(prompter.Messages()[0].caption, U("файл за ЗЕФ"));
        }
        // Either way the table, the counter and the would-be 00008 file are untouched.
        QCOMPARE(Bytes(f.folder.Data(kTable)), before);
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QVERIFY(!QFile::exists(f.folder.Data(QStringLiteral("RVM1234567890_00008.xml"))));
    }
    void exportChangesNothingWhenRefused_data() {
        QTest::addColumn<bool>("lastSent");
        QTest::newRow("last row sent") << true;
        QTest::newRow("answered No") << false;
    }

    // Ctrl+F10 on a sent record writes that record's file again, leaving the table and the counter
    // as they were.
    void recreationWritesTheFileAgain() {
        Folder f(SentAndPending());
        rvm::SetFileCounter(f.folder.folders, 7);
        const QByteArray before = Bytes(f.folder.Data(kTable));
        ScriptedPrompter prompter;
        // Yes to the re-creation question, a cancelled folder chooser, and Ok for the closing
        // message.
        prompter.answers = {Answer::Yes, Answer::Ok};
        prompter.folders = {QString()};
        Entry entry;
        QStringList letters;
        entry.window->ShowLetter = [&](const QString& number, int count, const QString&) {
            letters << number + QLatin1Char('/') + QString::number(count);
        };
        entry.Show();
        entry.Key(Qt::Key_PageUp);
        entry.Key(Qt::Key_PageUp);  // record 3, of file 00007
        // Re-creation is offered because record 3 is sent.
        QVERIFY(entry.window->MenuRecreate->isEnabled());
        entry.Key(Qt::Key_F10, Qt::ControlModifier);
        const QString name = QStringLiteral("RVM1234567890_00007.xml");
        // The closing message shows the data folder as DataDir gives it, then the name after two
        // blanks.
        QCOMPARE(prompter.MessageTexts(),
                 (QStringList{U(" Повторно създаване файл за ЗЕФ     \n               и/или документи\n"
                                "              за група No. ") + name + U(" ?"),
                              U("Файла за ЗЕФ е в ") +
                                  QString::fromStdString(f.folder.folders.DataDir()) +
                                  U(" с име ") + U(" ") + name}));
        QCOMPARE(prompter.Messages()[1].caption, U("Повторно копиране на данни"));
        // The letter counts the three rows of file 00007, the file gets one rowenum element per
        // row, and the table, the counter and the window's record are unchanged.
        QCOMPARE(letters, QStringList{QStringLiteral("00007/3")});
        QCOMPARE(Bytes(f.folder.Data(kTable)), before);
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QCOMPARE(Bytes(f.folder.Data(name)).count("<rowenum>"), 3);
        QCOMPARE(entry.RecNo(), 3u);
    }

    // F4 (history) and F5 (unsent notices) work only while browsing a table with rows, and say so
    // otherwise.
    void inquiriesAskForABrowsedTable() {
        QFETCH(int, key);
        QFETCH(bool, editing);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        // One row for the editing case, none for the empty-table case.
        Folder f(editing ? std::vector<Row>{ForeignerRow(1)} : std::vector<Row>{});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        if (editing) {
            entry.Type("DBEdit3", U("а"));
        } else {
            // The new record of the empty table is dropped: browsing nothing.
            entry.Nav(DbNavigator::Cancel)->click();
            QCOMPARE(entry.State(), DataSetState::Browse);
        }
        // While editing, the message tells how to store first; on an empty table it says there is
        // no data.
        entry.Key(Qt::Key(key));
        QCOMPARE(prompter.MessageTexts(), QStringList{message});
        QCOMPARE(prompter.Messages()[0].caption, caption);
    }
    void inquiriesAskForABrowsedTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        const QString leave = U("Излезте от редактиране с бутон [Запис] (синя дискета) или F2");
        // The history caption names the shown person's number when there is a record, and is plain
        // when there is none.
        QTest::newRow("history, editing") << int(Qt::Key_F4) << true
                                          << U("История за 1000000001") << leave;
        QTest::newRow("unsent, editing") << int(Qt::Key_F5) << true << U("Справка неизпратени")
                                         << leave;
        QTest::newRow("history, no rows") << int(Qt::Key_F4) << false << U("История")
                                          << U("Няма въведени данни");
        QTest::newRow("unsent, no rows") << int(Qt::Key_F5) << false << U("Справка неизпратени")
                                         << U("Няма въведени данни");
    }

    // F4 and F5 each open a modal preview and leave the window on its record.
    void inquiriesShowTheirPages() {
        Folder f({ForeignerRow(1), ForeignerRow(2)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // For F4 and then F5, a 5 ms timer looks for a visible dialog other than the entry window
        // while the modal preview runs, records its title and closes it, so Key returns.
        for (Qt::Key key : {Qt::Key_F4, Qt::Key_F5}) {
            // The preview is modal: it is closed as soon as it is up.
            QString shown;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != entry.window.get() && w->isVisible() && qobject_cast<QDialog*>(w)) {
                        shown = w->windowTitle();
                        poll.stop();
                        w->close();
                        return;
                    }
            });
            poll.start(5);
            entry.Key(key);
            // A null title means no dialog was seen; after each preview the window is still on
            // record 2.
            QVERIFY2(!shown.isNull(), "no preview was shown");
            QCOMPARE(entry.RecNo(), 2u);
        }
    }

    // ---- the export's check of its rows and its question's buttons ------------------

    // Rows that never passed the check before storing reach F10: one another
    // program wrote without its dates and basis, and a second pending notice
    // with the key of an earlier one. The export stops before anything is
    // written, names the rows, and the window stands on the first of them.
    void exportStopsAtRowsThatFailTheCheck() {
        std::vector<Row> rows = SentAndPending();  // 1-3 sent, 4 and 5 pending
        // Row 6 lacks F10, F12 and F14; row 7 repeats row 4, a pending notice with the same key.
        rows.push_back(With(ForeignerRow(6), {{"F10", ""}, {"F12", ""}, {"F14", ""}}));
        rows.push_back(ForeignerRow(4));
        Folder f(rows);
        rvm::SetFileCounter(f.folder.folders, 7);
        const QByteArray before = Bytes(f.folder.Data(kTable));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        // The window opens on the last row, 7.
        QCOMPARE(entry.RecNo(), 7u);
        entry.Key(Qt::Key_F10);

        const std::vector<Prompted> messages = prompter.Messages();
        // The file is not offered: no question before the refusal.
        QCOMPARE(messages.size(), std::size_t(1));
        QCOMPARE(messages[0].caption, U("Създаване на файл за ЗЕФ"));
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        // The refusal counts the failing rows and names each by row number and personal number
        // with its reason: catalogue error 11 for row 6, the duplicated row 4 for row 7. It ends
        // by asking to fix or delete them.
        QCOMPARE(messages[0].text,
                 U("Файлът за ЗЕФ не е създаден: 2 РВМ не са преминали проверката:\n"
                   "Ред 6, ЕГН 1000000006: ") +
                     QString::fromUtf8(rvm::ErrorCatalogue(11).message.data(),
                                       qsizetype(rvm::ErrorCatalogue(11).message.size())) +
                     U("\nРед 7, ЕГН 1000000004: дублира РВМ на ред 4\n"
                       "Поправете или изтрийте тези РВМ и създайте файла отново."));
        // Nothing was written, neither table nor counter nor file, and the window has moved to row
        // 6, the first one named.
        QCOMPARE(Bytes(f.folder.Data(kTable)), before);
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QVERIFY(!QFile::exists(f.folder.Data(QStringLiteral("RVM1234567890_00008.xml"))));
        QCOMPARE(entry.RecNo(), 6u);
        QCOMPARE(entry.Field("F5"), QStringLiteral("1000000006"));
    }

    // The question tells the user to press "No": its buttons read Yes and No,
    // No in focus.
    void exportQuestionShowsTheButtonsItNames() {
        // The question that refers to [No] has buttons labelled Yes and No, with No as the
        // default.
        Folder f(SentAndPending());
        rvm::SetFileCounter(f.folder.folders, 7);
        ScriptedPrompter prompter;
        prompter.answers = {Answer::No};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_F10);
        const std::vector<Prompted> messages = prompter.Messages();
        QCOMPARE(messages.size(), std::size_t(1));
        // The button labels are checked as the prompter received them, beside the default.
        QVERIFY(messages[0].text.contains(QStringLiteral("[No]")));
        QCOMPARE(messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(messages[0].defaultButton, Answer::No);
        QCOMPARE(messages[0].labels.yes, QStringLiteral("Yes"));
        QCOMPARE(messages[0].labels.no, QStringLiteral("No"));
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
    }
};

// QTEST_MAIN runs initMain before the application is created and then runs the slots; the moc
// include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DataEntryDlgTest)
#include "data_entry_dlg_test.moc"
