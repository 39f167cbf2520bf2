// The Art. 123 entry window, driven with key presses and clicks over a
// temporary program folder with the shipped classifier database.

#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include "core/art123/art123_file.h"
#include "core/employers/active_employer.h"
#include "core/notifications/notification_tables.h"
#include "core/records/layouts.h"
#include "core/validation/error_catalogue.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/common/application.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_grid.h"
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
using Strings = std::vector<std::string>;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kTable = "UTD123_2025.DBF";

const QString kLocked = U("Промени по изпратен РВМ не са позволени!");
const QString kCloseQuestion = U("Изход от въвеждане, сигурни ли сте ?");
const QString kOfferDelete = U("Празен ред или некоректни данни, да изтрия ли реда ?    ");
const QString kDuplicate = U("Дублиран ЕГН ...   ");
const QString kSameEmployers =
    U("            Булстатите на \rпредишния и новия работодател   \r      трябва да са различни");

Row With(Row row, const Row& changes) {
    for (const auto& [name, value] : changes) {
        auto at = std::find_if(row.begin(), row.end(), [&](const auto& p) { return p.first == name; });
        if (at != row.end()) at->second = value;
        else row.emplace_back(name, value);
    }
    return row;
}

// A complete pending notification of the active employer's batch, of the
// person whose number ends in `i` (a foreigner's number: any ten digits).
Row PendingRow(int i) {
    return {{"F1", "01"},
            {"F2", "0"},
            {"F3", "5"},
            {"F4", "121759222"},
            {"F5", "1234567890"},
            {"F6", QStringLiteral("10000000%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
            {"F7", "2"},
            {"F8", "Иван"},
            {"F9", "Петров"},
            {"F10", "Иванов"},
            {"F11", "01.02.2020"},
            {"F12", "01"},
            {"F13", "01.03.2025"},
            {"F14", "68134"},
            {"F14A", "гр.София,общ.Столична,обл.София (столица)"},
            {"ErrFlag", "0"},
            {"ErrLine", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')).toStdString()}};
}

// The same sent with file `number` ("00007").
Row SentRow(int i, const std::string& number = "00007") {
    return With(PendingRow(i), {{"Exported", "1"},
                                {"IntID", number},
                                {"DateTime", "01.03.2025 10:00:00"},
                                {"Filename", "RVM123_1234567890-" + number + ".xml"}});
}

Strings Column(const GuiProgramFolder& folder, const char* column) {
    return rvm::test::ColumnOf(folder.DataPath(kTable), column);
}

// Every column of every live row: what a change of any row would show in.
std::vector<Strings> Rows(const GuiProgramFolder& folder) {
    std::vector<Strings> columns;
    for (const std::string& spec : rvm::Art123FieldSpecs())
        columns.push_back(Column(folder, spec.substr(0, spec.find(';')).c_str()));
    return columns;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records the table file holds, deleted ones included (its header's count).
quint32 RecordsInFile(const GuiProgramFolder& folder) {
    const QByteArray bytes = Bytes(folder.Data(QString::fromLatin1(kTable)));
    if (bytes.size() < 8) return 0;
    return quint32(quint8(bytes[4])) | quint32(quint8(bytes[5])) << 8 |
           quint32(quint8(bytes[6])) << 16 | quint32(quint8(bytes[7])) << 24;
}

struct Folder {
    explicit Folder(const std::vector<Row>& rows = {}) {
        folder.WriteCompleteSettings();
        folder.CopyShippedData();
        rvm::CreateArt123Table(folder.folders, kTable);
        for (const Row& row : rows) rvm::test::AddRow(folder.DataPath(kTable), row);
    }
    GuiProgramFolder folder;
};

// Every prompt takes the focus as a real message box does: the window under
// it loses its focus while the box is up, and what was to be deleted later
// is deleted meanwhile.
void LikeRealBoxes(ScriptedPrompter& prompter) {
    prompter.onPrompt = [](const Prompted&) {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        if (!QTest::qWaitForWindowActive(&box)) qWarning("the box is not active");
    };
}

// The window as the program makes it, with its calendar and pick lists.
class Entry {
public:
    Entry() {
        window = std::make_unique<TDataEntry2Dlg>(
            Art123Pickers{&calendar, &contractBases, &settlements}, duplicates);
        window->ShowLetter = [this](const QString& number, int count, const QString& file) {
            letters << number + QLatin1Char('/') + QString::number(count);
            letterGoesWith = file;
        };
    }

    void Show() {
        window->show();
        Activate();
    }
    void Activate() {
        if (window->isActiveWindow()) return;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("the entry window is not active");
    }
    DataSetState State() const { return window->DataSet().State(); }
    std::uint32_t RecNo() const { return window->DataSet().RecNo(); }
    QString Field(const char* name) const {
        return rvm::gui::FromCp1251(window->DataSet().FieldText(name));
    }
    DbGrid* Grid() const { return window->DBGrid1; }

    void Focus(QWidget* control) {
        Activate();
        control->setFocus();
    }
    // A key to the control that has the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Activate();
        QWidget* target = QApplication::focusWidget();
        if (!target) target = window.get();
        QTest::keyClick(target, key, modifiers);
    }
    // Chooses the item of `text` of a header list with the keyboard.
    void Choose(QComboBox* box, const QString& text) {
        const int item = box->findText(text);
        if (item < 0) qFatal("no item \"%s\"", qPrintable(text));
        Focus(box);
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < item; ++i) QTest::keyClick(box, Qt::Key_Down);
    }
    // Goes to the cell of grid column `column` in the current row and types
    // `text` into it, then hands the cell over with Enter.
    // The first key opens the cell's editor with the key in place of the
    // cell's text.
    void TypeCell(int column, const QString& text) {
        Focus(Grid());
        Grid()->SetSelectedColumn(column);
        for (const QChar ch : text) TypeText(QApplication::focusWidget(), QString(ch));
        QWidget* editor = QApplication::focusWidget();
        if (editor != Grid()) QTest::keyClick(editor, Qt::Key_Return);
        Focus(Grid());
    }

    // Ctrl+Ins, then the contract date from the calendar: the new row is
    // stored without the check, carrying the header and the date alone.
    void HalfFilledNewRow() {
        Key(Qt::Key_Insert, Qt::ControlModifier);
        OnceVisible(&calendar, [this] { calendar.OKBtn->click(); });
        window->PopupCalBtn2->click();
    }

    TBrDateForm calendar;
    TLookupForm3 contractBases;
    TForm2 settlements;
    QStringList letters;
    QString letterGoesWith;  // the file the last letter was for
    rvm::DuplicateIndex duplicates;
    std::unique_ptr<TDataEntry2Dlg> window;
};

}  // namespace

class DataEntry2DlgTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qApp->installEventFilter(new ApplicationKeys(qApp)); }

    void gridShowsItsColumns() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        struct Expected {
            const char* title;
            int width;  // -1: the grid's own
            bool readOnly;
        };
        const Expected columns[] = {
            {"6.ЕГН/ЛНЧ,ЛН/Сл.№ от ЗЕФ", 151, false},
            {"0/2", 35, false},
            {"7.1.Флаг", 52, true},
            {"8.Име", 114, false},
            {"9.Презиме", 129, false},
            {"10.Фамилия", 145, false},
            {"11. Дата на сключване на трудовия договор или на издаване акта за назначаване", 80,
             false},
            {"12. Основание на трудовия договор/ на акта за назначаване", 80, true},
            {"14.Код по ЕКАТТЕ", -1, false},
            {"14A.Нас.място, община, област", -1, false},
        };
        DbGrid* grid = entry.Grid();
        QCOMPARE(grid->model()->columnCount(), int(std::size(columns)));
        for (int i = 0; i < int(std::size(columns)); ++i) {
            QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(), U(columns[i].title));
            // A column too narrow for its wrapped title is wider.
            if (columns[i].width >= 0 && i != 6 && i != 7)
                QCOMPARE(grid->columnWidth(i), columns[i].width);
            else if (columns[i].width >= 0)
                QVERIFY(grid->columnWidth(i) > columns[i].width);
            QCOMPARE(grid->Columns()[std::size_t(i)].readOnly, columns[i].readOnly);
        }
        QCOMPARE(grid->Columns()[1].pickList, (QStringList{U("0-ЕГН"), U("2-ЛНЧ")}));
        QCOMPARE(grid->model()->index(0, 2).data().toString(), U("ЛНЧ"));
        QVERIFY(entry.window->CheckBox1->isChecked());
        QVERIFY(!entry.window->DBNavigator1->ButtonOf(DbNavigator::Copy)->isVisible());
        QCOMPARE(entry.window->LabelF5->text(), QStringLiteral("1234567890"));
        QCOMPARE(entry.window->LabelKind->text(), U("Трудово правоотношение"));
        QCOMPARE(entry.window->LabelBasis->text(),
                 U("Смяна на собственика на предприятието или на обособена част от него"));
        QCOMPARE(entry.window->focusWidget(), static_cast<QWidget*>(grid));
    }

    // No title of the grid is cut off: each fits its column and the
    // header's height, drawn bold as the selected column's is.
    void gridTitlesAreWhole() {
        QFETCH(bool, enlarged);
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        if (enlarged) entry.window->MenuZoomMax->trigger();
        QHeaderView* header = entry.Grid()->horizontalHeader();
        QFont font = header->font();
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int flags = int(header->defaultAlignment());
        for (int i = 0; i < header->count(); ++i) {
            const QString title = entry.Grid()->model()->headerData(i, Qt::Horizontal).toString();
            const QRect section(0, 0, header->sectionSize(i) - 4, header->height() - 2);
            const QRect needed = metrics.boundingRect(section, flags, title);
            QVERIFY2(section.contains(needed), qPrintable(title));
        }
    }
    void gridTitlesAreWhole_data() {
        QTest::addColumn<bool>("enlarged");
        QTest::newRow("normal size") << false;
        QTest::newRow("enlarged") << true;
    }

    // Each header caption ends before the box beside it.
    void headerCaptionsEndBeforeTheirBoxes() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        const std::pair<const char*, QWidget*> rows[] = {
            {"Label1", entry.window->DBComboBox3}, {"Label2", entry.window->DBComboBox1},
            {"Label3", entry.window->DBComboBox2}, {"Label4", entry.window->DBEdit1},
            {"Label5", entry.window->LabelF5},     {"Label13", entry.window->DBEdit3}};
        for (const auto& [name, box] : rows) {
            auto* label = entry.window->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label, name);
            const int textEnd = label->x() + label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(textEnd < box->x(), qPrintable(label->text()));
        }
    }

    // F1 opens the help page at the topic of the control in focus.
    void helpTopics() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        const std::pair<QWidget*, int> topics[] = {
            {entry.window->DBComboBox3, 201}, {entry.window->DBComboBox1, 201},
            {entry.window->DBComboBox2, 202}, {entry.window->DBEdit1, 203},
            {entry.window->DBEdit3, 205},     {entry.Grid(), 200}};
        for (const auto& [control, topic] : topics) {
            entry.Focus(control);
            entry.Key(Qt::Key_F1);
            QVERIFY(!prompter.shown.empty());
            QCOMPARE(prompter.shown.back().kind, Prompted::Kind::Help);
            QCOMPARE(prompter.shown.back().helpContext, topic);
        }
    }

    // Enlarging scales the window by 130/100; restoring gives back its size.
    void zoomScalesTheWindow() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        const QSize size = entry.window->size();
        const QRect grid = entry.Grid()->geometry();
        entry.window->MenuZoomMax->trigger();
        QCOMPARE(entry.window->size(), QSize(size.width() * 130 / 100, size.height() * 130 / 100));
        QCOMPARE(entry.Grid()->width(), grid.width() * 130 / 100);
        QVERIFY(!entry.window->MenuZoomMax->isEnabled());
        entry.window->MenuZoomNormal->trigger();
        QCOMPARE(entry.window->size(), size);
        QCOMPARE(entry.Grid()->geometry(), grid);
    }

    // A changed header goes into every row after the last sent one; a
    // pending row before it belongs to no batch and keeps its value.
    void batchTakesAChangedHeader() {
        Folder f({PendingRow(1), SentRow(2), PendingRow(3), PendingRow(4), PendingRow(5)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        entry.Choose(entry.window->DBComboBox1, QStringLiteral("1"));
        QCOMPARE(entry.window->LabelCorrection->text(), U("Коригиране"));
        entry.Key(Qt::Key_Tab);
        QCOMPARE(Column(f.folder, "F2"), (Strings{"0", "0", "1", "1", "1"}));
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.RecNo(), 5u);
        QVERIFY(prompter.shown.empty());
    }

    // "11" is one of the bases the validator reads by its first digit; the
    // store also names the settlement by its code and numbers the row.
    void basisElevenIsStored() {
        Folder f({PendingRow(9), With(PendingRow(1), {{"F14A", ""}, {"ErrLine", ""}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        entry.Choose(entry.window->DBComboBox2, QStringLiteral("11"));
        QCOMPARE(entry.window->LabelBasis->text(),
                 U("Фактическа промяна на работодателя или органа по назначаване"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        // The basis is the batch's, as leaving its list would have spread it.
        QCOMPARE(Column(f.folder, "F3"), (Strings{"11", "11"}));
        QCOMPARE(Column(f.folder, "ErrLine"), (Strings{"00009", "00002"}));
        f.folder.KeepTable(kTable, "typed123.dbf");
        QCOMPARE(Column(f.folder, "F14A")[1],
                 std::string("гр.София,общ.Столична,обл.София (столица)"));
        QVERIFY(prompter.shown.empty());
    }

    // The save check's refusals: the message, the row kept in editing and
    // the focus where the fault is.
    void saveIsRefused() {
        QFETCH(QString, control);  // where the change is typed
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, focus);
        QFETCH(int, gridColumn);
        Folder f({PendingRow(1), PendingRow(2)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        const QByteArray before = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        if (control == QLatin1String("DBEdit1")) {
            DbEdit* edit = entry.window->DBEdit1;
            entry.Focus(edit);
            for (int i = 0; i < 9; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
            TypeText(edit, typed);
        } else {
            entry.TypeCell(control.toInt(), typed);
        }
        QCOMPARE(entry.State(), DataSetState::Edit);
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList{message});
        QCOMPARE(prompter.Messages()[0].caption, caption);
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (gridColumn >= 0) QCOMPARE(entry.Grid()->SelectedColumn(), gridColumn);
        if (control == QLatin1String("DBEdit1")) {
            // A header value reaches the batch before the row is checked, as
            // leaving its box does; the row itself stays refused.
            QCOMPARE(Column(f.folder, "F4"), Strings(2, typed.toStdString()));
        } else {
            QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), before);
        }
    }
    void saveIsRefused_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("gridColumn");
        QTest::newRow("the new employer as the previous one")
            << "DBEdit1" << "1234567890" << kSameEmployers << QString() << "DBEdit1" << -1;
        // Row 2 takes row 1's person.
        QTest::newRow("another pending row's person")
            << "0" << "1000000001" << kDuplicate << U("Информация") << "DBGrid1" << 0;
        QTest::newRow("a first name in Latin letters")
            << "3" << "Ivan" << U("Некоректно Име на наетото лице  \r") << U("Задължителни полета") << "DBGrid1"
            << 3;
    }

    // Two pending rows of one person, made elsewhere: the first may be
    // stored again, the second not; a person sent earlier is no duplicate.
    void duplicatesAmongPendingRowsOnly() {
        Row first = PendingRow(1);
        Folder f({first, With(PendingRow(2), {{"F6", "1000000001"}}), SentRow(3),
                  With(PendingRow(4), {{"F6", "1000000003"}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        // The window shows the pending rows 1, 2 and 4; it stands on 4.
        entry.TypeCell(3, U("Петър"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        entry.window->DataSet().First();
        entry.TypeCell(3, U("Петър"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, "F8"), (Strings{"Петър", "Иван", "Иван", "Петър"}));
        QVERIFY(prompter.shown.empty());

        prompter.answers = {Answer::Ok};
        entry.window->DataSet().Next();
        QCOMPARE(entry.RecNo(), 2u);
        entry.TypeCell(3, U("Петър"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList{kDuplicate});
        QCOMPARE(entry.State(), DataSetState::Edit);
    }

    // A new row takes the batch's header; after a sent last row a new batch
    // begins with only the previous employer and the date kept.
    void newRowTakesTheBatchHeader() {
        QFETCH(bool, lastSent);
        QFETCH(QStringList, header);  // F1, F2, F3, F4, F5, F13 of the new row
        Folder f({lastSent ? SentRow(1) : PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        if (lastSent) {
            entry.window->DataSet().Cancel();  // the empty view's new row
            entry.window->CheckBox1->click();
        }
        entry.Key(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(entry.State(), DataSetState::Insert);
        QStringList got;
        for (const char* column : {"F1", "F2", "F3", "F4", "F5", "F13"}) got << entry.Field(column);
        QCOMPARE(got, header);
        QCOMPARE(entry.window->LabelF5->text(), QStringLiteral("1234567890"));
        QCOMPARE(entry.window->LabelKind->text(), QString());
        QVERIFY(!entry.window->DBNavigator1->ButtonOf(DbNavigator::First)->isEnabled());
        QVERIFY(prompter.shown.empty());
    }
    void newRowTakesTheBatchHeader_data() {
        QTest::addColumn<bool>("lastSent");
        QTest::addColumn<QStringList>("header");
        QTest::newRow("pending last row")
            << false
            << QStringList{"01", "0", "5", "121759222", "1234567890", "01.03.2025"};
        QTest::newRow("sent last row")
            << true << QStringList{"", "", "", "121759222", "1234567890", "01.03.2025"};
    }

    // The pick lists write into the current row: the basis of the contract
    // (also "07", refused only in the other window) and the settlement with
    // its text.
    void pickListsFillTheRow() {
        Folder f({With(PendingRow(1), {{"F12", ""}, {"F14", ""}, {"F14A", ""}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QVERIFY(entry.contractBases.OpenOn(QStringLiteral("07")));
        OnceVisible(&entry.contractBases,
                    [&] { QTest::keyClick(entry.contractBases.Grid, Qt::Key_Return); });
        entry.window->BitBtn1->click();
        QVERIFY(entry.settlements.OpenOn(QStringLiteral("68134")));
        OnceVisible(&entry.settlements,
                    [&] { QTest::keyClick(entry.settlements.Grid, Qt::Key_Return); });
        entry.window->BitBtn2->click();
        QCOMPARE(entry.State(), DataSetState::Edit);
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, "F12"), Strings{"07"});
        QCOMPARE(Column(f.folder, "F14"), Strings{"68134"});
        QCOMPARE(Column(f.folder, "F14A"), Strings{"гр.София,общ.Столична,обл.София (столица)"});
        QVERIFY(prompter.shown.empty());
    }

    // Search looks in the grid's column from the first row; find next goes
    // on from the current row.
    void searchAndFindNext() {
        Folder f({PendingRow(1), With(PendingRow(2), {{"F10", "Георгиев"}}), PendingRow(3)});
        ScriptedPrompter prompter;
        prompter.lines = {QStringLiteral("Ив")};
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.Focus(entry.Grid());
        entry.Grid()->SetSelectedColumn(5);
        entry.Key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(entry.RecNo(), 1u);
        entry.Key(Qt::Key_F3);
        QCOMPARE(entry.RecNo(), 3u);
        entry.Key(Qt::Key_F3);
        QCOMPARE(entry.RecNo(), 3u);
        QCOMPARE(prompter.MessageTexts(), QStringList{U("Няма други записи с [Ив]     ")});
        QCOMPARE(entry.window->Criterion(), U("Ив"));
    }

    // Esc on the new row of an empty table: the row is given up, and the
    // window asks before it closes.
    // Kept, the row stays being inserted, and the close question still
    // follows, the focus being outside the grid.
    void escOnAnEmptyNewRow() {
        QFETCH(bool, giveUp);
        Folder f;
        ScriptedPrompter prompter;
        prompter.answers = {giveUp ? Answer::Yes : Answer::No, giveUp ? Answer::Yes : Answer::No};
        Entry entry;
        entry.Show();
        QCOMPARE(entry.State(), DataSetState::Insert);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry.window->DBComboBox1));
        entry.Key(Qt::Key_Escape);
        QCOMPARE(prompter.MessageTexts(), (QStringList{kOfferDelete, kCloseQuestion}));
        QCOMPARE(prompter.Messages()[0].caption, U("Внимание !"));
        QCOMPARE(prompter.Messages()[1].caption,
                 U("РВМ за промяна на работодател по чл.123 от КТ"));
        QCOMPARE(entry.window->isVisible(), !giveUp);
        if (!giveUp) QCOMPARE(entry.State(), DataSetState::Insert);
        QCOMPARE(RecordsInFile(f.folder), 0u);
    }
    void escOnAnEmptyNewRow_data() {
        QTest::addColumn<bool>("giveUp");
        QTest::newRow("given up and left") << true;
        QTest::newRow("kept, and staying") << false;
    }

    // A new row stored without the check and left another way than by
    // storing it: the user is offered its deletion; kept, the row stays
    // being changed and whatever would have left it does not happen.
    void halfFilledRowIsNotLeftBehind() {
        QFETCH(QString, way);
        QFETCH(bool, deleted);
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        if (way == QLatin1String("F3")) {
            // A criterion to go on with.
            prompter.lines = {QStringLiteral("1000000001")};
            entry.Focus(entry.Grid());
            entry.Key(Qt::Key_F, Qt::ControlModifier);
            prompter.shown.clear();
        }
        entry.HalfFilledNewRow();
        QCOMPARE(RecordsInFile(f.folder), 2u);
        QCOMPARE(entry.State(), DataSetState::Edit);
        QVERIFY(prompter.shown.empty());

        prompter.answers = {deleted ? Answer::Yes : Answer::No};
        if (way == QLatin1String("Ctrl+Ins")) {
            entry.Key(Qt::Key_Insert, Qt::ControlModifier);
        } else if (way == QLatin1String("another row clicked")) {
            const QRect row = entry.Grid()->visualRect(entry.Grid()->model()->index(0, 3));
            QTest::mouseClick(entry.Grid()->viewport(), Qt::LeftButton, {}, row.center());
        } else if (way == QLatin1String("Ctrl+F")) {
            if (deleted) prompter.lines = {QStringLiteral("1000000001")};
            entry.Focus(entry.Grid());
            entry.Key(Qt::Key_F, Qt::ControlModifier);
        } else if (way == QLatin1String("F3")) {
            // Deleted, the search goes on from the last row, the only one.
            if (deleted) prompter.answers.push_back(Answer::Ok);
            entry.Key(Qt::Key_F3);
        } else if (way == QLatin1String("the bar's Cancel")) {
            entry.window->DBNavigator1->ButtonOf(DbNavigator::Cancel)->click();
        } else if (way == QLatin1String("the view box")) {
            entry.window->CheckBox1->click();
            QCOMPARE(entry.window->CheckBox1->isChecked(), !deleted);
        } else if (way == QLatin1String("leaving the window")) {
            // Kept when it was offered by the exit routine, the row is
            // offered again once the user confirms leaving.
            prompter.answers = {Answer::No, Answer::Yes, deleted ? Answer::Yes : Answer::No};
            entry.Focus(entry.window->DBEdit3);
            entry.Key(Qt::Key_Escape);
            QCOMPARE(prompter.MessageTexts(), (QStringList{kOfferDelete, kCloseQuestion, kOfferDelete}));
            QCOMPARE(entry.window->isVisible(), !deleted);
        }
        if (way != QLatin1String("leaving the window")) {
            QStringList expected{kOfferDelete};
            if (way == QLatin1String("F3") && deleted)
                expected << U("Няма други записи с [1000000001]     ");
            QCOMPARE(prompter.MessageTexts(), expected);
            QCOMPARE(prompter.Messages()[0].caption, U("Внимание !"));
        }
        QCOMPARE(RecordsInFile(f.folder), deleted ? 1u : 2u);
        QCOMPARE(Column(f.folder, "F6"), deleted ? Strings{"1000000001"} : (Strings{"1000000001", ""}));
        if (!deleted) {
            QCOMPARE(entry.State(), DataSetState::Edit);
            QCOMPARE(entry.RecNo(), 2u);
        } else if (way == QLatin1String("Ctrl+Ins")) {
            QCOMPARE(entry.State(), DataSetState::Insert);
        } else if (way == QLatin1String("Ctrl+F")) {
            QCOMPARE(entry.RecNo(), 1u);
        }
    }
    void halfFilledRowIsNotLeftBehind_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("deleted");
        for (const char* way : {"Ctrl+Ins", "another row clicked", "Ctrl+F", "F3", "the bar's Cancel",
                                "the view box", "leaving the window"}) {
            QTest::addRow("%s, deleted", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, kept", way) << QString::fromLatin1(way) << false;
        }
    }

    // Cancel gives a stored row its stored values back, also when its
    // change made it another pending row's duplicate; only a new row stored
    // unchecked meanwhile is offered for deletion.
    void cancelGivesAStoredRowBack() {
        Folder f({PendingRow(1), PendingRow(2)});
        const std::vector<Strings> before = Rows(f.folder);
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.TypeCell(0, QStringLiteral("1000000001"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(prompter.MessageTexts(), QStringList{kDuplicate});
        entry.window->DBNavigator1->ButtonOf(DbNavigator::Cancel)->click();
        QCOMPARE(prompter.MessageTexts(), QStringList{kDuplicate});
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Field("F6"), QStringLiteral("1000000002"));
        QCOMPARE(Rows(f.folder), before);
    }

    // A new row takes the typing in its first cell, wherever the focus was:
    // here on the button bar's neighbours after a pick list.
    void newRowTakesTheTyping() {
        QFETCH(QString, way);
        Folder f({With(PendingRow(1), {{"F12", ""}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QVERIFY(entry.contractBases.OpenOn(QStringLiteral("07")));
        OnceVisible(&entry.contractBases,
                    [&] { QTest::keyClick(entry.contractBases.Grid, Qt::Key_Return); });
        entry.window->BitBtn1->click();
        if (way == QLatin1String("Ctrl+Ins from an open cell")) {
            // The name typed into the open cell goes with the row it is in.
            entry.Focus(entry.Grid());
            entry.Grid()->SetSelectedColumn(3);
            for (const QChar ch : U("Петър")) TypeText(QApplication::focusWidget(), QString(ch));
            entry.Key(Qt::Key_Insert, Qt::ControlModifier);
            QCOMPARE(Column(f.folder, "F8"), Strings{"Петър"});
        } else {
            entry.Key(Qt::Key_F2);
            QCOMPARE(entry.State(), DataSetState::Browse);
            if (way == QLatin1String("the bar's New"))
                entry.window->DBNavigator1->ButtonOf(DbNavigator::New)->click();
            else
                entry.Key(Qt::Key_Insert, Qt::ControlModifier);
        }
        QCOMPARE(Column(f.folder, "F12"), Strings{"07"});
        QCOMPARE(entry.State(), DataSetState::Insert);
        for (const QChar ch : QStringLiteral("1000000009"))
            TypeText(QApplication::focusWidget(), QString(ch));
        entry.Key(Qt::Key_Return);
        QCOMPARE(entry.Field("F6"), QStringLiteral("1000000009"));
        QVERIFY(prompter.shown.empty());
    }
    void newRowTakesTheTyping_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"Ctrl+Ins", "the bar's New", "Ctrl+Ins from an open cell"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // Esc asks the close question once, wherever the focus was, also when
    // the box that asks takes the focus away meanwhile.
    void escAsksToCloseOnce() {
        QFETCH(QString, focus);
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        LikeRealBoxes(prompter);
        prompter.answers = {Answer::No};
        Entry entry;
        entry.Show();
        entry.Focus(entry.window->findChild<QWidget*>(focus));
        entry.Key(Qt::Key_Escape);
        QCOMPARE(prompter.MessageTexts(), QStringList{kCloseQuestion});
        QVERIFY(entry.window->isVisible());
    }
    void escAsksToCloseOnce_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("in the grid") << "DBGrid1";
        QTest::newRow("in a header box") << "DBEdit1";
    }

    // The header as the boxes show it, though the focus is still in the
    // box, is what the batch and the file get: F10, F2, the bar's store and
    // Esc take it as leaving the box would.
    void shownHeaderIsTaken() {
        QFETCH(QString, way);
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QByteArray, element);
        Folder f({PendingRow(1), PendingRow(2)});
        rvm::SetFileCounter(f.folder.folders, 7);
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        if (box == QLatin1String("DBEdit1")) {
            DbEdit* edit = entry.window->DBEdit1;
            entry.Focus(edit);
            for (int i = 0; i < 9; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
            TypeText(edit, value);
        } else {
            entry.Choose(entry.window->DBComboBox1, value);
        }
        QCOMPARE(entry.State(), DataSetState::Edit);
        if (way == QLatin1String("F10")) {
            prompter.answers = {Answer::Yes};
            prompter.folders = {QString::fromStdString(f.folder.folders.DataDirNoSlash())};
            entry.Key(Qt::Key_F10);
            const QByteArray file =
                Bytes(f.folder.Data(QStringLiteral("RVM123_1234567890-00008.xml")));
            QVERIFY2(file.contains(element), file.constData());
        } else if (way == QLatin1String("F2")) {
            entry.Key(Qt::Key_F2);
        } else if (way == QLatin1String("the bar's store")) {
            entry.window->DBNavigator1->ButtonOf(DbNavigator::Post)->click();
        } else {
            prompter.answers = {Answer::No};
            entry.Key(Qt::Key_Escape);
            QCOMPARE(prompter.MessageTexts(), QStringList{kCloseQuestion});
        }
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, column.toLatin1().constData()),
                 Strings(2, value.toStdString()));
        QCOMPARE(QApplication::focusWidget()->objectName(), box);
    }
    void shownHeaderIsTaken_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("element");
        for (const char* way : {"F10", "F2", "the bar's store", "Esc"}) {
            QTest::addRow("%s, previous employer", way)
                << way << "DBEdit1" << "131468980" << "F4"
                << QByteArray("<formereik>131468980</formereik>");
            QTest::addRow("%s, correction code", way)
                << way << "DBComboBox1" << "1" << "F2"
                << QByteArray("<codecorrection>1</codecorrection>");
        }
    }

    // A sent row takes no change: its header lists do not open, its cells
    // and its deletion are refused.
    void sentRowIsLocked() {
        Folder f({SentRow(1)});
        const QByteArray before = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok};
        Entry entry;
        entry.Show();
        // All rows shown: the sent one is the last.
        entry.window->CheckBox1->click();
        QCOMPARE(entry.RecNo(), 1u);
        QCOMPARE(entry.window->LabelExported->text(), U("включен във файл"));
        for (DbComboBox* list :
             {entry.window->DBComboBox3, entry.window->DBComboBox1, entry.window->DBComboBox2}) {
            const QString value = list->currentText();
            list->showPopup();
            QCOMPARE(list->currentText(), value);
        }
        entry.TypeCell(3, U("П"));
        entry.Key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(prompter.MessageTexts(), (QStringList{kLocked, kLocked, kLocked, kLocked,
                                                       U("Не може да изтривате изпратени данни!")}));
        QCOMPARE(prompter.Messages()[4].caption, U("Изтриване на запис"));
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), before);
    }

    // Every way into a change of a sent row ends at the one warning: nothing
    // opens, nothing is written, and the window goes on.
    void sentRowRefusesEveryEdit() {
        QFETCH(QString, way);
        Folder f({SentRow(1)});
        const QByteArray before = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        ScriptedPrompter prompter;
        LikeRealBoxes(prompter);
        if (way != QLatin1String("Enter on a cell")) prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.window->CheckBox1->click();  // all rows, as after an export
        QCOMPARE(entry.window->LabelExported->text(), U("включен във файл"));
        bool calendarShown = false;
        OnceVisible(&entry.calendar, [&] {
            calendarShown = true;
            entry.calendar.reject();
        });
        bool listShown = false;
        for (QDialog* list : {static_cast<QDialog*>(&entry.contractBases),
                              static_cast<QDialog*>(&entry.settlements)})
            OnceVisible(list, [&listShown, list] {
                listShown = true;
                list->reject();
            });
        if (way == QLatin1String("a letter in a cell, then Enter twice")) {
            entry.Focus(entry.Grid());
            entry.Grid()->SetSelectedColumn(3);
            TypeText(entry.Grid(), U("П"));
            entry.Key(Qt::Key_Return);
            entry.Key(Qt::Key_Return);
        } else if (way == QLatin1String("Enter on a cell")) {
            entry.Focus(entry.Grid());
            entry.Grid()->SetSelectedColumn(4);
            entry.Key(Qt::Key_Return);
        } else if (way == QLatin1String("a double click on a cell")) {
            const QRect cell = entry.Grid()->visualRect(entry.Grid()->model()->index(0, 4));
            entry.Activate();
            QTest::mouseClick(entry.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(entry.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (way == QLatin1String("the identifier kind's key")) {
            entry.Focus(entry.Grid());
            entry.Grid()->SetSelectedColumn(1);
            TypeText(entry.Grid(), QStringLiteral("0"));
        } else if (way == QLatin1String("typing the previous employer")) {
            entry.Focus(entry.window->DBEdit1);
            TypeText(entry.window->DBEdit1, QStringLiteral("1"));
        } else if (way == QLatin1String("pasting the date of the change")) {
            QApplication::clipboard()->setText(QStringLiteral("02.03.2025"));
            entry.Focus(entry.window->DBEdit3);
            entry.window->DBEdit3->selectAll();
            entry.window->DBEdit3->paste();  // as the box's own menu does
        } else if (way == QLatin1String("a header list")) {
            entry.Focus(entry.window->DBComboBox1);
            entry.Key(Qt::Key_Down);
        } else if (way == QLatin1String("the contract date's calendar")) {
            entry.window->PopupCalBtn2->click();
        } else if (way == QLatin1String("the change date's calendar")) {
            entry.window->PopupCalBtn1->click();
        } else if (way == QLatin1String("the basis button")) {
            entry.window->BitBtn1->click();
        } else if (way == QLatin1String("the settlement button")) {
            entry.window->BitBtn2->click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Opening a cell with Enter changes nothing: nothing to refuse.
        const bool refused = way != QLatin1String("Enter on a cell");
        QCOMPARE(prompter.MessageTexts(), refused ? QStringList{kLocked} : QStringList());
        QVERIFY(!calendarShown);
        QVERIFY(!listShown);
        QVERIFY(!entry.Grid()->viewport()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.window->DBEdit1->text(), QStringLiteral("121759222"));
        QCOMPARE(entry.window->DBEdit3->text(), QStringLiteral("01.03.2025"));
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), before);
        QVERIFY(entry.window->isVisible());
    }
    void sentRowRefusesEveryEdit_data() {
        QTest::addColumn<QString>("way");
        for (const char* way :
             {"a letter in a cell, then Enter twice", "Enter on a cell", "a double click on a cell",
              "the identifier kind's key",
              "typing the previous employer", "pasting the date of the change", "a header list",
              "the contract date's calendar", "the change date's calendar", "the basis button",
              "the settlement button"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    // The F11 calendar opens on the row's date, or on today without one.
    void contractDateCalendarPreset() {
        QFETCH(QString, stored);
        QFETCH(QDate, shown);
        Folder f({With(PendingRow(1), {{"F11", stored.toStdString()}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        QDate opened;
        OnceVisible(&entry.calendar, [&] {
            opened = entry.calendar.ShownDate();
            entry.calendar.reject();
        });
        entry.window->PopupCalBtn2->click();
        QCOMPARE(opened, shown);
        QCOMPARE(Column(f.folder, "F11"), Strings{stored.toStdString()});
    }
    void contractDateCalendarPreset_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("a date") << "15.03.2021" << QDate(2021, 3, 15);
        QTest::newRow("empty") << "" << QDate::currentDate();
    }

    // The identifier kind's column takes "0" and "2" only.
    void personKindColumnTakesTwoKeys() {
        Folder f({With(PendingRow(1), {{"F7", "0"}})});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        entry.Focus(entry.Grid());
        entry.Grid()->SetSelectedColumn(1);
        TypeText(entry.Grid(), QStringLiteral("1"));
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Field("F7"), QStringLiteral("0"));
        TypeText(entry.Grid(), QStringLiteral("2"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        QCOMPARE(entry.Field("F7"), QStringLiteral("2"));
        QCOMPARE(entry.Grid()->model()->index(0, 2).data().toString(), U("ЛНЧ"));
        entry.Key(Qt::Key_F2);
        QCOMPARE(Column(f.folder, "F7"), Strings{"2"});
    }

    // Enter in the grid opens the cell, and the next Enter hands it over and
    // moves on, from the last column back to the first.
    void enterAlternatesInTheGrid() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        Entry entry;
        entry.Show();
        entry.Focus(entry.Grid());
        entry.Grid()->SetSelectedColumn(8);
        auto editing = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && entry.Grid()->viewport()->isAncestorOf(focus);
        };
        const std::pair<int, bool> steps[] = {{8, true}, {9, false}, {9, true}, {0, false}};
        for (const auto& [column, open] : steps) {
            entry.Key(Qt::Key_Return);
            QCOMPARE(entry.Grid()->SelectedColumn(), column);
            QCOMPARE(editing(), open);
        }
        QVERIFY(prompter.shown.empty());
    }

    // Cancelling the edit of a row that duplicates another pending row
    // deletes it.
    void cancelDeletesADuplicate() {
        Folder f({PendingRow(1), With(PendingRow(2), {{"F6", "1000000001"}})});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok, Answer::Ok};
        Entry entry;
        entry.Show();
        entry.TypeCell(3, U("Петър"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        entry.window->DBNavigator1->ButtonOf(DbNavigator::Cancel)->click();
        QCOMPARE(prompter.MessageTexts(),
                 (QStringList{kDuplicate, U("Новият дублиран РВМ беше изтрит ...  ")}));
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(RecordsInFile(f.folder), 1u);
        QCOMPARE(Column(f.folder, "F8"), Strings{"Иван"});
    }

    void deletingPacksTheFile() {
        Folder f({PendingRow(1), PendingRow(2)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(prompter.MessageTexts(), QStringList{U("Сигурни ли сте ?   ")});
        QCOMPARE(prompter.Messages()[0].caption, U("Изтриване на запис"));
        QCOMPARE(RecordsInFile(f.folder), 1u);
        QCOMPARE(Column(f.folder, "F6"), Strings{"1000000001"});
        QCOMPARE(entry.window->StatusLine->text(), U(" Успешно изтриване на ред"));
        QCOMPARE(entry.State(), DataSetState::Browse);
    }

    // The deletion's notice goes with the user's next action.
    void deletionNoticeGoesWithTheNextAction() {
        QFETCH(bool, click);
        Folder f({PendingRow(1), PendingRow(2), PendingRow(3)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(entry.window->StatusLine->text(), U(" Успешно изтриване на ред"));
        if (click) {
            const QRect row = entry.Grid()->visualRect(entry.Grid()->model()->index(0, 3));
            QTest::mouseClick(entry.Grid()->viewport(), Qt::LeftButton, {}, row.center());
        } else {
            entry.Focus(entry.Grid());
            entry.Key(Qt::Key_Up);
        }
        QCOMPARE(entry.window->StatusLine->text(), QString());
    }
    void deletionNoticeGoesWithTheNextAction_data() {
        QTest::addColumn<bool>("click");
        QTest::newRow("a key") << false;
        QTest::newRow("a click") << true;
    }

    // Another copy of the program holds the row: the store's message, the
    // row as it was; once the other copy lets go the change goes through.
    void rowHeldByAnotherCopy() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        auto other = std::make_unique<rvm::test::Peer>(
            std::vector<std::string>{RVM_PEER, "lock-record", f.folder.DataPath(kTable), "1"});
        QCOMPARE(other->ReadLine(), std::string("ready"));
        entry.TypeCell(5, U("И"));
        QCOMPARE(prompter.MessageTexts(), QStringList{QStringLiteral("Record is locked by another user")});
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Field("F10"), U("Иванов"));

        QCOMPARE(other->Finish(), 0);
        entry.TypeCell(5, U("Иванова"));
        QCOMPARE(entry.State(), DataSetState::Edit);
        entry.Key(Qt::Key_F2);
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(Column(f.folder, "F10"), Strings{"Иванова"});
    }

    // Another program (the tool's export) sends the shown pending row: the
    // first key refuses the change with the lock warning and shows the row
    // as it now is.
    void rowSentMeanwhileIsLocked() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        QCOMPARE(entry.window->LabelExported->text(), QString());
        QCOMPARE(rvm::test::RunProgram({RVM_PEER, "put", f.folder.DataPath(kTable), "1", "EXPORTED",
                                        "1", "FILENAME", "RVM123_1234567890-00008.xml"}),
                 0);
        const QByteArray sent = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        entry.TypeCell(5, U("И"));
        QCOMPARE(prompter.MessageTexts(), QStringList{kLocked});
        QCOMPARE(entry.State(), DataSetState::Browse);
        QCOMPARE(entry.Field("F10"), U("Иванов"));
        QCOMPARE(entry.window->LabelExported->text(), U("включен във файл"));
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), sent);
    }

    void textOutsideTheCodePageIsRefused() {
        Folder f({PendingRow(1)});
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        entry.TypeCell(3, U("Δ"));
        QCOMPARE(prompter.Messages().size(), std::size_t(1));
        QVERIFY(prompter.Messages()[0].text.contains(U("Δ")));
        QCOMPARE(entry.Field("F8"), U("Иван"));
    }

    // ---- the file for the agency -------------------------------------------------

    // Rows 1-3 went into file 00007; rows 4 and 5 are pending; the counter
    // stands at 7.
    static std::vector<Row> SentAndPending() {
        return {SentRow(1), SentRow(2), SentRow(3), PendingRow(4), PendingRow(5)};
    }

    void exportWritesThePendingRows() {
        QFETCH(QString, folder);  // "" cancelled, "data", "elsewhere"
        Folder f(SentAndPending());
        rvm::SetFileCounter(f.folder.folders, 7);
        QTemporaryDir elsewhere;
        const QString dataFolder = QString::fromStdString(f.folder.folders.DataDirNoSlash());
        const QString chosen = folder == QLatin1String("data")        ? dataFolder
                               : folder == QLatin1String("elsewhere") ? elsewhere.path()
                                                                      : QString();
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes};
        if (folder != QLatin1String("data")) prompter.answers.push_back(Answer::Ok);
        prompter.folders = {chosen};
        Entry entry;
        entry.Show();
        {
            ProgressWatch progress;
            entry.Key(Qt::Key_F10);
            QVERIFY(progress.ShownOverAndGone(entry.window.get()));
        }

        const std::vector<Prompted> messages = prompter.Messages();
        QVERIFY(!messages.empty());
        QCOMPARE(messages[0].caption, U("Създаване на файл за ЗЕФ"));
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        QCOMPARE(messages[0].defaultButton, Answer::No);
        QCOMPARE(messages[0].text,
                 U("       Потвърдете създаване на файл за ЗЕФ     \n                        с 2 "
                   "РВМ !\n\n име на приносител: \n(името на приносителя може да промените от "
                   "Параметри) "));
        const QString name = QStringLiteral("RVM123_1234567890-00008.xml");
        if (folder == QLatin1String("data")) {
            QCOMPARE(messages.size(), std::size_t(1));
        } else {
            QCOMPARE(messages.size(), std::size_t(2));
            QCOMPARE(messages[1].caption, U("Създаване на файл за ЗЕФ"));
            QCOMPARE(messages[1].text,
                     folder.isEmpty()
                         ? U("Файлът за ЗЕФ е в ") + QString::fromStdString(f.folder.folders.DataDir()) +
                               U(" с име ") + name
                         : U("Файлът за ЗЕФ е в ") + QDir::toNativeSeparators(chosen) +
                               U(" с име ") + name);
        }
        // The letter comes only with a copy.
        QCOMPARE(entry.letters, folder == QLatin1String("elsewhere")
                                    ? QStringList{QStringLiteral("00008/2")}
                                    : QStringList());
        // Saving the letter as PDF proposes the copy's folder and name.
        if (folder == QLatin1String("elsewhere"))
            QCOMPARE(entry.letterGoesWith,
                     QDir::toNativeSeparators(elsewhere.path() + QLatin1Char('/') + name));
        QCOMPARE(QFile::exists(elsewhere.path() + QLatin1Char('/') + name),
                 folder == QLatin1String("elsewhere"));

        QCOMPARE(rvm::FileCounter(f.folder.folders), 8);
        QCOMPARE(Bytes(f.folder.Data(name)).count("<rowenum>"), 2);
        QCOMPARE(Column(f.folder, "Exported"), Strings(5, "1"));
        QCOMPARE(Column(f.folder, "IntID"), (Strings{"00007", "00007", "00007", "00008", "00008"}));
        QCOMPARE(Column(f.folder, "ErrLine")[3], std::string("00001"));
        QCOMPARE(Column(f.folder, "ErrLine")[4], std::string("00002"));
        QCOMPARE(Column(f.folder, "Filename")[4], name.toStdString());
        SKIP_WITHOUT_HOST_TOOLS();
        QCOMPARE(RunHostTool(QStringLiteral("xmllint"),
                             {QStringLiteral("--noout"), QStringLiteral("--schema"),
                              f.folder.Data(QStringLiteral("rvm_123_employer.xsd")),
                              f.folder.Data(name)}),
                 0);
        // Every row is shown now, the sent ones too.
        QVERIFY(!entry.window->CheckBox1->isChecked());
        QCOMPARE(entry.window->DBGrid1->model()->rowCount(), 5);
    }
    void exportWritesThePendingRows_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("chooser cancelled") << QString();
        QTest::newRow("another folder") << QStringLiteral("elsewhere");
        QTest::newRow("the data folder") << QStringLiteral("data");
    }

    // A pending row between sent ones goes into the file too, though the
    // question counts only the rows after the last sent one.
    void pendingRowAmongSentRowsIsWritten() {
        Folder f({SentRow(1), PendingRow(2), SentRow(3), PendingRow(4), PendingRow(5)});
        rvm::SetFileCounter(f.folder.folders, 7);
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes};
        prompter.folders = {QString::fromStdString(f.folder.folders.DataDirNoSlash())};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_F10);
        QVERIFY(prompter.MessageTexts().value(0).contains(U("с 2 РВМ !")));
        QCOMPARE(Column(f.folder, "IntID"), (Strings{"00007", "00008", "00007", "00008", "00008"}));
        QCOMPARE(Column(f.folder, "ErrLine"), (Strings{"00001", "00001", "00003", "00002", "00003"}));
        QCOMPARE(Bytes(f.folder.Data(QStringLiteral("RVM123_1234567890-00008.xml"))).count("<rowenum>"),
                 3);
    }

    void exportChangesNothingWhenRefused() {
        QFETCH(bool, lastSent);  // else the user says No
        // With the last row sent, the one pending row lies before it.
        const std::vector<Row> rows =
            lastSent ? std::vector<Row>{PendingRow(1), SentRow(2), SentRow(3)} : SentAndPending();
        Folder f(rows);
        rvm::SetFileCounter(f.folder.folders, 7);
        const std::vector<Strings> before = Rows(f.folder);
        ScriptedPrompter prompter;
        prompter.answers = {lastSent ? Answer::Ok : Answer::No};
        Entry entry;
        entry.Show();
        entry.Key(Qt::Key_F10);
        if (lastSent) {
            QCOMPARE(prompter.MessageTexts(), QStringList{U("Няма нови РВМ !    ")});
            QCOMPARE(prompter.Messages()[0].caption, U("файл за ЗЕФ"));
        }
        QCOMPARE(Rows(f.folder), before);
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QVERIFY(!QFile::exists(f.folder.Data(QStringLiteral("RVM123_1234567890-00008.xml"))));
    }
    void exportChangesNothingWhenRefused_data() {
        QTest::addColumn<bool>("lastSent");
        QTest::newRow("last row sent") << true;
        QTest::newRow("answered No") << false;
    }

    void recreationWritesTheFileAgain() {
        Folder f(SentAndPending());
        rvm::SetFileCounter(f.folder.folders, 7);
        const QByteArray before = Bytes(f.folder.Data(QString::fromLatin1(kTable)));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::Ok};
        prompter.folders = {QString()};
        Entry entry;
        entry.Show();
        entry.window->CheckBox1->click();
        entry.window->DataSet().SetRecNo(3);
        QVERIFY(entry.window->MenuRecreate->isEnabled());
        entry.Key(Qt::Key_F10, Qt::ControlModifier);
        const QString name = QStringLiteral("RVM123_1234567890-00007.xml");
        QCOMPARE(prompter.MessageTexts(),
                 (QStringList{U(" Повторно създаване XML за ЗЕФ     \n        и/или документи ?"),
                              U("Файлът за ЗЕФ е в ") +
                                  QString::fromStdString(f.folder.folders.DataDir()) +
                                  U(" с име ") + name}));
        QCOMPARE(prompter.Messages()[0].caption, U("група No.") + name);
        QCOMPARE(prompter.Messages()[1].caption, U("Повторно копиране на данни"));
        QVERIFY(entry.letters.isEmpty());
        QCOMPARE(Bytes(f.folder.Data(QString::fromLatin1(kTable))), before);
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QCOMPARE(Bytes(f.folder.Data(name)).count("<rowenum>"), 3);
        QCOMPARE(entry.RecNo(), 3u);
    }

    // ---- the export's check of its rows ---------------------------------------------

    // Rows that never passed the check before storing reach F10: a second
    // pending row about a person, and a row another program wrote without
    // the person's names. The export stops before anything is written,
    // names the rows, and the window stands on the first of them.
    void exportStopsAtRowsThatFailTheCheck() {
        Folder f({SentRow(1), SentRow(2), SentRow(3), PendingRow(4), PendingRow(4),
                  With(PendingRow(6), {{"F8", ""}, {"F10", ""}}), PendingRow(7)});
        rvm::SetFileCounter(f.folder.folders, 7);
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Ok};
        Entry entry;
        entry.Show();
        QCOMPARE(entry.RecNo(), 7u);
        entry.Key(Qt::Key_F10);

        auto message = [](int code) {
            const std::string_view text = rvm::ErrorCatalogue(code).message;
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        };
        const std::vector<Prompted> messages = prompter.Messages();
        // The file is not offered: no question before the refusal.
        QCOMPARE(messages.size(), std::size_t(1));
        QCOMPARE(messages[0].caption, U("Създаване на файл за ЗЕФ"));
        QCOMPARE(messages[0].icon, MessageIcon::Warning);
        QCOMPARE(messages[0].text,
                 U("Файлът за ЗЕФ не е създаден: 2 РВМ не са преминали проверката:\n"
                   "Ред 5, ЕГН 1000000004: дублира ЕГН от ред 4\n"
                   "Ред 6, ЕГН 1000000006: ") +
                     message(59) + U("; ") + message(60) +
                     U("\nПоправете или изтрийте тези РВМ и създайте файла отново."));
        // No row is marked (the current row was stored with its check first).
        QCOMPARE(Column(f.folder, "Exported"), (Strings{"1", "1", "1", "", "", "", ""}));
        QCOMPARE(Column(f.folder, "IntID"), (Strings{"00007", "00007", "00007", "", "", "", ""}));
        QCOMPARE(rvm::FileCounter(f.folder.folders), 7);
        QVERIFY(!QFile::exists(f.folder.Data(QStringLiteral("RVM123_1234567890-00008.xml"))));
        QCOMPARE(entry.RecNo(), 5u);
    }
};

QTEST_MAIN(DataEntry2DlgTest)
#include "data_entry2_dlg_test.moc"
