/*
 * The Art. 62 entry window: it builds its boxes, lists and buttons from two static tables (kFields
 * for the edit boxes, kLists for the five bound lists), binds them to the columns of `data_` and
 * passes the window's events on to the core's rules and checks. Leaving a box runs that box's exit
 * rule. Storing runs CheckBeforeStore through BeforePost, and cancel, exit and close ask the core
 * for a verdict first. `unchecked_` records what was written without the check, so that a cancel
 * can restore a stored row or offer to delete a new one. `hooksOn_` turns off the data-change and
 * edit hooks while the window edits a row for its own purposes. `groups_` holds each Art62Group's
 * widgets, which ArrangeFields shows or hides by document type. The constructor builds the
 * controls, then the shell and keys, and wires the data set last; FormActivate opens the table.
 */
#include "gui/art62/data_entry_dlg.h"

#include <algorithm>

#include <QApplication>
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
#include "core/employers/active_employer.h"
#include "core/error.h"
#include "core/notifications/entry_shell.h"
#include "core/records/layouts.h"
#include "gui/common/application.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/lookup_form.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {

// The personal-number kind list: not bound to a column, and it asks the
// window before it opens.
class PersonKindList : public QComboBox {
public:
    using QComboBox::QComboBox;
    // An empty function lets the popup open; when it is set and returns false, the list stays
    // closed and the click does nothing.
    std::function<bool()> MayOpen;
    void showPopup() override {
        if (!MayOpen || MayOpen()) QComboBox::showPopup();
    }
};

namespace {

using Group = Art62Group;
using T = TDataEntryDlg;
namespace col = art62;

// Every control's design rectangle is moved down by this much through Down(), and the form's
// height includes it, so the coordinates in the tables leave room for the menu bar.
constexpr int kMenuHeight = 22;
// The contract block's row n has its top at kRowTop + n * kRowHeight: for example row 3 starts at
// 284 + 114 = 398 and the periods' row (7) at 284 + 266 = 550, before Down adds the menu height.
constexpr int kRowTop = 284;
constexpr int kRowHeight = 38;
// The green background marks the boxes and lists given this style: the person number, the bases
// and the lists.
const char* const kGreen = "background-color: #c8ffc8;";

// How a box is typed into.
enum class Key { None, Digits, Date, Amount };
// What leaving a box, or its "..." button, does.
enum class Rule { None, PersonalNumber, ContractBasis, TerminationBasis, Occupation, Activity,
                  Settlement };
// Where a box stands: the employee's line, the contract block (a row of
// eight, left to right) or the periods' row (three boxes each).
enum class Place { Employee, Contract, Period };

}  // namespace

// One box of the window and everything that comes with it.
struct TDataEntryDlg::Field {
    // When this is null the box is still made, from `name`, but it is hidden and kept in
    // `unbound_`, and no column is bound to it.
    DbEdit* T::*box;       // nullptr: a civil-service box, hidden and unbound
    const char* name;      // the object name, "DBEdit7"
    const char* column = nullptr;
    // Screen() writes the box's text to fields[value]. The period boxes have 0 here, and their
    // text goes to the service or non-service parts instead.
    int value = 0;         // its place among the values the checks take; 0: none
    Key key = Key::None;
    // The number of digits only: Key::Date and Key::Amount boxes ignore it, through RuleOf.
    int width = 0;         // the digits Key::Digits lets in
    Rule rule = Rule::None;
    // A non-zero number names a button "PopupCalBtn<n>", 3 pixels to the right of the box, that
    // opens PickDate for this field.
    int calendar = 0;      // PopupCalBtn number
    // A non-zero number names a "..." button "BitBtn<n>" beside the box. A click picks a code and
    // name when `nameBox` is set, and otherwise picks a basis when `rule` is set.
    int picker = 0;        // BitBtn number
    Place place = Place::Contract;
    int row = 0;           // Contract: 0..7; Period: which period (0, 1, 2); Employee: top
    int x = 0;             // left edge of the number label
    const char* number = "";  // "10."; "" for a name box or a period's later part
    const char* caption = "";
    // For Place::Contract this is the width of the wrapped caption, and the box begins 4 pixels
    // after it; Place::Period ignores it.
    int captionWidth = 0;  // Employee: where the box begins
    int boxWidth = 0;
    int help = 0;
    // The rows of a field without a group are not added to `groups_`, so ArrangeFields never hides
    // or empties them.
    std::optional<Group> group = {};  // nullopt: always shown
    const char* hint = nullptr;
    // Also the index into kPeriodParts, which gives the small label above the box and the ending
    // of its hint.
    int part = 0;          // Period: years 0, months 1, days 2
    bool readOnly = false;
    const char* style = nullptr;
    // A classifier code box: the box of its name, that name's column, its
    // pick list.
    DbEdit* T::*nameBox = nullptr;
    // CodeBoxExit stores the looked-up name here, and PickCode stores the picked text here.
    const char* nameColumn = nullptr;
    // A member pointer into `pickers_`. A null LookupForm there makes PickCode and PickBasis do
    // nothing but move the focus on (PickBasis does not even do that).
    LookupForm* Art62Pickers::*pickList = nullptr;
};

namespace {

using Field = TDataEntryDlg::Field;

// Every box, in the order the window makes them and Tab goes through them.
// Fields 11, 13, 17, 20 and 32 belong to the civil-service form: they exist,
// hidden and unbound.
const Field kFields[] = {
    {.box = &T::DBEdit2, .name = "DBEdit2", .column = col::EmployeeId, .value = 5,
     .key = Key::Digits, .width = 10, .rule = Rule::PersonalNumber, .place = Place::Employee,
     .row = 217, .x = 8, .number = "5.", .caption = "ЕГН/ЛНЧ,ЛН/Сл.№ от ЗЕФ", .captionWidth = 170,
     .boxWidth = 90, .help = 104, .style = kGreen},
    {.box = &T::DBEdit3, .name = "DBEdit3", .column = col::FirstName, .value = 7,
     .place = Place::Employee, .row = 243, .x = 8, .number = "7.", .caption = "Име",
     .captionWidth = 64, .boxWidth = 220, .help = 105},
    {.box = &T::DBEdit4, .name = "DBEdit4", .column = col::MiddleName, .value = 8,
     .place = Place::Employee, .row = 243, .x = 296, .number = "8.", .caption = "Презиме",
     .captionWidth = 368, .boxWidth = 220, .help = 106},
    {.box = &T::DBEdit5, .name = "DBEdit5", .column = col::FamilyName, .value = 9,
     .place = Place::Employee, .row = 243, .x = 600, .number = "9.", .caption = "Фамилия",
     .captionWidth = 672, .boxWidth = 220, .help = 107},

    {.box = &T::DBEdit7, .name = "DBEdit7", .column = col::ContractDate, .value = 10,
     .key = Key::Date, .calendar = 1, .row = 0, .x = 8, .number = "10.",
     .caption = "   Дата на сключване на трудовия договор (ТД) или на издаване на акта за "
                "назначаване (АН) ",
     .captionWidth = 300, .boxWidth = 80, .help = 110,
     .hint = "10.Дата на сключване на трудовия договор\nили на издаване акта за назначаване"},
    {.box = nullptr, .name = "DBEdit13", .row = 0, .x = 442, .number = "11.",
     .caption = "Номер на АН", .captionWidth = 60, .boxWidth = 60, .group = Group::F11},
    {.box = &T::DBEdit8, .name = "DBEdit8", .column = col::BasisCode, .value = 12,
     .key = Key::Digits, .width = 3, .rule = Rule::ContractBasis, .picker = 3, .row = 0,
     .x = 456, .number = "12.",
     .caption = "   Основание на ТД/АН или основание за промяна на правоотношението",
     .captionWidth = 300, .boxWidth = 40, .help = 108,
     .hint = "12.Основание на трудовия договор/акта за назначаване\nили основание за промяна на "
             "правоотношението",
     .style = kGreen, .pickList = &Art62Pickers::contractBases},

    {.box = nullptr, .name = "DBEdit32", .picker = 6, .row = 1, .x = 8, .number = "13.",
     .caption = "   Ранг на държавния служител (ДСл)", .captionWidth = 100, .boxWidth = 30,
     .group = Group::F13},
    {.box = nullptr, .name = "DBEdit33", .row = 1, .x = 8, .caption = "Име ранг",
     .captionWidth = 60, .boxWidth = 100, .group = Group::F13},
    {.box = &T::DBEdit9, .name = "DBEdit9", .column = col::StartDate, .value = 14,
     .key = Key::Date, .calendar = 4, .row = 1, .x = 8, .number = "14.",
     .caption = "   Дата на начало на изпълнение на ТД или на възникване на служ. "
                "правоотношение",
     .captionWidth = 230, .boxWidth = 80,
     .hint = "14.Дата на начало на изпълнение на трудовия договор \nили на възникване на "
             "служебното правоотношение"},
    {.box = &T::DBEdit11, .name = "DBEdit11", .column = col::Term, .value = 15,
     .key = Key::Date, .calendar = 2, .row = 1, .x = 380, .number = "15.",
     .caption = "   Срок на ТД (на допълнителното споразумение(ДС)) или на АН",
     .captionWidth = 170, .boxWidth = 80, .help = 112, .group = Group::F15,
     .hint = "15.Срок на договора(на допълнителното споразумение)\n или на акта за "
             "назначаване"},
    {.box = &T::DBEdit19, .name = "DBEdit19", .column = col::AgreementDate, .value = 16,
     .key = Key::Date, .calendar = 5, .row = 1, .x = 692, .number = "16.",
     .caption = "   Дата на сключване на ДС или на издаване на акта за промяна на служ. "
                "правоотношение",
     .captionWidth = 230, .boxWidth = 80, .help = 112, .group = Group::F16,
     .hint = "16.Дата на сключване на допълнително споразумение \nили издаване на акта за "
             "промяна на служебното правоотношение"},

    {.box = &T::DBEdit26, .name = "DBEdit26", .column = col::ChangeEffectiveDate,
     .value = Art62Field16A, .key = Key::Date, .calendar = 8, .row = 2, .x = 8, .number = "16A.",
     .caption = "    Дата на влизане в сила на изменението на трудовото или служебното "
                "правоотношение",
     .captionWidth = 300, .boxWidth = 80, .help = 112, .group = Group::F16A},
    {.box = nullptr, .name = "DBEdit34", .row = 2, .x = 442, .number = "17.",
     .caption = "   Номер на акта за промяна на служ. правоотношение", .captionWidth = 100,
     .boxWidth = 60, .group = Group::F17},
    {.box = &T::DBEdit10, .name = "DBEdit10", .column = col::Salary, .value = 18,
     .key = Key::Amount, .row = 2, .x = 456, .number = "18.",
     .caption = "Основно трудово възнаграждение", .captionWidth = 110, .boxWidth = 110,
     .help = 111, .group = Group::F18, .hint = "18.Основно трудово възнаграждение"},

    {.box = &T::DBEdit15, .name = "DBEdit15", .column = col::OccupationName, .row = 3, .x = 8,
     .caption = "Наименование на длъжността", .captionWidth = 90, .boxWidth = 300, .help = 113,
     .group = Group::F19, .readOnly = true},
    {.box = &T::DBEdit14, .name = "DBEdit14", .column = col::OccupationCode, .value = 19,
     .key = Key::Digits, .width = 8, .rule = Rule::Occupation, .picker = 1, .row = 3, .x = 410,
     .number = "19.", .caption = "Код от НКПД", .captionWidth = 70, .boxWidth = 70, .help = 114,
     .group = Group::F19, .nameBox = &T::DBEdit15, .nameColumn = col::OccupationName,
     .pickList = &Art62Pickers::occupations},
    {.box = nullptr, .name = "DBEdit35", .picker = 7, .row = 3, .x = 604, .number = "20.",
     .caption = "   Код на заеманата длъжност от ДСл", .captionWidth = 60, .boxWidth = 40,
     .help = 111, .group = Group::F20},
    {.box = &T::DBEdit27, .name = "DBEdit27", .column = col::WorkingTimeLength,
     .value = Art62Field23A, .key = Key::Digits, .width = 2, .row = 3, .x = 800, .number = "23A.",
     .caption = "    Продължителност на работното време", .captionWidth = 150, .boxWidth = 30,
     .help = 112, .group = Group::F23A, .hint = "23A.Продължителност на работното време"},

    {.box = &T::DBEdit17, .name = "DBEdit17", .column = col::ActivityName, .row = 4, .x = 8,
     .caption = "Икономическа дейност, в която е заето лицето", .captionWidth = 90,
     .boxWidth = 300, .help = 115, .group = Group::F21, .readOnly = true},
    {.box = &T::DBEdit16, .name = "DBEdit16", .column = col::ActivityCode, .value = 21,
     .key = Key::Digits, .width = 4, .rule = Rule::Activity, .picker = 2, .row = 4, .x = 410,
     .number = "21.", .caption = "Код по КИД", .captionWidth = 70, .boxWidth = 50, .help = 116,
     .group = Group::F21, .nameBox = &T::DBEdit17, .nameColumn = col::ActivityName,
     .pickList = &Art62Pickers::activities},
    {.box = &T::DBEdit28, .name = "DBEdit28", .column = col::LeaveDaysAgreed, .value = 24,
     .key = Key::Digits, .width = 3, .row = 4, .x = 604, .number = "24.",
     .caption = "   Дни уговорен платен годишен отпуск по трудово правоотношение ",
     .captionWidth = 180, .boxWidth = 40, .help = 112, .group = Group::F24,
     .hint = "24.Дни уговорен платен годишен отпуск "},
    {.box = &T::DBEdit29, .name = "DBEdit29", .column = col::LeaveDaysUsed, .value = 25,
     .key = Key::Digits, .width = 4, .row = 4, .x = 604, .number = "25.",
     .caption = "   Дни използван платен год. отпуск, полагащ се за годината на прекр. на "
                "труд. правоотношение",
     .captionWidth = 300, .boxWidth = 40, .help = 112, .group = Group::F25,
     .hint = "25.Дни използван платен годишен отпуск, полагащ се за \nгодината на "
             "прекратяване на трудовото правоотношение "},

    {.box = &T::DBEdit1, .name = "DBEdit1", .column = col::SettlementName, .row = 5, .x = 8,
     .caption = "Работно място на лицето", .captionWidth = 90, .boxWidth = 300, .help = 109,
     .group = Group::F22, .readOnly = true},
    {.box = &T::DBEdit6, .name = "DBEdit6", .column = col::SettlementCode, .value = 22,
     .key = Key::Digits, .width = 5, .rule = Rule::Settlement, .picker = 4, .row = 5, .x = 410,
     .number = "22.", .caption = "Код ЕКАТТЕ", .captionWidth = 70, .boxWidth = 50, .help = 109,
     .group = Group::F22, .nameBox = &T::DBEdit1, .nameColumn = col::SettlementName,
     .pickList = &Art62Pickers::settlements},

    {.box = &T::DBEdit18, .name = "DBEdit18", .column = col::TerminationDate, .value = 26,
     .key = Key::Date, .calendar = 3, .row = 6, .x = 8, .number = "26.",
     .caption = "   Дата на прекр. на правоотношението", .captionWidth = 130, .boxWidth = 80,
     .help = 117, .group = Group::F26, .hint = "26.Дата на прекратяване на правоотношението"},
    {.box = &T::DBEdit12, .name = "DBEdit12", .column = col::TerminationBasis, .value = 27,
     .key = Key::Digits, .width = 3, .rule = Rule::TerminationBasis, .picker = 5, .row = 6,
     .x = 282, .number = "27.", .caption = "   Основание за прекратяване", .captionWidth = 110,
     .boxWidth = 40, .group = Group::F27, .pickList = &Art62Pickers::terminationBases},
    {.box = &T::DBEdit21, .name = "DBEdit21", .column = col::CompensationDate222Para2,
     .value = 28, .key = Key::Date, .calendar = 6, .row = 6, .x = 494, .number = "28.",
     .caption = "   Изплатено обезщетение по чл. 222, ал. 2 КТ", .captionWidth = 150,
     .boxWidth = 80, .help = 117, .group = Group::F28,
     .hint = "28. Изплатено обезщетение по чл. 222, ал. 2 от КТ при \nпрекратяване на трудовия "
             "договор (дата)"},
    {.box = &T::DBEdit22, .name = "DBEdit22", .column = col::CompensationDate222Para3,
     .value = 29, .key = Key::Date, .calendar = 7, .row = 6, .x = 784, .number = "29.",
     .caption = "   Изплатено обезщетение по чл. 222, ал. 3 КТ или по чл. 106, ал. 3 от ЗДСл",
     .captionWidth = 150, .boxWidth = 80, .help = 117, .group = Group::F29,
     .hint = "29.Изплатено обезщетение по чл. 222, ал. 3 от КТ при прекратяване \nна трудовия "
             "договор или изплатените обезщетения при прекратяване \nна служебното "
             "правоотношение"},

#define RVM_PERIOD(member, object, columnName, which, left, num, text, grp, tip, p)            \
    {.box = member, .name = object, .column = columnName, .key = Key::Digits, .width = 2,     \
     .place = Place::Period, .row = which, .x = left, .number = num, .caption = text,         \
     .help = 111, .group = grp, .hint = tip, .part = p}
    RVM_PERIOD(&T::DBEdit23, "DBEdit23", col::ServiceYears, 0, 8, "30.",
               "   Продължителност на времето, което се признава за тр. стаж", Group::F30,
               "30.Продължителност на времето, което се признава за трудов стаж ", 0),
    RVM_PERIOD(&T::DBEdit20, "DBEdit20", col::ServiceMonths, 0, 8, "", "", Group::F30,
               "30.Продължителност на времето, което се признава за трудов стаж ", 1),
    RVM_PERIOD(&T::DBEdit25, "DBEdit25", col::ServiceDays, 0, 8, "", "", Group::F30,
               "30.Продължителност на времето, което се признава за трудов стаж ", 2),
    RVM_PERIOD(&T::DBEdit24, "DBEdit24", col::NonServiceYears, 1, 330, "31.",
               "   Продължителност на времето, което не се признава за тр. стаж", Group::F31,
               "31.Продължителност на времето, което НЕ се признава за трудов стаж ", 0),
    RVM_PERIOD(&T::DBEdit30, "DBEdit30", col::NonServiceMonths, 1, 330, "", "", Group::F31,
               "31.Продължителност на времето, което НЕ се признава за трудов стаж ", 1),
    RVM_PERIOD(&T::DBEdit31, "DBEdit31", col::NonServiceDays, 1, 330, "", "", Group::F31,
               "31.Продължителност на времето, което НЕ се признава за трудов стаж ", 2),
    RVM_PERIOD(nullptr, "DBEdit36", nullptr, 2, 330, "32.",
               "   Продължителност на времето, което се признава за служ. стаж или за стаж в "
               "дипломатич. служба",
               Group::F32, nullptr, 0),
    RVM_PERIOD(nullptr, "DBEdit37", nullptr, 2, 330, "", "", Group::F32, nullptr, 1),
    RVM_PERIOD(nullptr, "DBEdit38", nullptr, 2, 330, "", "", Group::F32, nullptr, 2),
#undef RVM_PERIOD
};

// Indexed by Field::part (0, 1, 2): the text shown above each of a period's three boxes and added
// to the end of its hint.
const char* const kPeriodParts[3] = {"ГГ", "ММ", "ДД"};

// The five lists bound to a column, with the caption that spells out their code.
struct ListBox {
    // The DbComboBox member this entry describes, resolved against a window with `.*`.
    DbComboBox* T::*box;
    const char* column;
    // The box's place in the values the checks take, as Field::value: the lists fill fields 1, 2,
    // 3, 23 and 33.
    int value;
    Art62List list;
    // The label that shows the code's name, which ShowCaption fills and AfterInsert clears.
    QLabel* T::*caption;
};
// ShowCaption, Screen, AfterInsert, the binding and the help-key property all go through this
// table. A sixth list added here gets all of them.
const ListBox kLists[] = {
    {&T::DBComboBox3, col::RelationshipKind, 1, Art62List::Kind, &T::LabelKind},
    {&T::DBComboBox2, col::CorrectionCode, 2, Art62List::Correction, &T::LabelCorrection},
    {&T::DBComboBox1, col::DocumentType, 3, Art62List::DocumentType, &T::LabelDocument},
    {&T::DBComboBox5, col::WorkingTimeCode, 23, Art62List::WorkingTime, &T::LabelWorkingTime},
    {&T::DBComboBox4, col::Garnishment, 33, Art62List::Garnishment, &T::LabelGarnishment},
};

// Spells out the code `list` shows in its caption.
void ShowCaption(TDataEntryDlg& window, const ListBox& list) {
    // ShowCaption reads the list's current index and text, and CodeNameCaption turns the code into
    // a caption, which is written to the list's label.
    const DbComboBox* box = window.*list.box;
    QLabel* label = window.*list.caption;
    const int index = box->currentIndex();
    // With no item chosen (index -1) the caption is emptied. Otherwise CRLF line breaks in the
    // core's text become single LF breaks for QLabel.
    label->setText(index < 0 ? QString()
                             : Q(CodeNameCaption(list.list, index, ToCp1251(box->currentText())))
                                   .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The document type's label was given a fixed 500x28 rectangle in BuildControls and keeps it;
    // the other labels size themselves to their text.
    if (list.list != Art62List::DocumentType) label->adjustSize();
}

// The year the checks take, read from the system clock each time Checks() is called.
int CurrentYear() { return QDate::currentDate().year(); }

// Moves a design rectangle below the menu bar, keeping its size.
QRect Down(QRect r) { return r.translated(0, kMenuHeight); }

// Turns a field's typing kind into the DbEdit key rule. Key::None gives a default KeyRule, and any
// other value that reached the end of the switch would do the same.
KeyRule RuleOf(const Field& field) {
    switch (field.key) {
        case Key::Digits: return DigitsRule(field.width);
        case Key::Date: return DateRule();
        case Key::Amount: return AmountRule();
        case Key::None: break;
    }
    return {};
}

// Only CodeBoxExit calls this, for the three classifier rules. Any rule other than Occupation or
// Activity maps to Settlement.
CodeBox CodeBoxOf(Rule rule) {
    return rule == Rule::Occupation ? CodeBox::Occupation
           : rule == Rule::Activity ? CodeBox::Activity
                                    : CodeBox::Settlement;
}

}  // namespace

// ---- building -------------------------------------------------------------------

TDataEntryDlg::TDataEntryDlg(const Art62Pickers& pickers, DuplicateIndex& duplicates,
                             QWidget* parent)
    : EntryWindow(NotificationKind::Art62, duplicates, parent), pickers_(pickers) {
    // Sized before BuildControls, which indexes `groups_` by Art62Group while it collects the
    // groups' widgets.
    groups_.resize(kArt62GroupCount);
    // The controls come first because the shell, the keys and WireDataSet all use the members
    // BuildControls fills. The binding to the data set comes last.
    BuildControls();
    BuildShell(312, 322, [this](QMenuBar* bar) {
        // A "Справки" menu with two commands, history (F4) and the unsent list (F5), added to the
        // bar the shell builds.
        QMenu* reports = bar->addMenu(Q("Справки"));
        MenuHistory = MenuCommand(reports, "MenuHistory", "История за текущ ЕГН/ЛНЧ [&F4]",
                                  [this] { PrintHistory(); }, Qt::Key_F4);
        MenuUnsent = MenuCommand(reports, "MenuUnsent",
                                 "Показва справка за всички неизпратени РВМ [&F5]",
                                 [this] { PrintUnsentList(); }, Qt::Key_F5);
    });
    BuildKeys();
    WireDataSet();
}

// Every control is described as a Control row with design coordinates, BuildForm makes the
// widgets, and each widget is then matched to its row's group by the order of creation. So `rows`
// and `rowGroups` must grow together, which `add` does, and only `add` may append to them.
void TDataEntryDlg::BuildControls() {
    using enum ControlKind;
    std::vector<Control> rows;
    constexpr std::size_t kFieldCount = std::size(kFields);
    std::vector<DbEdit*> boxes(kFieldCount);
    std::vector<QToolButton*> calendars(kFieldCount), pickers(kFieldCount);
    // Where each row's widget goes once it is made, and its group.
    std::vector<std::optional<Art62Group>> rowGroups;
    // Increased for each data box and list in the order they are made, so Tab follows the order of
    // kFields, with field 23's list after field 19's code box and field 33's list last.
    int tab = 0;

    // Shifts the rectangle below the menu and records the row's group, nullopt for rows that are
    // always shown.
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

    // The employee, then the contract.
    add(Control(Label, "LabelEmployeeBlock", {8, 196, 0, 0}, "Данни за наетото лице")
            .Looks(kBold));

    // The rows' names are kept alive for the rows, which hold pointers.
    std::vector<std::string> names;
    // Each field adds at most three generated names: two labels and one button, since no field has
    // both a calendar and a picker. Reserving four per field keeps emplace_back from reallocating,
    // which would move the strings whose c_str() pointers the rows already hold.
    names.reserve(4 * kFieldCount);
    auto name = [&](std::string text) { return names.emplace_back(std::move(text)).c_str(); };
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field& f = kFields[i];
        const std::string_view boxName = f.name;
        // The digits of the object name, for example "DBEdit7" gives "7", from which the caption's
        // name "Caption7" is made.
        const std::string own(boxName.substr(boxName.find_first_of("0123456789")));
        QRect box;
        if (f.place == Place::Employee) {
            // The number without its trailing dot: "5." gives "5", so the labels are "Label5" and
            // "Label5Caption".
            const std::string number(f.number, std::strlen(f.number) - 1);  // without its dot
            add(Control(Label, name("Label" + number), {f.x, f.row, 0, 0}, f.number));
            add(Control(Label, name("Label" + number + "Caption"), {f.x + 16, f.row, 0, 0},
                        f.caption));
            // On the employee's line the box starts at captionWidth and 3 pixels above the text.
            // For example, DBEdit2 gets {170, 214, 90, 21} before Down.
            box = {f.captionWidth, f.row - 3, f.boxWidth, 21};
        } else if (f.place == Place::Contract) {
            // The contract block's heading is added once, just before DBEdit7, the first contract
            // field in kFields.
            if (f.box == &T::DBEdit7)
                add(Control(Label, "LabelContractBlock", {8, 266, 0, 0},
                            "Данни за трудовия договор")
                        .Looks(kBold));
            const int top = kRowTop + f.row * kRowHeight;
            // Numbered fields start their caption 26 pixels to the right, after the number label.
            // A name box (number "") starts its caption at x.
            const int captionLeft = f.x + (f.number[0] ? 26 : 0);
            if (f.number[0])
                add(Control(Label, name(std::string("LabelF") + f.number), {f.x, top + 10, 0, 0},
                            f.number),
                    f.group);
            add(Control(Label, name("Caption" + own), {captionLeft, top, f.captionWidth, 36},
                        f.caption)
                    .Looks(kSmall | kWrap),
                f.group);
            // Worked example: DBEdit7 (row 0, x 8, caption width 300) gets its caption at 34 and
            // its box at 34 + 300 + 4 = 338, with top 284 + 7 = 291 before Down.
            box = {captionLeft + f.captionWidth + 4, top + 7, f.boxWidth, 21};
        } else {
            // All periods share row 7 of the contract grid, one period beside another, as their x
            // values place them.
            const int top = kRowTop + 7 * kRowHeight;
            // A period's number and caption are added once, with its years box (part 0). The
            // months and days boxes only add their small part labels.
            if (f.part == 0) {
                add(Control(Label, name(std::string("LabelF") + f.number), {f.x, top + 14, 0, 0},
                            f.number),
                    f.group);
                add(Control(Label, name(std::string("Caption") + f.number),
                            {f.x + 26, top, 200, 36}, f.caption)
                        .Looks(kSmall | kWrap),
                    f.group);
            }
            // Each part is 28 pixels to the right of the previous one: for field 30 (x 8), years
            // at 238, months at 266 and days at 294.
            const int left = f.x + 26 + 204 + f.part * 28;
            // The part label has no object name; it is found only through its group.
            add(Control(Label, "", {left + 2, top - 2, 0, 0}, kPeriodParts[f.part]).Looks(kSmall),
                f.group);
            box = {left, top + 11, 24, 21};
        }
        // The box row itself, with a null style for fields that have none. It takes the next tab
        // index whether or not the field is later hidden.
        add(Control(DataEdit, f.name, box).Tab(tab++).Help(f.help).Style(f.style).Into(boxes[i]),
            f.group);
        // A field's calendar or "..." button sits 3 pixels to the right of its box, at the same
        // height.
        const QRect button{box.right() + 3, box.top(), 22, 21};
        if (f.calendar)
            add(Control(SmallButton, name("PopupCalBtn" + std::to_string(f.calendar)), button)
                    .Into(calendars[i]),
                f.group);
        if (f.picker)
            add(Control(SmallButton, name("BitBtn" + std::to_string(f.picker)), button, "...")
                    .Into(pickers[i]),
                f.group);
        // Field 23's list and captions are added right after field 19's code box, so that in the
        // creation order and in Tab they come between DBEdit14 and the fields that follow it.
        if (f.box == &T::DBEdit14) {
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
    {
        // Field 33 with the garnishment caption above its list.
        const int top = kRowTop + 7 * kRowHeight;
        // Field 33 is added after every field, so its list is the last stop of the Tab order.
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

    // The font is set before BuildForm because the sizes taken from sizeHint below (and the
    // labels' adjustSize) depend on it.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    BuildForm(this,
              {.name = "DataEntryDlg", .caption = Q(VersionText) + Q(" Въвеждане"),
               .size = {1072, 612 + kMenuHeight}, .help = 100, .keysFirst = true},
              rows);

    // The lists of fields 1 to 3 and their code-name captions stand right of
    // the longest numbered caption, which the font decides.
    {
        // Worked example: if the widest of Label1 to Label3 ends at x 150, then right + 6 = 156,
        // and DBComboBox3 at 140 gives a shift of 16. The shift is never negative, so nothing
        // moves left.
        int right = 0;
        for (const char* label : {"Label1", "Label2", "Label3"})
            if (auto* l = findChild<QLabel*>(QLatin1String(label)))
                right = std::max(right, l->x() + l->sizeHint().width());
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
        // Rows without a group take their place in the count but join no group.
        if (const auto& g = rowGroups[next++]) groups_[std::size_t(*g)].widgets.push_back(w);
    }

    // The boxes into their members, with their hints, rules and buttons.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const Field& f = kFields[i];
        // Calendar buttons get a standard style icon. The lambda keeps a reference to an entry of
        // the static kFields array, which lives as long as the program.
        if (QToolButton* b = calendars[i]) {
            b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            b->setToolTip(Q("Показва календар"));
            connect(b, &QToolButton::clicked, this, [this, &f] { PickDate(f); });
        }
        if (QToolButton* b = pickers[i]) {
            b->setToolTip(Q(f.rule == Rule::Settlement ? "Избор на населено място"
                                                       : "Избор от номенклатура"));
            // Code boxes with a name box go to PickCode. Bases go to PickBasis. The hidden
            // civil-service pickers have neither a name box nor a rule, so a click on them does
            // nothing.
            connect(b, &QToolButton::clicked, this, [this, &f] {
                if (f.nameBox) PickCode(f);
                else if (f.rule != Rule::None) PickBasis(f);
            });
        }
        DbEdit* box = boxes[i];
        // The box was made and counted in the tab order, but no member points to it, so
        // WireDataSet never binds it and ArrangeFields hides it again each time.
        if (!f.box) {
            // The boxes of the hidden civil-service fields are not bound.
            box->hide();
            unbound_.push_back(box);
            continue;
        }
        this->*f.box = box;
        // A period's hint gets its part added at the end: the field-30 years box shows the field's
        // hint followed by "ГГ".
        if (f.hint)
            box->setToolTip(f.place == Place::Period ? Q(f.hint) + Q(kPeriodParts[f.part])
                                                     : Q(f.hint));
        // Each bound box gets the typing rule for its Key, such as at most `width` digits for
        // Key::Digits.
        box->SetKeyRule(RuleOf(f));
    }

    // The personal-number kind, beside field 5.
    auto* kinds = new PersonKindList(this);
    kinds->setObjectName(QStringLiteral("ComboBox1"));
    kinds->addItems({Q("ЕГН"), Q("ЛНЧ")});
    // No kind is chosen until a row's stored kind is shown by DataSourceDataChange.
    kinds->setCurrentIndex(-1);
    kinds->setGeometry(Down({264, 214, 60, 21}));
    kinds->setStyleSheet(QString::fromLatin1(kGreen));
    // For a sent row the list first shows the stored kind again (index 1 when the stored value has
    // no place), then the lock's warning is shown and the popup is refused.
    kinds->MayOpen = [this] {
        if (!Exported()) return true;
        ComboBox1->setCurrentIndex(
            PersonKindPlace(data_.GetFieldString(col::EmployeeIdKind)).value_or(1));
        return !RefuseExported();
    };
    ComboBox1 = kinds;
    QWidget::setTabOrder(DBEdit2, ComboBox1);
    QWidget::setTabOrder(ComboBox1, DBEdit3);
    // The list's keys go through the window's event filter like those of the other boxes.
    FilterKeysOf({ComboBox1});

    // Hints, shown for six seconds.
    const QString relationHint = Q("01 – за трудово правоотношение,02 – за служебно правоотношение");
    DBComboBox3->setToolTip(relationHint);
    DBComboBox5->setToolTip(relationHint);
    DBComboBox4->setToolTip(relationHint);
    DBComboBox2->setToolTip(Q("0-редовни, 1-коригиране, 2-заличаване"));
    DBComboBox1->setToolTip(Q("1-дог.преди 1.1.2003, 1-дог.след 1.1.2003, 2-доп.спораз.след "
                              "1.1.2003, 3-прекр.дог.след 1.1.2003"));
    // The six-second duration reaches only the widgets that exist at this point, ComboBox1
    // included.
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(6000);
    // The five lists are marked to ignore the help key. The property is read elsewhere, not in
    // this file.
    for (const ListBox& l : kLists) (this->*l.box)->setProperty(kIgnoresHelpKey, true);

    // The civil-service groups never show.
    for (Art62Group g : {Art62Group::F11, Art62Group::F13, Art62Group::F17, Art62Group::F20,
                         Art62Group::F32})
        for (QWidget* w : groups_[std::size_t(g)].widgets) w->hide();

    // The title's second line is right-aligned to the end of the first, whatever width the font
    // gives them.
    LabelTitle->adjustSize();
    if (auto* second = findChild<QLabel*>(QStringLiteral("LabelTitle2"))) {
        second->adjustSize();
        second->move(LabelTitle->geometry().right() - second->width(), second->y());
    }
}

void TDataEntryDlg::BuildKeys() {
    // Moves and the copy key work only while a row is being browsed, never while it is inserted or
    // edited.
    const auto browsing = [this] {
        return data_.Active() && data_.State() == dbf::DataSetState::Browse;
    };
    // Makes one key's action from a data-set step. A failed step is reported by Guarded, and the
    // navigator's buttons are refreshed even when no step was taken.
    auto move = [this, browsing](void (dbf::DbfDataSet::*step)()) {
        return [this, browsing, step] {
            if (browsing()) Guarded(this, [&] { (data_.*step)(); });
            DBNavigator1->RefreshButtons();
        };
    };
    // F2 stores the edited row. Post runs BeforePost, whose refusal (SilentAbort) Guarded takes,
    // so the row stays in editing.
    AddKey(Qt::Key_F2, [this] {
        if (data_.Active() && data_.Editing()) Guarded(this, [&] { data_.Post(); });
    });
    AddKey(Qt::Key_F8, [this, browsing] {
        if (browsing()) CopyRecord();
    });
    // The key passes true and the SpeedButton2 click false, which changes only the text FindNext
    // gives FindNextIn.
    AddKey(Qt::Key_F3, [this] { FindNext(true); });
    AddKey(Qt::CTRL | Qt::Key_F, [this] { Search(); });
    AddKey(Qt::Key_PageDown, move(&dbf::DbfDataSet::Next));
    AddKey(Qt::Key_PageUp, move(&dbf::DbfDataSet::Prior));
    AddKey(Qt::CTRL | Qt::Key_PageDown, move(&dbf::DbfDataSet::Last));
    AddKey(Qt::CTRL | Qt::Key_PageUp, move(&dbf::DbfDataSet::First));
}

// ---- wiring -------------------------------------------------------------------------

void TDataEntryDlg::WireDataSet() {
    // Each data-set event is routed to a member of this window, so the rules run however the event
    // was started: a key, the navigator or code.
    data_.BeforePost = [this](dbf::DbfDataSet&) { BeforePost(); };
    data_.AfterInsert = [this](dbf::DbfDataSet&) { AfterInsert(); };
    data_.BeforeEdit = [this](dbf::DbfDataSet&) { BeforeEdit(); };
    // Once the record is held for editing: a record another copy of the
    // program holds is never edited, and the bar stays as it was.
    data_.AfterEdit = [this](dbf::DbfDataSet&) {
        // The bar's move buttons stay off during the edit. The record's values as they are now are
        // remembered for a later cancel.
        DBNavigator1->DisableMoveButtons();
        unchecked_.Remember(data_);
    };
    // The edit is over: what was written without the checks no longer
    // matters to a cancel.
    data_.AfterPost = [this](dbf::DbfDataSet&) {
        // A store made by `unchecked_` with the checks off keeps the remembered values, so a later
        // Cancel can still go back to them. Only a checked store forgets them.
        if (unchecked_.ChecksOn()) unchecked_.Forget();
    };
    data_.AfterCancel = [this](dbf::DbfDataSet&) { unchecked_.Forget(); };
    data_.AfterDelete = [this](dbf::DbfDataSet&) { AfterDelete(); };
    source_->OnDataChange = [this](const dbf::DataChange&) {
        // `hooksOn_` is false while CopyRecord edits the copy, which keeps the display from
        // refreshing halfway through.
        if (hooksOn_) DataSourceDataChange();
    };

    DBNavigator1->BeforeAction = [this](DbNavigator::Button b) { BeforeAction(int(b)); };
    DBNavigator1->OnCopy = [this] { CopyRecord(); };
    DBNavigator1->OnSearch = [this] { Search(); };
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { FindNext(false); });

    // The lists and bound boxes are tied to their columns through `source_`. Read-only name boxes
    // show the looked-up name and cannot be typed into.
    for (const ListBox& l : kLists) (this->*l.box)->Bind(source_, Q(l.column));
    for (const Field& f : kFields)
        if (f.box) {
            (this->*f.box)->Bind(source_, Q(f.column));
            if (f.readOnly) (this->*f.box)->SetDataReadOnly(true);
        }

    // The groups' bound boxes, emptied when the group is hidden.
    for (FieldGroup& group : groups_)
        for (QWidget* w : group.widgets) {
            // Only bound edits (with a field name) are emptied when their group hides, so the
            // unbound civil-service boxes are skipped. Every list in the group is taken.
            if (auto* e = qobject_cast<DbEdit*>(w); e && !e->FieldName().isEmpty())
                group.edits.push_back(e);
            if (auto* l = qobject_cast<DbComboBox*>(w)) group.lists.push_back(l);
        }

    for (const ListBox& l : kLists)
        connect(this->*l.box, &DbComboBox::changed, this, [this, &l] {
            if (l.list == Art62List::Correction) CorrectionChanged();
            ShowCaption(*this, l);
            if (l.list == Art62List::DocumentType) ArrangeFields(DBComboBox1->currentText());
        });
    // `activated` is sent only for a user's choice, not for setCurrentIndex, so the window's own
    // display updates never store a kind.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { PersonKindChosen(index); });
}

// ---- showing ----------------------------------------------------------------------

void TDataEntryDlg::FormActivate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogoSmall")));
    // When the table does not open, nothing else runs: no employer, no row, no display.
    if (!OpenTable()) return;
    const AppFolders& folders = ProgramFolders();
    Status(QString());
    Guarded(this, [&] {
        // The active employer is read once per activation. New rows get it through AfterInsert,
        // and rows not yet sent show it.
        rememberedEmployerId_ = ActiveEmployerId(folders);
        activeId_ = rememberedEmployerId_;
        activeKind_ = ActiveEmployerKind(folders);
        // An existing table opens on its last row.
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
        // With no name the label is hidden. Otherwise the name is padded with a space on each side
        // and the label sized to it.
        LabelFirmName->setVisible(!name.isEmpty());
        LabelFirmName->setText(QLatin1Char(' ') + name + QLatin1Char(' '));
        LabelFirmName->adjustSize();
    });
    DataSourceDataChange();
}

// The available area of the window's current screen, or an empty rectangle when the window has no
// screen.
QRect TDataEntryDlg::ZoomRoom() const {
    // The screen the window is on now: the enlarged window stays on it.
    return screen() ? screen()->availableGeometry() : QRect();
}

void TDataEntryDlg::ShowEmployer() {
    // A sent row shows the employer it was stored with. Any other row gets empty strings for the
    // stored values, and EmployerOfRecord decides what is shown from the active employer.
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

// Brings everything not bound to a column up to date with the current row: the record state, the
// five captions, the employer, the person kind and the groups shown.
void TDataEntryDlg::DataSourceDataChange() {
    if (!data_.Active()) return;
    const dbf::DataSetState state = data_.State();
    ShowRecordState(DBComboBox3->currentText());
    for (const ListBox& l : kLists) ShowCaption(*this, l);
    LabelExported->adjustSize();
    LabelFileName->adjustSize();
    LabelDateTime->setAlignment(Qt::AlignRight);
    ShowEmployer();
    Status(QString());
    // The kind is read only when there is a row, or one is being inserted. A stored kind with no
    // place leaves the list as it was.
    if (!data_.IsEmpty() || state == dbf::DataSetState::Insert)
        if (const std::optional<int> place =
                PersonKindPlace(data_.GetFieldString(col::EmployeeIdKind)))
            ComboBox1->setCurrentIndex(*place);
    ArrangeFields(DBComboBox1->currentText());
}

void TDataEntryDlg::ArrangeFields(const QString& documentType) {
    // An unknown document type gives nullopt and nothing changes. `arranging_` stops the nested
    // call that emptying a group's lists can set off through their `changed` signal.
    const std::optional<Art62Arrangement> arrangement = rvm::ArrangeFields(ToCp1251(documentType));
    if (!arrangement || arranging_) return;
    // The flag is reset when the function returns, on every path.
    const QScopedValueRollback<bool> guard(arranging_, true);
    for (std::size_t g = 0; g < kArt62GroupCount; ++g) {
        const GroupShown shown = (*arrangement)[g];
        // Unchanged groups keep both their visibility and their values.
        if (shown == GroupShown::Unchanged) continue;
        FieldGroup& group = groups_[g];
        for (QWidget* w : group.widgets) w->setVisible(shown == GroupShown::Show);
        if (shown == GroupShown::Show) {
            // The civil-service boxes stay hidden whatever their group says.
            continue;
        }
        // A hidden group's columns are emptied in the row being edited (already empty ones are not
        // written again), and its boxes' text is cleared even when the row is only browsed.
        for (DbEdit* e : group.edits) {
            if (data_.Editing() && !data_.FieldText(ToCp1251(e->FieldName())).empty())
                Guarded(this, [&] { data_.PutFieldString(ToCp1251(e->FieldName()), ""); });
            e->setText(QString());
        }
        for (DbComboBox* l : group.lists) {
            // Index 0 is the lists' empty item in fields 23 and 33 (items "", ...), so hiding
            // those groups shows no value.
            l->setCurrentIndex(0);
            if (data_.Editing() && !data_.FieldText(ToCp1251(l->FieldName())).empty())
                Guarded(this, [&] { data_.PutFieldString(ToCp1251(l->FieldName()), ""); });
        }
        if (g == std::size_t(Art62Group::F23)) LabelWorkingTime->clear();
        if (g == std::size_t(Art62Group::F33)) LabelGarnishment->clear();
    }
    for (DbEdit* box : unbound_) box->hide();
}

// ---- field rules -------------------------------------------------------------------

void TDataEntryDlg::StoreUnchecked(const std::function<void()>& change) {
    // `unchecked_.Store` writes `change` and stores the row without the check. The delete button
    // is enabled afterwards, so the row written this way can be removed from the bar.
    Guarded(this, [&] { unchecked_.Store(data_, change); });
    DBNavigator1->ButtonOf(DbNavigator::Delete)->setEnabled(true);
}

void TDataEntryDlg::RestoreStoredValues() {
    // The row goes back to the values remembered when its edit began, the memory is dropped, and
    // the display follows the restored row.
    Guarded(this, [&] { unchecked_.Restore(data_); });
    unchecked_.Forget();
    DataSourceDataChange();
}

namespace {

// Puts `value` into the column of the record being changed; a record that is
// only shown goes into editing for it, unless it is exported or already
// holds the value.
bool PutIfChanged(dbf::DbfDataSet& data, const char* column, const Cp1251& value) {
    // An equal value returns true without putting the row into editing. A sent row that is only
    // browsed returns false, and nothing is written.
    if (data.FieldText(column) == value) return true;
    if (!data.Editing()) {
        if (data.GetFieldRaw(control::Exported) == "1") return false;
        data.Edit();
    }
    data.PutFieldRaw(column, value);
    return true;
}

}  // namespace

// A linear search over kFields by widget. Lists, ComboBox1 and the unbound boxes give nullptr and
// so have no exit rule.
const TDataEntryDlg::Field* TDataEntryDlg::FieldOf(const QObject* box) const {
    for (const Field& f : kFields)
        if (f.box && this->*f.box == box) return &f;
    return nullptr;
}

// `offerPicker` matters only to the bases: it decides whether a code out of range opens its pick
// list.
void TDataEntryDlg::ExitRuleOf(const QObject* box, bool offerPicker) {
    const Field* f = FieldOf(box);
    if (!f) return;
    switch (f->rule) {
        case Rule::PersonalNumber: PersonalNumberExit(); break;
        case Rule::ContractBasis:
        case Rule::TerminationBasis: BasisExit(*f, offerPicker); break;
        case Rule::Occupation:
        case Rule::Activity:
        case Rule::Settlement: CodeBoxExit(*f); break;
        case Rule::None: break;
    }
}

void TDataEntryDlg::LeaveFocusedBox() {
    // Outside an edit there is nothing for an exit rule to write, and a focus in another window is
    // not this window's box.
    if (!data_.Active() || !data_.Editing()) return;
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this) return;
    // A basis out of range is told by the check that follows, not by
    // opening its pick list in the middle of storing.
    ExitRuleOf(focused, false);
}

// Raw writes into the current row, in the order the core gave the columns.
void TDataEntryDlg::PutValues(const ColumnValues& values) {
    for (const auto& [column, value] : values) data_.PutFieldRaw(column, value);
}

void TDataEntryDlg::PersonalNumberExit() {
    if (!data_.Active() || !data_.Editing()) return;
    Guarded(this, [&] {
        // The core is told whether any name box has text, so that it can decide whether to fill
        // the names, and the current record number, which it is passed along with the person
        // number.
        const ColumnValues names = NamesOfEarlierPerson(
            ProgramFolders().DataDir(), ToCp1251(DBEdit2->text()),
            !DBEdit3->text().isEmpty() || !DBEdit4->text().isEmpty() ||
                !DBEdit5->text().isEmpty(),
            data_.RecNo());
        // A returned kind is shown in ComboBox1 as well, since that list is not bound; a kind with
        // no place shows index 1.
        for (const auto& [column, value] : names)
            if (column == col::EmployeeIdKind)
                ComboBox1->setCurrentIndex(PersonKindPlace(value).value_or(1));
        PutValues(names);
    });
}

void TDataEntryDlg::BasisExit(const Field& field, bool offerPicker) {
    const bool contract = field.rule == Rule::ContractBasis;
    // The typed code is padded by the core, and nullopt means the text gives no code.
    const Cp1251 typed = ToCp1251((this->*field.box)->text());
    const std::optional<PaddedCode> code =
        contract ? PadContractBasis(typed) : PadTerminationBasis(typed);
    // A sent record keeps what it was sent with.
    if (!code || !data_.Active() || Exported()) return;
    // The padded code is written only when it differs, and a browsed row goes into editing for it.
    // The box then reloads to show the padded text.
    Guarded(this, [&] { PutIfChanged(data_, field.column, code->text); });
    (this->*field.box)->Reload();
    Status(QString());
    // A code that pads but is out of range is still stored. The status line tells about it, and on
    // a real focus-out the pick list opens for a valid one.
    if (!code->inRange) {
        Status(Q(contract ? " Невалиден код основание ..."
                          : " Невалиден код основание за прекратяване ..."));
        if (offerPicker) PickBasis(field);
    }
}

void TDataEntryDlg::CodeBoxExit(const Field& field) {
    if (!data_.Active()) return;
    const Cp1251 code = ToCp1251((this->*field.box)->text());
    CodeName found;
    // A failed lookup is reported by Guarded and nothing is stored.
    if (!Guarded(this, [&] { found = LookupCodeName(CodeBoxOf(field.rule), code, *classifiers_); }))
        return;
    // A name that cannot be stored (an exported record) is only not stored;
    // any other failure is told.
    Guarded(this, [&] { PutIfChanged(data_, field.nameColumn, found.name); });
    (this->*field.nameBox)->Reload();
    Status(QString());
    // The lookup's warning, if any, comes after the name is stored and shown.
    if (!found.warning.empty())
        Tell(this, Q("Предупреждение"), Q(found.warning), MessageIcon::Warning);
}

// True (after the warning) for a sent row, false otherwise, so callers stop on true.
bool TDataEntryDlg::RefuseExported() {
    if (!Exported()) return false;
    Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
    return true;
}

void TDataEntryDlg::PickDate(const Field& field) {
    if (RefuseExported()) return;
    if (!pickers_.calendar || !data_.Active()) return;
    QString text = FromCp1251(data_.FieldText(field.column));
    // False when the calendar is closed without a date; the column then stays untouched.
    if (!pickers_.calendar->PickInto(text)) return;
    // The picked date is stored at once without the save check, through StoreUnchecked. The check
    // still runs when the row's edit ends with a checked store.
    StoreUnchecked([&] { data_.PutFieldString(field.column, ToCp1251(text)); });
}

void TDataEntryDlg::PickCode(const Field& field) {
    LookupForm* picker = pickers_.*field.pickList;
    if (RefuseExported()) return;
    // The row is put into editing before the list opens. When Edit fails or is refused, no list
    // opens, but the focus still moves on.
    if (picker && data_.Active() && Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) {
        const std::optional<Picked> picked = picker->Pick((this->*field.box)->text());
        if (picked)
            Guarded(this, [&] {
                // The code and its name are written together, raw, so the read-only name box
                // matches the picked code.
                data_.PutFieldRaw(field.column, ToCp1251(picked->code));
                data_.PutFieldRaw(field.nameColumn, ToCp1251(picked->text));
            });
    }
    // The focus goes to the next control whether or not anything was picked.
    focusNextChild();
}

void TDataEntryDlg::PickBasis(const Field& field) {
    LookupForm* picker = pickers_.*field.pickList;
    const bool contract = field.rule == Rule::ContractBasis;
    if (!picker || !data_.Active()) return;
    if (RefuseExported()) return;
    // The list of contract bases depends on the correction code, so without one the user is sent
    // to that list first and nothing opens.
    if (contract && DBComboBox2->currentIndex() < 0) {
        Tell(this, Q("Предупреждение"), Q("Първо изберете код корекция!"), MessageIcon::Warning);
        DBComboBox2->setFocus();
        return;
    }
    if (!Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) return;
    // Only a contract basis passes a context, with the chosen correction code, to the pick list.
    PickContext context;
    if (contract) {
        context.fromArt62 = true;
        context.correction = ToCp1251(DBComboBox2->currentText());
    }
    const std::optional<Picked> picked = picker->Pick((this->*field.box)->text(), context);
    // Only the code is written; a basis has no name column.
    if (picked) Guarded(this, [&] { data_.PutFieldRaw(field.column, ToCp1251(picked->code)); });
    focusNextChild();
}

void TDataEntryDlg::CorrectionChanged() {
    // The core names the columns a correction code clears. An empty list writes nothing, and any
    // write that fails is reported by Guarded.
    const std::vector<const char*> cleared =
        ColumnsClearedByCorrection(ToCp1251(DBComboBox2->currentText()));
    if (!cleared.empty())
        Guarded(this, [&] {
            for (const char* column : cleared) data_.PutFieldString(column, "");
        });
}

void TDataEntryDlg::PersonKindChosen(int index) {
    // Index -1 (no choice) and a closed table are ignored.
    if (index < 0 || !data_.Active()) return;
    if (Exported()) {
        // The lock's warning; the list shows the stored kind again.
        Guarded(this, [&] { data_.Edit(); });
        DataSourceDataChange();
        return;
    }
    // The chosen kind is stored at once without the check, as picked dates are.
    StoreUnchecked([&] { data_.PutFieldString(col::EmployeeIdKind, PersonKindOfPlace(index)); });
}

void TDataEntryDlg::Search() {
    // The search works on the column of the box that has the focus. A focus with no column is told
    // to the user instead.
    const QString column = FocusedBoxColumn();
    if (column.isEmpty()) TellNoSearchField();
    else SearchIn(column);
}

void TDataEntryDlg::FindNext(bool byKey) {
    // Without an earlier criterion F3 and the button do nothing.
    if (!HasCriterion()) return;
    const QString column = FocusedBoxColumn();
    if (!column.isEmpty()) FindNextIn(column, byKey ? "]" : "]     ");
}

// ---- the record's lifecycle ------------------------------------------------------------

Art62Screen TDataEntryDlg::Screen() const {
    // The row as the boxes show it, not as stored. Field 4 is the employer label and field 6 the
    // chosen kind, empty when none is chosen.
    Art62Screen screen;
    RecordValues& f = screen.fields;
    for (const ListBox& l : kLists)
        f[std::size_t(l.value)] = ToCp1251((this->*l.box)->currentText());
    f[4] = ToCp1251(LabelEmployerId->text());
    f[6] = ComboBox1->currentIndex() < 0 ? Cp1251() : ToCp1251(ComboBox1->currentText());
    for (const Field& field : kFields) {
        if (!field.box) continue;
        const Cp1251 text = ToCp1251((this->*field.box)->text());
        // The period boxes have no value place. Their text goes only to the service (period row 0)
        // or non-service (row 1) parts.
        if (field.value) f[std::size_t(field.value)] = text;
        if (field.place == Place::Period)
            (field.row == 0 ? screen.service : screen.nonService)[std::size_t(field.part)] = text;
    }
    return screen;
}

RecordValues TDataEntryDlg::CollectRecordValues(PeriodPadding padding, bool writeBack) {
    Art62Screen screen = Screen();
    // `padding` chooses which period parts the core pads. With `writeBack` the period parts are
    // written into the edited row as `screen` holds them after the collection.
    RecordValues values = rvm::CollectRecordValues(screen, padding);
    if (writeBack && data_.Editing())
        for (const Field& field : kFields)
            if (field.box && field.place == Place::Period)
                data_.PutFieldRaw(field.column, (field.row == 0 ? screen.service : screen.nonService)
                                                    [std::size_t(field.part)]);
    return values;
}

Art62Checks TDataEntryDlg::Checks() {
    // The record number lets the core tell the current row apart (0 when the table is closed).
    // `duplicates_` is the index shared through the constructor.
    return {ProgramFolders().DataDir(), *classifiers_, CurrentYear(),
            data_.Active() ? data_.RecNo() : 0, duplicates_};
}

bool TDataEntryDlg::ShowDuplicateWarning() {
    Tell(this, Q(kArt62DuplicateCaption), Q(kArt62Duplicate), MessageIcon::Warning);
    // Always false, so MayClose can return this call's result to keep the window open.
    return false;
}

void TDataEntryDlg::BeforePost() {
    // With the checks off (a store made by `unchecked_`) the row is stored as it is.
    if (!unchecked_.ChecksOn()) return;
    // Storing without leaving the box (F2, the store button, a move) checks
    // what leaving it would have made of the typing.
    LeaveFocusedBox();
    const RecordValues values = CollectRecordValues(PeriodPadding::All, true);
    // The store check works on values padded fully, with the periods written back into the row
    // first.
    const StoreCheck check = CheckBeforeStore(values, Checks());
    if (check.verdict != StoreVerdict::Store) {
        Tell(this, Q(check.caption), Q(check.message), MessageIcon::Warning);
        FocusFirstOf(check.faultyControls);
        // SilentAbort stops the Post after the message, so the row stays in editing and the user
        // is sent to the first faulty box.
        throw SilentAbort();
    }
    // The error flag and the employer kind are written only to a row that passed, just before it
    // is stored.
    data_.PutFieldRaw(control::ErrFlag, "0");
    data_.PutFieldRaw(col::EmployerIdKind, activeKind_);
}

// Goes through the names in order and focuses the first one that is a visible, enabled and
// focusable control of this window. Names that match nothing are skipped.
void TDataEntryDlg::FocusFirstOf(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        QWidget* box = nullptr;
        if (name == "ComboBox1") box = ComboBox1;
        for (const ListBox& l : kLists)
            if ((this->*l.box)->objectName().toStdString() == name) box = this->*l.box;
        for (const Field& f : kFields)
            if (f.box && name == f.name) box = this->*f.box;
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
    // A new row starts from the core's values for the active employer. The captions and the
    // unbound kind list start empty, and moving stays off until it is stored.
    PutValues(NewRecordValues(activeId_, activeKind_));
    for (const ListBox& l : kLists) (this->*l.caption)->clear();
    ComboBox1->setCurrentIndex(-1);
    DBNavigator1->DisableMoveButtons();
}

void TDataEntryDlg::BeforeEdit() {
    // With the hooks off (CopyRecord editing its copy) a sent row may be edited. Otherwise a row
    // whose Exported flag is "1" is refused before editing begins.
    if (!hooksOn_) return;
    if (data_.GetFieldRaw(control::Exported) == "1") {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        throw SilentAbort();
    }
}

void TDataEntryDlg::AfterDelete() {
    // A deleted row takes its remembered values with it. The status is set both before and after
    // RemoveDeleted runs.
    unchecked_.Forget();
    Status(Q(" Успешно изтриване на ред"));
    RemoveDeleted();
    Status(Q(" Успешно изтриване на ред"));
}

void TDataEntryDlg::BeforeAction(int button) {
    using B = DbNavigator::Button;
    // Cancel during the edit of a stored row restores it in full, dates and kind written unchecked
    // included, instead of letting the data set cancel.
    if (button == B::Cancel && data_.State() == dbf::DataSetState::Edit &&
        unchecked_.What() == UncheckedEdit::Written::StoredRecord) {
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
        unchecked_.What() == UncheckedEdit::Written::NewRecord &&
        data_.GetFieldString(control::Exported).empty()) {
        // The cancel check takes the periods with only months and days padded and writes nothing
        // back.
        const CancelCheck check = CheckBeforeCancel(CollectRecordValues(PeriodPadding::MonthsAndDays),
                                                    Checks(), true);
        switch (check.verdict) {
            case CancelVerdict::OfferDeleteDuplicate:
                if (Prompt().Message(this, Q(kArt62ConfirmCaption), Q(kArt62OfferDeleteDuplicate),
                                     MessageIcon::Question, MessageButtons::OkCancel,
                                     Answer::Ok) == Answer::Ok) {
                    // After a deletion the table goes to its last row.
                    data_.Delete();
                    data_.Last();
                    Tell(this, Q(kArt62InfoCaption), Q(kArt62DuplicateDeleted),
                         MessageIcon::Information);
                } else {
                    Tell(this, Q(kArt62InfoCaption), Q(kArt62DuplicateKept),
                         MessageIcon::Warning);
                    // A duplicate the user keeps stays in editing: SilentAbort stops the cancel.
                    throw SilentAbort();
                }
                break;
            case CancelVerdict::OfferDeleteIncomplete:
                // The core's count of bad years gives the number of times the warning is shown,
                // for example two warnings for a count of 2.
                for (int i = 0; i < check.badYears; ++i)
                    Tell(this, Q(kArt62BadYearCaption), Q(kArt62BadYear), MessageIcon::Warning);
                if (!AskYesNo(this, Q(kArt62ConfirmCaption), Q(kArt62OfferDeleteIncomplete),
                              MessageIcon::Warning))
                    throw SilentAbort();
                data_.Delete();
                data_.Last();
                Tell(this, Q(kArt62InfoCaption), Q(kArt62IncompleteDeleted),
                     MessageIcon::Information);
                break;
            case CancelVerdict::Cancel:
                break;
        }
        // The early return skips the Delete confirmation below.
        DBNavigator1->RefreshButtons();
        return;
    }
    // Delete from the bar needs the user's confirmation; without it the action is aborted.
    if (button == B::Delete && !AskDelete(DeleteAsked::Bar)) throw SilentAbort();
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
        // The copy is appended from the current row of the same data set.
        data_.CopyRecordFrom(data_);
        // The copy is a new notification: nothing of its source's sending.
        {
            // With the hooks off, BeforeEdit accepts the copy even while it still carries its
            // source's sent flag, and no redisplay runs halfway. The flag returns to its old value
            // when the block ends.
            const QScopedValueRollback<bool> quiet(hooksOn_, false);
            data_.Edit();
            for (const char* column : CopyClearedColumns()) data_.PutFieldString(column, "");
            // The cleared copy is stored as it is, without the check.
            unchecked_.StoreAsIs(data_);
        }
        // Once marked as created, a Cancel of the copy offers its deletion like any new row, and
        // its first edit is then marked unchecked so that its store runs the check.
        unchecked_.Created();
        data_.Edit();
        UncheckedEdit::MarkUnchecked(data_);
    });
    DataSourceDataChange();
}

void TDataEntryDlg::ExitCommand() {
    // With no open table the window closes without any check.
    if (!data_.Active()) {
        done(QDialog::Rejected);
        return;
    }
    // The typing in the focused box is taken as leaving it would take it before the exit check
    // reads the boxes.
    LeaveFocusedBox();
    ExitVerdict verdict = ExitVerdict::Close;
    // A failed check is reported by Guarded and the window stays open.
    if (!Guarded(this, [&] {
            verdict = CheckExit(CollectRecordValues(PeriodPadding::MonthsAndDays), Checks(),
                                data_.Editing());
        }))
        return;
    switch (verdict) {
        case ExitVerdict::Close:
            break;
        // A duplicate keeps the window open after the warning.
        case ExitVerdict::Duplicate:
            ShowDuplicateWarning();
            return;
        case ExitVerdict::StoreAndClose:
            // A store that fails, or that BeforePost refuses, keeps the window open.
            if (!Guarded(this, [&] { data_.Post(); })) return;
            break;
        case ExitVerdict::OfferDelete:
            if (!AskYesNo(this, Q(kArt62ExitOfferDeleteCaption), Q(kArt62ExitOfferDelete),
                          MessageIcon::Warning))
                return;
            if (!Guarded(this, [&] {
                    // An insert not yet stored is cancelled; a stored row is deleted. The table
                    // then goes to its last row, if it is still open.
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
    // Every verdict that reaches here still goes through MayClose and its close question.
    Leave();
}

void TDataEntryDlg::Leave() {
    // The table is closed only once the close is allowed; otherwise the window stays as it is.
    if (MayClose()) {
        data_.Close();
        done(QDialog::Rejected);
    }
}

bool TDataEntryDlg::MayClose() {
    // With no open table there is nothing to check or store.
    if (!data_.Active()) return true;
    LeaveFocusedBox();
    bool duplicate = false;
    // Sent rows are not checked for duplicates. A failing check keeps the window open.
    if (!Guarded(this, [&] {
            duplicate = !Exported() && IsPendingDuplicate(
                                           CollectRecordValues(PeriodPadding::MonthsAndDays),
                                           Checks());
        }))
        return false;
    if (duplicate) return ShowDuplicateWarning();
    // Declining the question keeps the window open.
    if (!AskYesNo(this, Q(kArt62CloseCaption), Q(kArt62CloseQuestion)))
        return false;
    // An edited row is stored with its check before the close. A refused store returns false and
    // the window stays.
    if (data_.RecordCount() > 0 && data_.Editing())
        return Guarded(this, [&] { data_.Post(); });
    return true;
}

// ---- keys -------------------------------------------------------------------------

bool TDataEntryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another application or to a popup (a list or a menu) runs no exit rule.
        // Any other focus-out does, and for a basis out of range it opens the pick list.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            ExitRuleOf(watched, true);
        return QDialog::eventFilter(watched, event);
    }
    // Keys are handled only while the window is shown; other events go to the base class.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    // What a box would otherwise take for itself; the commands are the
    // window's actions.
    if (const std::optional<bool> taken = BoxKey(watched, static_cast<QKeyEvent*>(event)))
        return *taken;
    return QDialog::eventFilter(watched, event);
}

void TDataEntryDlg::NewByKey() {
    // Append starts the new row, and AfterInsert fills in its starting values.
    Guarded(this, [&] { data_.Append(); });
}

}  // namespace rvm::gui
