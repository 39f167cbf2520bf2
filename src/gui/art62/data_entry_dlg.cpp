#include "gui/art62/data_entry_dlg.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "core/art62/entry_checks.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/base/table_layout.h"
#include "core/employers/active_employer.h"
#include "core/error.h"
#include "core/notifications/notification_tables.h"
#include "core/records/layouts.h"
#include "gui/common/application.h"
#include "gui/common/help.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/lookup_form.h"
#include "gui/forms/form_builder.h"
#include "gui/forms/form_zoom.h"

namespace rvm::gui {

// The personal-number kind list: not bound to a column, and it asks the
// window before it opens.
class PersonKindList : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<bool()> MayOpen;
    void showPopup() override {
        if (!MayOpen || MayOpen()) QComboBox::showPopup();
    }
};

namespace {

using Group = Art62Group;
namespace col = art62;

constexpr int kMenuHeight = 22;
constexpr int kRowTop = 284;
constexpr int kRowHeight = 38;

const char* const kBadYear = "Невалидна година  ... ";
const char* const kDuplicate =
    "\n      Имате друг неизпратен РВМ     \n                            със същите :\n\n"
    "                         код корекция\n                     тип на документа\n"
    "                                ЕГН\n              основание на договора\n\n"
    "Коригирайте го или се откажете с бутон Отказ      ";

// How a box is typed into.
enum class Filter { None, Digits, Date, Amount };

// One box of the contract block and what comes with it.
struct Cell {
    int row;                  // 0..7
    int x;                    // left edge of the number label
    const char* number;       // "10."; "" for a name box
    const char* caption;
    int captionWidth;
    int edit;                 // DBEdit number; 0 for a list
    const char* column;
    int boxWidth;
    Filter filter = Filter::None;
    int calendar = 0;         // PopupCalBtn number
    int picker = 0;           // BitBtn number
    int help = 0;
    std::optional<Group> group;  // nullopt: always shown
    const char* hint = nullptr;
};

// The contract block, row by row, left to right. Fields 11, 13, 17, 20 and
// 32 belong to the civil-service form: they exist, hidden and unbound.
const Cell kCells[] = {
    {0, 8, "10.", "   Дата на сключване на трудовия договор (ТД) или на издаване на акта за "
                  "назначаване (АН) ",
     300, 7, col::ContractDate, 80, Filter::Date, 1, 0, 110, {},
     "10.Дата на сключване на трудовия договор\nили на издаване акта за назначаване"},
    {0, 442, "11.", "Номер на АН", 60, 13, nullptr, 60, Filter::None, 0, 0, 0, Group::F11},
    {0, 456, "12.", "   Основание на ТД/АН или основание за промяна на правоотношението", 300, 8,
     col::BasisCode, 40, Filter::Digits, 0, 3, 108, {},
     "12.Основание на трудовия договор/акта за назначаване\nили основание за промяна на "
     "правоотношението"},

    {1, 8, "13.", "   Ранг на държавния служител (ДСл)", 100, 32, nullptr, 30, Filter::None, 0, 6,
     0, Group::F13},
    {1, 8, "", "Име ранг", 60, 33, nullptr, 100, Filter::None, 0, 0, 0, Group::F13},
    {1, 8, "14.", "   Дата на начало на изпълнение на ТД или на възникване на служ. "
                  "правоотношение",
     230, 9, col::StartDate, 80, Filter::Date, 4, 0, 0, {},
     "14.Дата на начало на изпълнение на трудовия договор \nили на възникване на служебното "
     "правоотношение"},
    {1, 380, "15.", "   Срок на ТД (на допълнителното споразумение(ДС)) или на АН", 170, 11,
     col::Term, 80, Filter::Date, 2, 0, 112, Group::F15,
     "15.Срок на договора(на допълнителното споразумение)\n или на акта за назначаване"},
    {1, 692, "16.", "   Дата на сключване на ДС или на издаване на акта за промяна на служ. "
                    "правоотношение",
     230, 19, col::AgreementDate, 80, Filter::Date, 5, 0, 112, Group::F16,
     "16.Дата на сключване на допълнително споразумение \nили издаване на акта за промяна на "
     "служебното правоотношение"},

    {2, 8, "16A.", "    Дата на влизане в сила на изменението на трудовото или служебното "
                   "правоотношение",
     300, 26, col::ChangeEffectiveDate, 80, Filter::Date, 8, 0, 112, Group::F16A},
    {2, 442, "17.", "   Номер на акта за промяна на служ. правоотношение", 100, 34, nullptr, 60,
     Filter::None, 0, 0, 0, Group::F17},
    {2, 456, "18.", "Основно трудово възнаграждение", 110, 10, col::Salary, 110, Filter::Amount,
     0, 0, 111, Group::F18, "18.Основно трудово възнаграждение"},

    {3, 8, "", "Наименование на длъжността", 90, 15, col::OccupationName, 300, Filter::None, 0,
     0, 113, Group::F19},
    {3, 410, "19.", "Код от НКПД", 70, 14, col::OccupationCode, 70, Filter::Digits, 0, 1, 114,
     Group::F19},
    {3, 604, "20.", "   Код на заеманата длъжност от ДСл", 60, 35, nullptr, 40, Filter::None, 0, 7,
     111, Group::F20},
    {3, 800, "23A.", "    Продължителност на работното време", 150, 27, col::WorkingTimeLength,
     30, Filter::Digits, 0, 0, 112, Group::F23A, "23A.Продължителност на работното време"},

    {4, 8, "", "Икономическа дейност, в която е заето лицето", 90, 17, col::ActivityName, 300,
     Filter::None, 0, 0, 115, Group::F21},
    {4, 410, "21.", "Код по КИД", 70, 16, col::ActivityCode, 50, Filter::Digits, 0, 2, 116,
     Group::F21},
    {4, 604, "24.", "   Дни уговорен платен годишен отпуск по трудово правоотношение ", 180, 28,
     col::LeaveDaysAgreed, 40, Filter::Digits, 0, 0, 112, Group::F24,
     "24.Дни уговорен платен годишен отпуск "},
    {4, 604, "25.", "   Дни използван платен год. отпуск, полагащ се за годината на прекр. на "
                    "труд. правоотношение",
     300, 29, col::LeaveDaysUsed, 40, Filter::Digits, 0, 0, 112, Group::F25,
     "25.Дни използван платен годишен отпуск, полагащ се за \nгодината на прекратяване на "
     "трудовото правоотношение "},

    {5, 8, "", "Работно място на лицето", 90, 1, col::SettlementName, 300, Filter::None, 0, 0,
     109, Group::F22},
    {5, 410, "22.", "Код ЕКАТТЕ", 70, 6, col::SettlementCode, 50, Filter::Digits, 0, 4, 109,
     Group::F22},

    {6, 8, "26.", "   Дата на прекр. на правоотношението", 130, 18, col::TerminationDate, 80,
     Filter::Date, 3, 0, 117, Group::F26, "26.Дата на прекратяване на правоотношението"},
    {6, 282, "27.", "   Основание за прекратяване", 110, 12, col::TerminationBasis, 40,
     Filter::Digits, 0, 5, 0, Group::F27},
    {6, 494, "28.", "   Изплатено обезщетение по чл. 222, ал. 2 КТ", 150, 21,
     col::CompensationDate222Para2, 80, Filter::Date, 6, 0, 117, Group::F28,
     "28. Изплатено обезщетение по чл. 222, ал. 2 от КТ при \nпрекратяване на трудовия договор "
     "(дата)"},
    {6, 784, "29.", "   Изплатено обезщетение по чл. 222, ал. 3 КТ или по чл. 106, ал. 3 от ЗДСл",
     150, 22, col::CompensationDate222Para3, 80, Filter::Date, 7, 0, 117, Group::F29,
     "29.Изплатено обезщетение по чл. 222, ал. 3 от КТ при прекратяване \nна трудовия договор "
     "или изплатените обезщетения при прекратяване \nна служебното правоотношение"},
};

// The three boxes of a period: years, months, days.
struct Period {
    int x;
    const char* number;
    const char* caption;
    int edits[3];
    const char* columns[3];
    Group group;
    const char* hint;  // without its ending "ГГ", "ММ" or "ДД"
};

const Period kPeriods[] = {
    {8, "30.", "   Продължителност на времето, което се признава за тр. стаж",
     {23, 20, 25}, {col::ServiceYears, col::ServiceMonths, col::ServiceDays}, Group::F30,
     "30.Продължителност на времето, което се признава за трудов стаж "},
    {330, "31.", "   Продължителност на времето, което не се признава за тр. стаж",
     {24, 30, 31}, {col::NonServiceYears, col::NonServiceMonths, col::NonServiceDays},
     Group::F31, "31.Продължителност на времето, което НЕ се признава за трудов стаж "},
    {330, "32.", "   Продължителност на времето, което се признава за служ. стаж или за стаж в "
                 "дипломатич. служба",
     {36, 37, 38}, {nullptr, nullptr, nullptr}, Group::F32, nullptr},
};

const char* const kPeriodParts[3] = {"ГГ", "ММ", "ДД"};

// Which field of the record each calendar button fills.
const char* CalendarColumn(int button) {
    switch (button) {
        case 1: return col::ContractDate;
        case 2: return col::Term;
        case 3: return col::TerminationDate;
        case 4: return col::StartDate;
        case 5: return col::AgreementDate;
        case 6: return col::CompensationDate222Para2;
        case 7: return col::CompensationDate222Para3;
        case 8: return col::ChangeEffectiveDate;
    }
    return nullptr;
}

int CurrentYear() { return QDate::currentDate().year(); }

QRect Down(QRect r) { return r.translated(0, kMenuHeight); }

}  // namespace

struct TDataEntryDlg::FieldGroup {
    std::vector<QWidget*> widgets;
    std::vector<DbEdit*> edits;
    std::vector<DbComboBox*> lists;
};

// ---- building -------------------------------------------------------------------

TDataEntryDlg::TDataEntryDlg(const Art62Pickers& pickers, DuplicateIndex& duplicates,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      pickers_(pickers), duplicates_(duplicates) {
    groups_.resize(kArt62GroupCount);
    BuildControls();
    BuildMenu();
    source_ = new DataSource(data_, this);
    WireDataSet();
    WireFields();
    setModal(true);
}

TDataEntryDlg::~TDataEntryDlg() {
    // The controls go before the data set they are bound to.
    delete source_;
    source_ = nullptr;
}

void TDataEntryDlg::BuildControls() {
    using enum ControlKind;
    std::vector<Control> rows;
    std::array<DbEdit*, 39> edits{};
    std::array<QToolButton*, 9> calendars{};
    std::array<QToolButton*, 8> pickers{};
    // Where each row's widget goes once it is made, and its group.
    std::vector<std::optional<Art62Group>> rowGroups;
    int tab = 0;

    auto add = [&](Control&& c, std::optional<Art62Group> group = {}) {
        c.at = Down(c.at);
        rows.push_back(std::move(c));
        rowGroups.push_back(group);
    };

    // Header.
    add(Control(Label, "LabelRecNo", {356, 9, 220, 16}).Into(LabelRecNo));
    add(Control(Image, "Image1", {8, 32, 64, 37}).Into(Image1));
    add(Control(Label, "LabelTitle", {80, 32, 0, 0},
                "Ровемар за сключване, изменение и прекратяване на трудов договор и за "
                "възникване, промяна и прекратяване")
            .Style("font-weight: bold; font-size: 13px;").Into(LabelTitle));
    add(Control(Label, "LabelTitle2", {80, 50, 0, 0}, " на служебно правоотношение")
            .Style("font-weight: bold; font-size: 13px;"));

    // Fields 1 to 3.
    const char* const kGreen = "background-color: #c8ffc8;";
    add(Control(Label, "Label1", {8, 81, 0, 0}, "1.Вид Правоотношение"));
    add(Control(DataList, "DBComboBox3", {140, 78, 50, 21}).Items({"01"}).Tab(tab++).Help(101)
            .Style(kGreen).Into(DBComboBox3));
    add(Control(Label, "LabelKind", {198, 81, 0, 0}).Into(LabelKind));
    add(Control(Label, "Label2", {8, 105, 0, 0}, "2.Код корекция"));
    add(Control(DataList, "DBComboBox2", {140, 102, 50, 21}).Items({"0", "1", "2"}).Tab(tab++)
            .Help(101).Style(kGreen).Into(DBComboBox2));
    add(Control(Label, "LabelCorrection", {198, 105, 0, 0}).Into(LabelCorrection));
    add(Control(Label, "Label3", {8, 129, 0, 0}, "3.Тип на документа"));
    add(Control(DataList, "DBComboBox1", {140, 126, 50, 21}).Items({"1", "2", "3"}).Tab(tab++)
            .Help(102).Style(kGreen).Into(DBComboBox1));
    add(Control(Label, "LabelDocument", {198, 124, 500, 28}).Into(LabelDocument));

    // The exported indicator.
    add(Control(Label, "LabelExported", {760, 81, 200, 16}).Style("color: red; font-weight: bold;")
            .Into(LabelExported));
    add(Control(Label, "LabelFileName", {760, 101, 300, 16}).Style("color: red;")
            .Into(LabelFileName));
    add(Control(Label, "LabelDateTime", {760, 119, 200, 16}).Style("color: red;")
            .Into(LabelDateTime));

    // The employer.
    add(Control(Label, "LabelEmployerBlock", {8, 156, 0, 0}, "Данни за работодателя")
            .Looks(kBold));
    add(Control(Label, "Label4", {8, 174, 0, 0}, "4."));
    add(Control(Label, "Label4Caption", {24, 174, 0, 0},
                "   ЕИК на работодателя/органа по назначаването"));
    add(Control(Label, "LabelEmployerId", {316, 174, 110, 16}).Looks(kBold).Into(LabelEmployerId));
    add(Control(Label, "LabelEmployerKind", {430, 174, 90, 16}).Looks(kBold)
            .Into(LabelEmployerKind));
    add(Control(Label, "LabelFirmName", {526, 174, 0, 0}).Style("color: red;")
            .Into(LabelFirmName));

    // The employee.
    add(Control(Label, "LabelEmployeeBlock", {8, 196, 0, 0}, "Данни за наетото лице")
            .Looks(kBold));
    add(Control(Label, "Label5", {8, 217, 0, 0}, "5."));
    add(Control(Label, "Label5Caption", {24, 217, 0, 0}, "ЕГН/ЛНЧ,ЛН/Сл.№ от ЗЕФ"));
    add(Control(DataEdit, "DBEdit2", {170, 214, 90, 21}).Tab(tab++).Help(104).Style(kGreen)
            .Into(edits[2]));
    add(Control(Label, "Label7", {8, 243, 0, 0}, "7."));
    add(Control(Label, "Label7Caption", {24, 243, 0, 0}, "Име"));
    add(Control(DataEdit, "DBEdit3", {64, 240, 220, 21}).Tab(tab++).Help(105).Into(edits[3]));
    add(Control(Label, "Label8", {296, 243, 0, 0}, "8."));
    add(Control(Label, "Label8Caption", {312, 243, 0, 0}, "Презиме"));
    add(Control(DataEdit, "DBEdit4", {368, 240, 220, 21}).Tab(tab++).Help(106).Into(edits[4]));
    add(Control(Label, "Label9", {600, 243, 0, 0}, "9."));
    add(Control(Label, "Label9Caption", {616, 243, 0, 0}, "Фамилия"));
    add(Control(DataEdit, "DBEdit5", {672, 240, 220, 21}).Tab(tab++).Help(107).Into(edits[5]));

    // The contract.
    add(Control(Label, "LabelContractBlock", {8, 266, 0, 0}, "Данни за трудовия договор")
            .Looks(kBold));

    // The box names are kept alive for the rows, which hold pointers.
    static std::vector<std::string> names;
    names.clear();
    names.reserve(200);
    auto name = [&](std::string text) { return names.emplace_back(std::move(text)).c_str(); };
    auto cellRows = [&](const Cell& cell, int row, int x) {
        const int top = kRowTop + row * kRowHeight;
        const int captionLeft = x + (cell.number[0] ? 26 : 0);
        const int boxLeft = captionLeft + cell.captionWidth + 4;
        if (cell.number[0])
            add(Control(Label, name(std::string("LabelF") + cell.number), {x, top + 10, 0, 0},
                        cell.number),
                cell.group);
        add(Control(Label, name("Caption" + std::to_string(cell.edit)),
                    {captionLeft, top, cell.captionWidth, 36}, cell.caption)
                .Looks(kSmall | kWrap),
            cell.group);
        add(Control(DataEdit, name("DBEdit" + std::to_string(cell.edit)),
                    {boxLeft, top + 7, cell.boxWidth, 21})
                .Tab(tab++).Help(cell.help).Style(cell.edit == 8 ? kGreen : nullptr)
                .Into(edits[std::size_t(cell.edit)]),
            cell.group);
        if (cell.calendar)
            add(Control(SmallButton, name("PopupCalBtn" + std::to_string(cell.calendar)),
                        {boxLeft + cell.boxWidth + 2, top + 7, 22, 21})
                    .Into(calendars[std::size_t(cell.calendar)]),
                cell.group);
        if (cell.picker)
            add(Control(SmallButton, name("BitBtn" + std::to_string(cell.picker)),
                        {boxLeft + cell.boxWidth + 2, top + 7, 22, 21}, "...")
                    .Into(pickers[std::size_t(cell.picker)]),
                cell.group);
    };
    for (const Cell& cell : kCells) {
        cellRows(cell, cell.row, cell.x);
        if (cell.edit == 14) {
            // Field 23: its list with the working-time caption above.
            const int top = kRowTop + 3 * kRowHeight;
            add(Control(Label, "LabelWorkingTime", {632, top - 3, 166, 14}).Looks(kSmall)
                    .Into(LabelWorkingTime),
                Group::F23);
            add(Control(Label, "LabelF23.", {604, top + 17, 0, 0}, "23."), Group::F23);
            add(Control(Label, "Caption23", {630, top + 12, 90, 24}, "   Код за  работно време")
                    .Looks(kSmall | kWrap),
                Group::F23);
            add(Control(DataList, "DBComboBox5", {722, top + 12, 44, 21}).Items({"", "1", "2"})
                    .Tab(tab++).Help(101).Style(kGreen).Into(DBComboBox5),
                Group::F23);
        }
    }
    for (const Period& period : kPeriods) {
        const int top = kRowTop + 7 * kRowHeight;
        add(Control(Label, name(std::string("LabelF") + period.number), {period.x, top + 14, 0, 0},
                    period.number),
            period.group);
        add(Control(Label, name(std::string("Caption") + period.number),
                    {period.x + 26, top, 200, 36}, period.caption)
                .Looks(kSmall | kWrap),
            period.group);
        for (int i = 0; i < 3; ++i) {
            const int left = period.x + 26 + 204 + i * 28;
            add(Control(Label, "", {left + 2, top - 2, 0, 0}, kPeriodParts[i]).Looks(kSmall),
                period.group);
            add(Control(DataEdit, name("DBEdit" + std::to_string(period.edits[i])),
                        {left, top + 11, 24, 21})
                    .Tab(tab++).Help(111).Into(edits[std::size_t(period.edits[i])]),
                period.group);
        }
    }
    {
        // Field 33 with the garnishment caption above its list.
        const int top = kRowTop + 7 * kRowHeight;
        add(Control(Label, "LabelF33.", {650, top + 14, 0, 0}, "33."), Group::F33);
        add(Control(Label, "CaptionF33", {676, top, 200, 34},
                    "   Запорни съобщения по чл. 512, ал. 5 ГПК")
                .Looks(kSmall | kWrap),
            Group::F33);
        add(Control(Label, "LabelGarnishment", {880, top - 2, 60, 14}).Looks(kSmall)
                .Into(LabelGarnishment),
            Group::F33);
        add(Control(DataList, "DBComboBox4", {880, top + 11, 44, 21}).Items({"", "0", "1"})
                .Tab(tab++).Help(101).Style(kGreen).Into(DBComboBox4),
            Group::F33);
    }

    add(Control(Label, "StatusLine", {0, 592, 1072, 18})
            .Style("color: red; font-weight: bold; font-family: Tahoma;")
            .Into(StatusLine));

    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    BuildForm(this,
              {.name = "DataEntryDlg", .caption = Q(VersionText) + Q(" Въвеждане"),
               .size = {1072, 612 + kMenuHeight}, .help = 100, .keysFirst = true},
              rows);

    // The lists of fields 1 to 3 and their code-name captions stand right of
    // the longest numbered caption, which the font decides.
    {
        int right = 0;
        for (const char* name : {"Label1", "Label2", "Label3"})
            if (auto* label = findChild<QLabel*>(QLatin1String(name)))
                right = std::max(right, label->x() + label->sizeHint().width());
        const int shift = std::max(0, right + 6 - DBComboBox3->x());
        for (QWidget* w : {static_cast<QWidget*>(DBComboBox3), static_cast<QWidget*>(DBComboBox2),
                           static_cast<QWidget*>(DBComboBox1), static_cast<QWidget*>(LabelKind),
                           static_cast<QWidget*>(LabelCorrection),
                           static_cast<QWidget*>(LabelDocument)})
            w->move(w->x() + shift, w->y());
    }

    // Groups, from the rows' widgets in the order they were made.
    const QList<QWidget*> made = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::size_t next = 0;
    for (QWidget* w : made) {
        if (next >= rowGroups.size()) break;
        if (const auto& g = rowGroups[next++]) groups_[std::size_t(*g)].widgets.push_back(w);
    }
    for (std::size_t i = 1; i < edits.size(); ++i)
        if (edits[i]) edits_.push_back(edits[i]);
    for (std::size_t i = 1; i < calendars.size(); ++i)
        if (calendars[i]) {
            calendars[i]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            calendars[i]->setToolTip(Q("Показва календар"));
            buttons_.push_back(calendars[i]);
        }
    for (std::size_t i = 1; i < pickers.size(); ++i)
        if (pickers[i]) {
            pickers[i]->setToolTip(Q(i == 4 ? "Избор на населено място" : "Избор от номенклатура"));
            buttons_.push_back(pickers[i]);
        }

    // The navigator bar and find next.
    DBNavigator1 = new DbNavigator(this);
    DBNavigator1->setGeometry(Down({8, 4, 312, 25}));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(Down({322, 4, 26, 25}));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    SpeedButton2->setToolTip(Q("Търсене следващ [F3]"));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);

    // The personal-number kind, beside field 5.
    auto* kinds = new PersonKindList(this);
    kinds->setObjectName(QStringLiteral("ComboBox1"));
    kinds->addItems({Q("ЕГН"), Q("ЛНЧ")});
    kinds->setCurrentIndex(-1);
    kinds->setGeometry(Down({264, 214, 60, 21}));
    kinds->setStyleSheet(QString::fromLatin1(kGreen));
    kinds->MayOpen = [this] {
        if (!Exported()) return true;
        ComboBox1->setCurrentIndex(data_.GetFieldString(col::EmployeeIdKind) == "0" ? 0 : 1);
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        return false;
    };
    ComboBox1 = kinds;
    QWidget::setTabOrder(edits[2], ComboBox1);
    QWidget::setTabOrder(ComboBox1, edits[3]);
    for (QWidget* w : {static_cast<QWidget*>(DBNavigator1), static_cast<QWidget*>(SpeedButton2),
                       static_cast<QWidget*>(ComboBox1)}) {
        w->installEventFilter(this);
        for (QWidget* inner : w->findChildren<QWidget*>()) inner->installEventFilter(this);
    }

    // Hints, shown for six seconds.
    for (const Cell& cell : kCells)
        if (cell.hint) edits[std::size_t(cell.edit)]->setToolTip(Q(cell.hint));
    for (const Period& period : kPeriods)
        if (period.hint)
            for (int i = 0; i < 3; ++i)
                edits[std::size_t(period.edits[i])]->setToolTip(Q(period.hint) + Q(kPeriodParts[i]));
    const QString relationHint = Q("01 – за трудово правоотношение,02 – за служебно правоотношение");
    DBComboBox3->setToolTip(relationHint);
    DBComboBox5->setToolTip(relationHint);
    DBComboBox4->setToolTip(relationHint);
    DBComboBox2->setToolTip(Q("0-редовни, 1-коригиране, 2-заличаване"));
    DBComboBox1->setToolTip(Q("1-дог.преди 1.1.2003, 1-дог.след 1.1.2003, 2-доп.спораз.след "
                              "1.1.2003, 3-прекр.дог.след 1.1.2003"));
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(6000);
    for (QWidget* list : {DBComboBox1, DBComboBox2, DBComboBox3, DBComboBox4, DBComboBox5})
        list->setProperty(kIgnoresHelpKey, true);

    // The boxes of the hidden civil-service fields are not bound.
    for (const Cell& cell : kCells)
        if (cell.group && !cell.column) edits[std::size_t(cell.edit)]->hide();

    // The civil-service groups never show.
    for (Art62Group g : {Art62Group::F11, Art62Group::F13, Art62Group::F17, Art62Group::F20,
                         Art62Group::F32})
        for (QWidget* w : groups_[std::size_t(g)].widgets) w->hide();

    LabelTitle->adjustSize();
    if (auto* second = findChild<QLabel*>(QStringLiteral("LabelTitle2"))) {
        second->adjustSize();
        second->move(LabelTitle->geometry().right() - second->width(), second->y());
    }
}

void TDataEntryDlg::BuildMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setGeometry(0, 0, width(), kMenuHeight);
    auto action = [this](QMenu* menu, const char* objectName, const char* text,
                         std::function<void()> handler) {
        QAction* a = menu->addAction(Q(text));
        a->setObjectName(QString::fromLatin1(objectName));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        return a;
    };
    QMenu* file = MainMenu->addMenu(Q("Файл"));
    MenuRecreate = action(file, "MenuRecreate", "Повторно създаване на файл за ЗЕФ [&Ctrl - F10]",
                          [this] { SpeedButton1Click(); });
    MenuExport = action(file, "MenuExport", "Файл за ЗЕФ [&F10]",
                        [this] { OKBtnClick(); });
    MenuExit = action(file, "MenuExit", "Изход  [Esc]", [this] { ExitCommand(); });
    QMenu* reports = MainMenu->addMenu(Q("Справки"));
    MenuHistory = action(reports, "MenuHistory", "История за текущ ЕГН/ЛНЧ [&F4]",
                         [this] { PrintHistory(); });
    MenuUnsent = action(reports, "MenuUnsent", "Показва справка за всички неизпратени РВМ [&F5]",
                        [this] { PrintUnsentList(); });
    QMenu* view = MainMenu->addMenu(Q("Изглед"));
    MenuZoomMax = action(view, "MenuZoomMax", "Увеличаване размера на формата",
                         [this] { Zoom(true); });
    MenuZoomNormal = action(view, "MenuZoomNormal", "Възстановяване размера на формата",
                            [this] { Zoom(false); });
    MenuZoomNormal->setEnabled(false);
    MenuHelp = MainMenu->addAction(Q("Помощ"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    connect(MenuHelp, &QAction::triggered, this,
            [] { Prompt().OpenHelp(HelpFilePath(), 0); });
}

DbEdit* TDataEntryDlg::Edit(const char* name) const {
    return findChild<DbEdit*>(QString::fromLatin1(name));
}

QToolButton* TDataEntryDlg::Button(const char* name) const {
    return findChild<QToolButton*>(QString::fromLatin1(name));
}

// ---- wiring -------------------------------------------------------------------------

void TDataEntryDlg::WireDataSet() {
    data_.BeforePost = [this](dbf::DbfDataSet&) { BeforePost(); };
    data_.AfterInsert = [this](dbf::DbfDataSet&) { AfterInsert(); };
    data_.BeforeEdit = [this](dbf::DbfDataSet&) { BeforeEdit(); };
    // Once the record is held for editing: a record another copy of the
    // program holds is never edited, and the bar stays as it was.
    data_.AfterEdit = [this](dbf::DbfDataSet&) {
        DBNavigator1->DisableMoveButtons();
        RememberStoredValues();
    };
    // The edit is over: what was written without the checks no longer
    // matters to a cancel.
    data_.AfterPost = [this](dbf::DbfDataSet&) {
        if (checksOn_) ForgetUncheckedWrite();
    };
    data_.AfterCancel = [this](dbf::DbfDataSet&) { ForgetUncheckedWrite(); };
    data_.AfterDelete = [this](dbf::DbfDataSet&) { AfterDelete(); };
    source_->OnDataChange = [this](const dbf::DataChange&) {
        if (hooksOn_) DataSourceDataChange();
    };

    DBNavigator1->Bind(source_);
    DBNavigator1->BeforeAction = [this](DbNavigator::Button b) { BeforeAction(int(b)); };
    DBNavigator1->OnCopy = [this] { CopyRecord(); };
    DBNavigator1->OnSearch = [this] { Search(); };
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { FindNext(false); });

    DBComboBox3->Bind(source_, Q(col::RelationshipKind));
    DBComboBox2->Bind(source_, Q(col::CorrectionCode));
    DBComboBox1->Bind(source_, Q(col::DocumentType));
    DBComboBox5->Bind(source_, Q(col::WorkingTimeCode));
    DBComboBox4->Bind(source_, Q(col::Garnishment));
    Edit("DBEdit2")->Bind(source_, Q(col::EmployeeId));
    Edit("DBEdit3")->Bind(source_, Q(col::FirstName));
    Edit("DBEdit4")->Bind(source_, Q(col::MiddleName));
    Edit("DBEdit5")->Bind(source_, Q(col::FamilyName));
    for (const Cell& cell : kCells)
        if (cell.column) Edit(("DBEdit" + std::to_string(cell.edit)).c_str())->Bind(source_, Q(cell.column));
    for (const Period& period : kPeriods)
        for (int i = 0; i < 3; ++i)
            if (period.columns[i])
                Edit(("DBEdit" + std::to_string(period.edits[i])).c_str())
                    ->Bind(source_, Q(period.columns[i]));
    for (const char* name : {"DBEdit15", "DBEdit17", "DBEdit1"}) Edit(name)->SetDataReadOnly(true);

    // The groups' bound boxes, emptied when the group is hidden.
    for (FieldGroup& group : groups_)
        for (QWidget* w : group.widgets) {
            if (auto* e = qobject_cast<DbEdit*>(w); e && !e->FieldName().isEmpty())
                group.edits.push_back(e);
            if (auto* l = qobject_cast<DbComboBox*>(w)) group.lists.push_back(l);
        }
}

void TDataEntryDlg::WireFields() {
    const CalendarDay today{CurrentYear(), QDate::currentDate().month(), QDate::currentDate().day()};
    auto rule = [today](Filter filter, int width) -> KeyRule {
        switch (filter) {
            case Filter::Digits:
                return [width](std::string_view text, char key) {
                    return DigitKeyFilter(text, key, width);
                };
            case Filter::Date:
                return [today](std::string_view text, char key) {
                    return DateKeyFilter(text, key, 10, today);
                };
            case Filter::Amount:
                return [](std::string_view text, char key) { return AmountKeyFilter(text, key); };
            case Filter::None:
                break;
        }
        return {};
    };
    Edit("DBEdit2")->SetKeyRule(rule(Filter::Digits, 10));
    for (const Cell& cell : kCells)
        if (cell.column && cell.filter != Filter::None) {
            const int width = cell.edit == 8 || cell.edit == 12 || cell.edit == 28 ? 3
                              : cell.edit == 14                                   ? 8
                              : cell.edit == 16 || cell.edit == 29                ? 4
                              : cell.edit == 6                                    ? 5
                                                                                  : 2;
            Edit(("DBEdit" + std::to_string(cell.edit)).c_str())->SetKeyRule(rule(cell.filter, width));
        }
    for (const Period& period : kPeriods)
        for (int i = 0; i < 3; ++i)
            if (period.columns[i])
                Edit(("DBEdit" + std::to_string(period.edits[i])).c_str())
                    ->SetKeyRule(rule(Filter::Digits, 2));

    for (int n = 1; n <= 8; ++n) {
        QToolButton* b = Button(("PopupCalBtn" + std::to_string(n)).c_str());
        connect(b, &QToolButton::clicked, this, [this, b] { PickDate(b); });
    }
    connect(Button("BitBtn1"), &QToolButton::clicked, this, [this] { PickCode(19); });
    connect(Button("BitBtn2"), &QToolButton::clicked, this, [this] { PickCode(21); });
    connect(Button("BitBtn4"), &QToolButton::clicked, this, [this] { PickCode(22); });
    connect(Button("BitBtn3"), &QToolButton::clicked, this, [this] { PickBasis(12); });
    connect(Button("BitBtn5"), &QToolButton::clicked, this, [this] { PickBasis(27); });

    connect(DBComboBox3, &DbComboBox::changed, this, [this] { ShowCaption(Art62List::Kind); });
    connect(DBComboBox2, &DbComboBox::changed, this, [this] { CorrectionChanged(); });
    connect(DBComboBox1, &DbComboBox::changed, this, [this] {
        ShowCaption(Art62List::DocumentType);
        ArrangeFields(DBComboBox1->currentText());
    });
    connect(DBComboBox5, &DbComboBox::changed, this, [this] { ShowCaption(Art62List::WorkingTime); });
    connect(DBComboBox4, &DbComboBox::changed, this, [this] { ShowCaption(Art62List::Garnishment); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { PersonKindChosen(index); });
}

// ---- showing ----------------------------------------------------------------------

void TDataEntryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnOwner(this);
    // Coming back from one of its own dialogs does not count: the table is
    // open then and the record being changed stays as it is.
    if (!data_.Active()) FormActivate();
}

void TDataEntryDlg::FormActivate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogoSmall")));
    const AppFolders& folders = ProgramFolders();
    classifiers_ = std::make_unique<ClassifierDb>(ClassifierDb::PathIn(folders));
    const bool opened = Guarded(this, [&] {
        std::string dir = folders.DataDir();
        if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
        data_.SetDatabaseName(dir);
        data_.SetTableName(ActiveTableName(NotificationKind::Art62));
        RequireNotificationLayout(folders, NotificationKind::Art62);
        data_.Open();
    });
    if (!opened) {
        // Nothing can be shown without the table: the window goes away again.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    Status(QString());
    Guarded(this, [&] {
        rememberedEmployerId_ = ActiveEmployerId(folders);
        activeId_ = rememberedEmployerId_;
        activeKind_ = ActiveEmployerKind(folders);
        if (data_.RecordCount() > 0) {
            data_.Last();
        } else {
            data_.Edit();  // an empty table: a new record
        }
    });
    DBComboBox3->setFocus();
    ShowEmployer();
    Guarded(this, [&] {
        activeName_ = ActiveEmployerName(folders);
        const QString name = FromCp1251(activeName_);
        LabelFirmName->setVisible(!name.isEmpty());
        LabelFirmName->setText(QLatin1Char(' ') + name + QLatin1Char(' '));
        LabelFirmName->adjustSize();
    });
    DataSourceDataChange();
}

bool TDataEntryDlg::Exported() const {
    return data_.Active() && !data_.IsEmpty() && data_.State() != dbf::DataSetState::Insert &&
           data_.GetFieldRaw(control::Exported) == "1";
}

void TDataEntryDlg::Status(const QString& text) { StatusLine->setText(text); }

void TDataEntryDlg::ShowEmployer() {
    Guarded(this, [&] {
        const bool exported = Exported();
        const ShownEmployer shown = EmployerOfRecord(
            exported, exported ? data_.GetFieldString(col::EmployerId) : Cp1251(),
            exported ? data_.GetFieldString(col::EmployerIdKind) : Cp1251(), activeId_,
            activeKind_);
        LabelEmployerId->setText(FromCp1251(shown.id));
        LabelEmployerKind->setText(Q(EmployerKindText(shown.kind)));
    });
}

void TDataEntryDlg::ShowCaption(Art62List list) {
    DbComboBox* box = nullptr;
    QLabel* label = nullptr;
    switch (list) {
        case Art62List::Kind: box = DBComboBox3; label = LabelKind; break;
        case Art62List::Correction: box = DBComboBox2; label = LabelCorrection; break;
        case Art62List::DocumentType: box = DBComboBox1; label = LabelDocument; break;
        case Art62List::WorkingTime: box = DBComboBox5; label = LabelWorkingTime; break;
        case Art62List::Garnishment: box = DBComboBox4; label = LabelGarnishment; break;
    }
    const int index = box->currentIndex();
    label->setText(index < 0 ? QString()
                             : Q(CodeNameCaption(list, index, ToCp1251(box->currentText())))
                                   .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (list != Art62List::DocumentType) label->adjustSize();
}

void TDataEntryDlg::DataSourceDataChange() {
    if (!data_.Active()) return;
    const dbf::DataSetState state = data_.State();
    LabelRecNo->setText(
        Q(RecordCounterText(state, data_.IsEmpty() ? 0 : data_.RecNo(), data_.RecordCount())));
    const bool exported = Exported();
    const QString fileName = exported || !data_.IsEmpty()
                                 ? FromCp1251(data_.GetFieldString(control::FileName))
                                 : QString();
    MenuRecreate->setEnabled(!fileName.isEmpty() && !DBComboBox3->currentText().isEmpty());
    LabelWorkingTime->clear();
    LabelGarnishment->clear();
    for (Art62List list : {Art62List::Kind, Art62List::Correction, Art62List::DocumentType,
                           Art62List::Garnishment, Art62List::WorkingTime})
        ShowCaption(list);
    if (exported) {
        LabelExported->setText(Q("включен във файл"));
        LabelFileName->setText(fileName);
        LabelDateTime->setText(FromCp1251(data_.GetFieldString(control::DateTime)));
    } else {
        LabelExported->clear();
        LabelFileName->clear();
        LabelDateTime->clear();
    }
    LabelExported->adjustSize();
    LabelFileName->adjustSize();
    LabelDateTime->setAlignment(Qt::AlignRight);
    ShowEmployer();
    Status(QString());
    if (!data_.IsEmpty() || state == dbf::DataSetState::Insert) {
        const Cp1251 kind = data_.GetFieldString(col::EmployeeIdKind);
        if (kind == "0") ComboBox1->setCurrentIndex(0);
        if (kind == "2") ComboBox1->setCurrentIndex(1);
    }
    ArrangeFields(DBComboBox1->currentText());
}

void TDataEntryDlg::ArrangeFields(const QString& documentType) {
    const std::optional<Art62Arrangement> arrangement = rvm::ArrangeFields(ToCp1251(documentType));
    if (!arrangement || arranging_) return;
    const QScopedValueRollback<bool> guard(arranging_, true);
    for (std::size_t g = 0; g < kArt62GroupCount; ++g) {
        const GroupShown shown = (*arrangement)[g];
        if (shown == GroupShown::Unchanged) continue;
        FieldGroup& group = groups_[g];
        for (QWidget* w : group.widgets) w->setVisible(shown == GroupShown::Show);
        if (shown == GroupShown::Show) {
            // The civil-service boxes stay hidden whatever their group says.
            continue;
        }
        for (DbEdit* e : group.edits) {
            if (data_.Editing() && !data_.FieldText(ToCp1251(e->FieldName())).empty())
                Guarded(this, [&] { data_.PutFieldString(ToCp1251(e->FieldName()), ""); });
            e->setText(QString());
        }
        for (DbComboBox* l : group.lists) {
            l->setCurrentIndex(0);
            if (data_.Editing() && !data_.FieldText(ToCp1251(l->FieldName())).empty())
                Guarded(this, [&] { data_.PutFieldString(ToCp1251(l->FieldName()), ""); });
        }
        if (g == std::size_t(Art62Group::F23)) LabelWorkingTime->clear();
        if (g == std::size_t(Art62Group::F33)) LabelGarnishment->clear();
    }
    for (const Cell& cell : kCells)
        if (cell.group && !cell.column) Edit(("DBEdit" + std::to_string(cell.edit)).c_str())->hide();
}

// ---- field rules -------------------------------------------------------------------

void TDataEntryDlg::StoreUnchecked(const std::function<void()>& change) {
    Guarded(this, [&] {
        if (!data_.Editing()) data_.Edit();
        const UncheckedWrite written = uncheckedWrite_ != UncheckedWrite::None
                                           ? uncheckedWrite_
                                       : data_.State() == dbf::DataSetState::Insert
                                           ? UncheckedWrite::NewRecord
                                           : UncheckedWrite::StoredRecord;
        change();
        data_.PutFieldRaw(control::ErrFlag, "");
        checksOn_ = false;
        try {
            data_.Post();
        } catch (...) {
            checksOn_ = true;
            throw;
        }
        checksOn_ = true;
        uncheckedWrite_ = written;
        data_.Edit();
        MarkUnchecked();
    });
    DBNavigator1->ButtonOf(DbNavigator::Delete)->setEnabled(true);
}

void TDataEntryDlg::MarkUnchecked() {
    // Not yet checked, and changed as far as the data set knows: an edit
    // that ends other than by the store or the cancel of this window (a new
    // record, a search, a move) stores the record with its checks, and
    // stops when they refuse it, instead of leaving it quietly as written.
    data_.PutFieldRaw(control::ErrFlag, "");
}

void TDataEntryDlg::RememberStoredValues() {
    if (uncheckedWrite_ != UncheckedWrite::None) return;
    storedValues_.clear();
    for (const dbf::DataSetField& field : data_.Fields())
        if (!field.calculated)
            storedValues_.emplace_back(field.name, data_.GetFieldRaw(field.name));
}

void TDataEntryDlg::ForgetUncheckedWrite() {
    uncheckedWrite_ = UncheckedWrite::None;
    storedValues_.clear();
}

void TDataEntryDlg::RestoreStoredValues() {
    Guarded(this, [&] {
        for (const auto& [name, value] : storedValues_) data_.PutFieldRaw(name, value);
        const QScopedValueRollback<bool> unchecked(checksOn_, false);
        data_.Post();
    });
    ForgetUncheckedWrite();
    DataSourceDataChange();
}

namespace {

// Puts `value` into the column of the record being changed; a record that is
// only shown goes into editing for it, unless it is exported or already
// holds the value.
bool PutIfChanged(dbf::DbfDataSet& data, const char* column, const Cp1251& value) {
    if (data.FieldText(column) == value) return true;
    if (!data.Editing()) {
        if (data.GetFieldRaw(control::Exported) == "1") return false;
        data.Edit();
    }
    data.PutFieldRaw(column, value);
    return true;
}

}  // namespace

void TDataEntryDlg::ExitRuleOf(const QString& name, bool offerPicker) {
    if (name == QLatin1String("DBEdit2")) PersonalNumberExit();
    else if (name == QLatin1String("DBEdit8")) ContractBasisExit(offerPicker);
    else if (name == QLatin1String("DBEdit12")) TerminationBasisExit(offerPicker);
    else if (name == QLatin1String("DBEdit14")) CodeBoxExit(19);
    else if (name == QLatin1String("DBEdit16")) CodeBoxExit(21);
    else if (name == QLatin1String("DBEdit6")) CodeBoxExit(22);
}

void TDataEntryDlg::LeaveFocusedBox() {
    if (!data_.Active() || !data_.Editing()) return;
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this) return;
    // A basis out of range is told by the check that follows, not by
    // opening its pick list in the middle of storing.
    ExitRuleOf(focused->objectName(), false);
}

void TDataEntryDlg::PersonalNumberExit() {
    if (!data_.Active() || !data_.Editing()) return;
    if (!Edit("DBEdit3")->text().isEmpty() || !Edit("DBEdit4")->text().isEmpty() ||
        !Edit("DBEdit5")->text().isEmpty())
        return;
    Guarded(this, [&] {
        const std::optional<EarlierPerson> person =
            FindLatestPerson(ProgramFolders().DataDir(), ToCp1251(Edit("DBEdit2")->text()),
                             data_.RecNo());
        if (!person) return;
        data_.PutFieldRaw(col::FirstName, person->firstName);
        data_.PutFieldRaw(col::MiddleName, person->middleName);
        data_.PutFieldRaw(col::FamilyName, person->familyName);
        if (!person->idKind.empty()) {
            ComboBox1->setCurrentIndex(person->idKind == "0" ? 0 : 1);
            data_.PutFieldRaw(col::EmployeeIdKind, person->idKind);
        }
    });
}

void TDataEntryDlg::ContractBasisExit(bool offerPicker) {
    const std::optional<PaddedCode> code = PadContractBasis(ToCp1251(Edit("DBEdit8")->text()));
    // A sent record keeps what it was sent with.
    if (!code || !data_.Active() || Exported()) return;
    Guarded(this, [&] { PutIfChanged(data_, col::BasisCode, code->text); });
    Edit("DBEdit8")->Reload();
    Status(QString());
    if (!code->inRange) {
        Status(Q(" Невалиден код основание ..."));
        if (offerPicker) PickBasis(12);
    }
}

void TDataEntryDlg::TerminationBasisExit(bool offerPicker) {
    const std::optional<PaddedCode> code =
        PadTerminationBasis(ToCp1251(Edit("DBEdit12")->text()));
    // A sent record keeps what it was sent with.
    if (!code || !data_.Active() || Exported()) return;
    Guarded(this, [&] { PutIfChanged(data_, col::TerminationBasis, code->text); });
    Edit("DBEdit12")->Reload();
    Status(QString());
    if (!code->inRange) {
        Status(Q(" Невалиден код основание за прекратяване ..."));
        if (offerPicker) PickBasis(27);
    }
}

namespace {

struct CodeBoxes {
    CodeBox box;
    const char* codeEdit;
    const char* nameEdit;
    const char* codeColumn;
    const char* nameColumn;
};

CodeBoxes BoxesOf(int field) {
    switch (field) {
        case 19: return {CodeBox::Occupation, "DBEdit14", "DBEdit15", col::OccupationCode,
                         col::OccupationName};
        case 21: return {CodeBox::Activity, "DBEdit16", "DBEdit17", col::ActivityCode,
                         col::ActivityName};
        default: return {CodeBox::Settlement, "DBEdit6", "DBEdit1", col::SettlementCode,
                         col::SettlementName};
    }
}

}  // namespace

void TDataEntryDlg::CodeBoxExit(int field) {
    if (!data_.Active()) return;
    const CodeBoxes boxes = BoxesOf(field);
    const Cp1251 code = ToCp1251(Edit(boxes.codeEdit)->text());
    CodeName found;
    if (!Guarded(this, [&] { found = LookupCodeName(boxes.box, code, *classifiers_); })) return;
    // A name that cannot be stored (an exported record, a locked one) is
    // only not stored.
    try {
        PutIfChanged(data_, boxes.nameColumn, found.name);
    } catch (const std::exception&) {
    }
    Edit(boxes.nameEdit)->Reload();
    Status(QString());
    if (!found.warning.empty())
        Tell(this, Q("Предупреждение"), Q(found.warning), MessageIcon::Warning);
}

void TDataEntryDlg::PickDate(QToolButton* button) {
    if (Exported()) {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        return;
    }
    if (!pickers_.calendar || !data_.Active()) return;
    const int n = button->objectName().mid(11).toInt();
    const char* column = CalendarColumn(n);
    QString text = FromCp1251(data_.FieldText(column));
    if (!pickers_.calendar->PickInto(text)) return;
    StoreUnchecked([&] { data_.PutFieldString(column, ToCp1251(text)); });
}

void TDataEntryDlg::PickCode(int field) {
    const CodeBoxes boxes = BoxesOf(field);
    LookupForm* picker = field == 19   ? pickers_.occupations
                         : field == 21 ? pickers_.activities
                                       : pickers_.settlements;
    if (Exported()) {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        return;
    }
    if (picker && data_.Active() && Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) {
        const std::optional<Picked> picked = picker->Pick(Edit(boxes.codeEdit)->text());
        if (picked)
            Guarded(this, [&] {
                data_.PutFieldRaw(boxes.codeColumn, ToCp1251(picked->code));
                data_.PutFieldRaw(boxes.nameColumn, ToCp1251(picked->text));
            });
    }
    focusNextChild();
}

void TDataEntryDlg::PickBasis(int field) {
    LookupForm* picker = field == 12 ? pickers_.contractBases : pickers_.terminationBases;
    DbEdit* box = Edit(field == 12 ? "DBEdit8" : "DBEdit12");
    const char* column = field == 12 ? col::BasisCode : col::TerminationBasis;
    if (!picker || !data_.Active()) return;
    if (Exported()) {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        return;
    }
    if (field == 12 && DBComboBox2->currentIndex() < 0) {
        Tell(this, Q("Предупреждение"), Q("Първо изберете код корекция!"), MessageIcon::Warning);
        DBComboBox2->setFocus();
        return;
    }
    if (!Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) return;
    PickContext context;
    if (field == 12) {
        context.fromArt62 = true;
        context.correction = ToCp1251(DBComboBox2->currentText());
    }
    const std::optional<Picked> picked = picker->Pick(box->text(), context);
    if (picked) Guarded(this, [&] { data_.PutFieldRaw(column, ToCp1251(picked->code)); });
    focusNextChild();
}

void TDataEntryDlg::CorrectionChanged() {
    if (DBComboBox2->currentIndex() == 2)
        Guarded(this, [&] {
            for (const char* column : {col::OccupationCode, col::OccupationName, col::ActivityCode,
                                       col::ActivityName, col::SettlementCode,
                                       col::SettlementName})
                data_.PutFieldString(column, "");
        });
    ShowCaption(Art62List::Correction);
}

void TDataEntryDlg::PersonKindChosen(int index) {
    if (index < 0 || !data_.Active()) return;
    if (Exported()) {
        // The lock's warning; the list shows the stored kind again.
        Guarded(this, [&] { data_.Edit(); });
        DataSourceDataChange();
        return;
    }
    StoreUnchecked([&] { data_.PutFieldString(col::EmployeeIdKind, index == 0 ? "0" : "2"); });
}

void TDataEntryDlg::Zoom(bool larger) {
    // The screen the window is on now: the enlarged window stays on it.
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    if (larger) zoom_.Enlarge(room);
    else zoom_.Restore();
    MenuZoomMax->setEnabled(!larger);
    MenuZoomNormal->setEnabled(larger);
    CentreOnOwner(this);
    KeepWithin(room);
}

void TDataEntryDlg::KeepWithin(const QRect& room) {
    if (!room.isValid()) return;
    const QRect frame = frameGeometry();
    QPoint shift;
    if (frame.right() > room.right()) shift.rx() = room.right() - frame.right();
    if (frame.left() + shift.x() < room.left()) shift.rx() = room.left() - frame.left();
    if (frame.bottom() > room.bottom()) shift.ry() = room.bottom() - frame.bottom();
    if (frame.top() + shift.y() < room.top()) shift.ry() = room.top() - frame.top();
    if (!shift.isNull()) move(pos() + shift);
}

void TDataEntryDlg::Search() {
    auto* box = qobject_cast<DbEdit*>(QApplication::focusWidget());
    if (!box || box->window() != this) {
        Tell(this, Q("Грешка при търсене"), Q("Не сте в подходящо поле !     "),
             MessageIcon::Warning);
        return;
    }
    const std::optional<QString> typed =
        Prompt().InputLine(this, Q("Критерий за търсене"), QString(), criterion_);
    if (!typed) return;
    criterion_ = *typed;
    Guarded(this, [&] {
        data_.First();
        if (!data_.Locate(ToCp1251(box->FieldName()), {ToCp1251(criterion_)},
                          {.caseInsensitive = false, .partialKey = true}))
            Tell(this, Q("Търсене"), Q("Няма данни с [") + criterion_ + Q("]     "),
                 MessageIcon::Information);
    });
}

void TDataEntryDlg::FindNext(bool byKey) {
    if (criterion_.isEmpty()) {
        Tell(this, Q("Търсене"), Q("Въведете критерий за търсене ..."), MessageIcon::Warning);
        return;
    }
    auto* box = qobject_cast<DbEdit*>(QApplication::focusWidget());
    if (!box || box->window() != this) return;
    Guarded(this, [&] {
        if (!data_.LocateNext(ToCp1251(box->FieldName()), {ToCp1251(criterion_)}, -1,
                              {.caseInsensitive = false, .partialKey = true}))
            Tell(this, Q("Търсене"),
                 Q("Няма други записи с [") + criterion_ + Q(byKey ? "]" : "]     "),
                 MessageIcon::Warning);
    });
}

// ---- the record's lifecycle ------------------------------------------------------------

Art62Screen TDataEntryDlg::Screen() const {
    Art62Screen screen;
    auto text = [this](const char* name) { return ToCp1251(Edit(name)->text()); };
    RecordValues& f = screen.fields;
    f[1] = ToCp1251(DBComboBox3->currentText());
    f[2] = ToCp1251(DBComboBox2->currentText());
    f[3] = ToCp1251(DBComboBox1->currentText());
    f[4] = ToCp1251(LabelEmployerId->text());
    f[6] = ComboBox1->currentIndex() < 0 ? Cp1251() : ToCp1251(ComboBox1->currentText());
    // The boxes the checks read, by field number (34: 23A, 35: 16A).
    static const std::pair<int, const char*> kBoxes[] = {
        {5, "DBEdit2"},   {7, "DBEdit3"},   {8, "DBEdit4"},   {9, "DBEdit5"},
        {10, "DBEdit7"},  {12, "DBEdit8"},  {14, "DBEdit9"},  {15, "DBEdit11"},
        {16, "DBEdit19"}, {18, "DBEdit10"}, {19, "DBEdit14"}, {21, "DBEdit16"},
        {22, "DBEdit6"},  {24, "DBEdit28"}, {25, "DBEdit29"}, {26, "DBEdit18"},
        {27, "DBEdit12"}, {28, "DBEdit21"}, {29, "DBEdit22"}, {34, "DBEdit27"},
        {35, "DBEdit26"}};
    for (const auto& [field, box] : kBoxes) f[std::size_t(field)] = text(box);
    f[23] = ToCp1251(DBComboBox5->currentText());
    f[33] = ToCp1251(DBComboBox4->currentText());
    screen.service = {text("DBEdit23"), text("DBEdit20"), text("DBEdit25")};
    screen.nonService = {text("DBEdit24"), text("DBEdit30"), text("DBEdit31")};
    return screen;
}

RecordValues TDataEntryDlg::CollectRecordValues(PeriodPadding padding, bool writeBack) {
    Art62Screen screen = Screen();
    RecordValues values = rvm::CollectRecordValues(screen, padding);
    if (writeBack && data_.Editing()) {
        const char* columns[6] = {col::ServiceYears,    col::ServiceMonths,    col::ServiceDays,
                                  col::NonServiceYears, col::NonServiceMonths, col::NonServiceDays};
        for (int i = 0; i < 6; ++i)
            data_.PutFieldRaw(columns[i], i < 3 ? screen.service[std::size_t(i)]
                                                : screen.nonService[std::size_t(i - 3)]);
    }
    return values;
}

Art62Checks TDataEntryDlg::Checks() {
    return {ProgramFolders().DataDir(), *classifiers_, CurrentYear(),
            data_.Active() ? data_.RecNo() : 0, duplicates_};
}

bool TDataEntryDlg::ShowDuplicateWarning() {
    Tell(this, Q("Предупреждение"), Q(kDuplicate), MessageIcon::Warning);
    return false;
}

void TDataEntryDlg::BeforePost() {
    if (!checksOn_) return;
    // Storing without leaving the box (F2, the store button, a move) checks
    // what leaving it would have made of the typing.
    LeaveFocusedBox();
    const RecordValues values = CollectRecordValues(PeriodPadding::All, true);
    const StoreCheck check = CheckBeforeStore(values, Checks());
    switch (check.verdict) {
        case StoreVerdict::BadYear:
            Tell(this, Q("Грешка"), Q(kBadYear), MessageIcon::Warning);
            throw SilentAbort();
        case StoreVerdict::Incomplete:
            Tell(this, Q("Задължителни полета"), Q(check.requiredFields), MessageIcon::Warning);
            FocusFirstOf(check.faultyControls);
            throw SilentAbort();
        case StoreVerdict::Duplicate:
            ShowDuplicateWarning();
            throw SilentAbort();
        case StoreVerdict::Store:
            break;
    }
    data_.PutFieldRaw(control::ErrFlag, "0");
    data_.PutFieldRaw(col::EmployerIdKind, activeKind_);
}

void TDataEntryDlg::FocusFirstOf(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        QWidget* box = findChild<QWidget*>(QString::fromStdString(name));
        if (!box || !box->isVisibleTo(this) || !box->isEnabled() ||
            box->focusPolicy() == Qt::NoFocus)
            continue;
        // Once the refused store is over: leaving the box that has the focus
        // runs its rules, which must not run inside the store.
        QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
        return;
    }
}

void TDataEntryDlg::AfterInsert() {
    data_.PutFieldRaw(col::EmployerId, activeId_);
    data_.PutFieldRaw(col::EmployerIdKind, activeKind_);
    for (QLabel* label : {LabelKind, LabelCorrection, LabelDocument, LabelWorkingTime,
                          LabelGarnishment})
        label->clear();
    ComboBox1->setCurrentIndex(-1);
    DBNavigator1->DisableMoveButtons();
}

void TDataEntryDlg::BeforeEdit() {
    if (!hooksOn_) return;
    if (data_.GetFieldRaw(control::Exported) == "1") {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        throw SilentAbort();
    }
}

void TDataEntryDlg::AfterDelete() {
    ForgetUncheckedWrite();
    Status(Q(" Успешно изтриване на ред"));
    // The deleted record goes from the file at once. Should packing fail
    // (another program holds the table), the table is opened again as it is
    // and the fault is told.
    data_.DisableControls();
    data_.Close();
    Guarded(this, [&] { PackActiveTable(ProgramFolders(), NotificationKind::Art62); });
    Guarded(this, [&] { data_.Open(); });
    data_.EnableControls();
    Status(Q(" Успешно изтриване на ред"));
}

void TDataEntryDlg::BeforeAction(int button) {
    using B = DbNavigator::Button;
    if (button == B::Cancel && data_.State() == dbf::DataSetState::Edit &&
        uncheckedWrite_ == UncheckedWrite::StoredRecord) {
        // A stored record goes back to what it was before this edit, even
        // where a picked date or kind has been written since.
        RestoreStoredValues();
        DBNavigator1->RefreshButtons();
        return;
    }
    // Only a record this edit brought into the table unchecked (a new one
    // or a copy) is offered for deletion; any other cancel returns the
    // record to its stored values.
    if (button == B::Cancel && data_.State() == dbf::DataSetState::Edit &&
        uncheckedWrite_ == UncheckedWrite::NewRecord &&
        data_.GetFieldString(control::Exported).empty()) {
        const CancelCheck check = CheckBeforeCancel(CollectRecordValues(PeriodPadding::MonthsAndDays),
                                                    Checks(), true);
        switch (check.verdict) {
            case CancelVerdict::OfferDeleteDuplicate:
                if (Prompt().Message(this, Q("Подтвърдете"), Q("Отказ от нов дублиран РВМ ?  "),
                                     MessageIcon::Question, MessageButtons::OkCancel,
                                     Answer::Ok) == Answer::Ok) {
                    data_.Delete();
                    data_.Last();
                    Tell(this, Q("Информация"), Q("Нов дублиран РВМ беше изтрито ...    "),
                         MessageIcon::Information);
                } else {
                    Tell(this, Q("Информация"),
                         Q("Отказ от изтриване на нов дублиран РВМ  ...    "),
                         MessageIcon::Warning);
                    throw SilentAbort();
                }
                break;
            case CancelVerdict::OfferDeleteIncomplete:
                for (int i = 0; i < check.badYears; ++i)
                    Tell(this, Q("Грешка"), Q(kBadYear), MessageIcon::Warning);
                if (!AskYesNo(this, Q("Подтвърдете"),
                              Q("Празен РВМ или некоректни данни, да изтрия ли РВМ ?    "),
                              MessageIcon::Warning))
                    throw SilentAbort();
                data_.Delete();
                data_.Last();
                Tell(this, Q("Информация"), Q("РВМ с некоректни данни беше изтрито ...    "),
                     MessageIcon::Information);
                break;
            case CancelVerdict::Cancel:
                break;
        }
        DBNavigator1->RefreshButtons();
        return;
    }
    if (button == B::Delete) {
        const DeleteCheck check = CheckDelete(NotificationKind::Art62, DeleteAsked::Bar,
                                              data_.GetFieldRaw(control::Exported),
                                              data_.RecordCount() == 0);
        switch (check.verdict) {
            case DeleteVerdict::RefuseExported:
                Tell(this, Q(check.caption), Q(check.message),
                     MessageIcon::Warning);
                throw SilentAbort();
            case DeleteVerdict::RefuseEmpty:
                Tell(this, Q(check.caption), Q(check.message), MessageIcon::None);
                throw SilentAbort();
            case DeleteVerdict::Ask:
                if (!AskYesNo(this, Q(check.caption), Q(check.message)))
                    throw SilentAbort();
        }
    }
}

void TDataEntryDlg::CopyRecord() {
    if (!data_.Active() || data_.IsEmpty()) return;
    auto field = [this](const char* column) { return FromCp1251(data_.GetFieldString(column)); };
    const QString question =
        Q("\nИскате да създадете нов РВМ,     \nкато копирате стари данни за лице       \n\n с "
          "ЕГН/ЛНЧ ") +
        field(col::EmployeeId) + Q("\n") + Q("    [") + field(col::EmployeeIdKind) + Q(" ") +
        field(col::FirstName) + Q(" ") + field(col::MiddleName) + Q("]");
    if (!AskYesNo(this, Q("Нов РВМ"), question)) return;
    Guarded(this, [&] {
        data_.CopyRecordFrom(data_);
        // The copy is a new notification: nothing of its source's sending.
        {
            const QScopedValueRollback<bool> quiet(hooksOn_, false);
            const QScopedValueRollback<bool> unchecked(checksOn_, false);
            data_.Edit();
            for (const char* column : {control::ErrLine, control::ErrFlag, control::ErrCodes,
                                       control::IntId, control::Exported, control::DateTime,
                                       control::FileName})
                data_.PutFieldString(column, "");
            data_.Post();
        }
        uncheckedWrite_ = UncheckedWrite::NewRecord;
        data_.Edit();
        MarkUnchecked();
    });
    DataSourceDataChange();
}

void TDataEntryDlg::DeleteByKey() {
    // The table's records count, not the new record on screen.
    const DeleteCheck check = CheckDelete(
        NotificationKind::Art62, DeleteAsked::Key,
        data_.Active() ? data_.GetFieldRaw(control::Exported) : Cp1251(),
        !data_.Active() || data_.RecordCount() == 0);
    switch (check.verdict) {
        case DeleteVerdict::RefuseExported:
            Tell(this, Q(check.caption), Q(check.message),
                 MessageIcon::Warning);
            return;
        case DeleteVerdict::RefuseEmpty:
            Tell(this, Q(check.caption), Q(check.message), MessageIcon::None);
            return;
        case DeleteVerdict::Ask:
            if (AskYesNo(this, Q(check.caption), Q(check.message)))
                Guarded(this, [&] { data_.Delete(); });
    }
}

void TDataEntryDlg::ExitCommand() {
    if (!data_.Active()) {
        done(QDialog::Rejected);
        return;
    }
    LeaveFocusedBox();
    ExitVerdict verdict = ExitVerdict::Close;
    if (!Guarded(this, [&] {
            verdict = CheckExit(CollectRecordValues(PeriodPadding::MonthsAndDays), Checks(),
                                data_.Editing());
        }))
        return;
    switch (verdict) {
        case ExitVerdict::Close:
            break;
        case ExitVerdict::Duplicate:
            ShowDuplicateWarning();
            return;
        case ExitVerdict::StoreAndClose:
            if (!Guarded(this, [&] { data_.Post(); })) return;
            break;
        case ExitVerdict::OfferDelete:
            if (!AskYesNo(this, Q("Внимание !"),
                          Q("Празен РВМ или некоректни данни, да изтрия ли записа ?    "),
                          MessageIcon::Warning))
                return;
            if (!Guarded(this, [&] {
                    if (data_.State() == dbf::DataSetState::Insert) {
                        data_.Cancel();
                    } else if (!data_.IsEmpty()) {
                        data_.Delete();
                    }
                    if (data_.Active()) data_.Last();
                }))
                return;
            break;
    }
    Leave();
}

void TDataEntryDlg::Leave() {
    if (MayClose()) {
        data_.Close();
        done(QDialog::Rejected);
    }
}

bool TDataEntryDlg::MayClose() {
    if (!data_.Active()) return true;
    LeaveFocusedBox();
    bool duplicate = false;
    if (!Guarded(this, [&] {
            duplicate = !Exported() && IsPendingDuplicate(
                                           CollectRecordValues(PeriodPadding::MonthsAndDays),
                                           Checks());
        }))
        return false;
    if (duplicate) return ShowDuplicateWarning();
    if (!AskYesNo(this, Q("РВМ за сключване, изменение и прекратяване на ТД"),
                  Q("Изход от въвеждане, сигурни ли сте ?")))
        return false;
    if (data_.RecordCount() > 0 && data_.Editing())
        return Guarded(this, [&] { data_.Post(); });
    return true;
}

void TDataEntryDlg::reject() { ExitCommand(); }

void TDataEntryDlg::closeEvent(QCloseEvent* event) {
    // Closed by the system rather than by the window's own commands.
    event->ignore();
    if (data_.Active()) {
        Leave();
    } else {
        event->accept();
    }
}

// ---- keys -------------------------------------------------------------------------

bool TDataEntryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QDialog::eventFilter(watched, event);
        ExitRuleOf(watched->objectName(), true);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool browsing = data_.Active() && data_.State() == dbf::DataSetState::Browse;
    const bool editing = data_.Active() && data_.Editing();
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ShiftModifier) focusPreviousChild();
            else focusNextChild();
            return true;
        case Qt::Key_F:
            if (!ctrl) break;
            Search();
            return true;
        case Qt::Key_Escape:
            ExitCommand();
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (browsing)
                Guarded(this, [&] {
                    if (key->key() == Qt::Key_PageDown) ctrl ? data_.Last() : data_.Next();
                    else ctrl ? data_.First() : data_.Prior();
                });
            DBNavigator1->RefreshButtons();
            return true;
        case Qt::Key_F2:
            if (editing) Guarded(this, [&] { data_.Post(); });
            return true;
        case Qt::Key_F8:
            if (browsing) CopyRecord();
            return true;
        case Qt::Key_F10:
            if (!ctrl) {
                OKBtnClick();
            } else if (!LabelExported->text().isEmpty()) {
                SpeedButton1Click();
            }
            return true;
        case Qt::Key_F3:
            FindNext(true);
            return true;
        case Qt::Key_F4:
            PrintHistory();
            return true;
        case Qt::Key_F5:
            PrintUnsentList();
            return true;
        case Qt::Key_Delete:
            if (!ctrl) break;
            DeleteByKey();
            return true;
        case Qt::Key_Insert:
            if (!ctrl) break;
            Guarded(this, [&] { data_.Append(); });
            return true;
        default:
            break;
    }
    if (ctrl && key->key() != Qt::Key_Control) return true;
    return QDialog::eventFilter(watched, event);
}

}  // namespace rvm::gui
