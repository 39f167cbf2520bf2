/*
 * Shows one month as a grid of six weeks under Bulgarian short day names, Monday first, and keeps
 * the picked day in date_. The year and month buttons change date_ and call ShowMonth, which
 * rebuilds every cell and sets the current cell. CellChosen copies a cell's day back into date_,
 * and syncing_ keeps the two from feeding each other while the grid is rebuilt. PickInto is the
 * callers' way in: it presets the date from a field's text, runs the dialog modally and writes the
 * confirmed date back.
 */
#include "gui/dialogs/br_date_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include "core/text/short_date.h"
#include "core/validation/value_checks.h"
#include "gui/common/prompter.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

// One Bulgarian locale, built on first use, gives both the day and the month names, so they do not
// follow the system locale.
const QLocale& Bulgarian() {
    static const QLocale locale(QLocale::Bulgarian, QLocale::Bulgaria);
    return locale;
}

}  // namespace

TBrDateForm::TBrDateForm(QWidget* parent) : QDialog(parent) {
    using enum ControlKind;
    constexpr int kFrame = 0;
    // The captions break onto two lines in their narrow top buttons.
    constexpr unsigned kTopButton = kSmall | kNoAutoDefault | kTabFocusOnly;
    BuildForm(this,
              {.name = "BrDateForm", .caption = Q("Календар"), .size = {495, 226},
               .centredOnOwner = true},
              {
                  Control(Frame, "", {8, 8, 473, 185}),
                  Control(Button, "PriorYearBtn", {11, 14, 66, 31}, "Предишна\nгодина").Tab(0)
                      .In(kFrame).Looks(kTopButton).Into(PriorYearBtn)
                      .Clicked([this] { MoveYears(-1); }),
                  Control(Button, "PriorMonthBtn", {79, 14, 66, 31}, "Предишен\nмесец").Tab(1)
                      .In(kFrame).Looks(kTopButton).Into(PriorMonthBtn)
                      .Clicked([this] { MoveMonths(-1); }),
                  Control(Button, "NextMonthBtn", {328, 14, 66, 31}, "Следващ\nмесец").Tab(2)
                      .In(kFrame).Looks(kTopButton).Into(NextMonthBtn)
                      .Clicked([this] { MoveMonths(1); }),
                  Control(Button, "NextYearBtn", {396, 14, 66, 31}, "Следваща\nгодина").Tab(3)
                      .In(kFrame).Looks(kTopButton).Into(NextYearBtn)
                      .Clicked([this] { MoveYears(1); }),
                  Control(Label, "Title", {147, 14, 179, 31}).In(kFrame).Looks(kBold | kCentred)
                      .Into(Title),
                  Control(Table, "Grid", {11, 45, 451, 136}).Tab(4).In(kFrame)
                      .Style("QTableWidget { background-color: #ffffe1; }").Into(Grid),
                  Control(OkButton, "OKBtn", {160, 197, 85, 25}, "Избор").Tab(5).Looks(kDefault)
                      .Into(OKBtn),
                  Control(CancelButton, "CancelBtn", {252, 197, 85, 25}, "Отказ").Tab(6)
                      .Looks(kNoAutoDefault).Into(CancelBtn),
              });

    // A month: a header of the short day names, Monday first, and six weeks.
    Grid->setRowCount(6);
    Grid->setColumnCount(7);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionsClickable(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList days;
    // QLocale numbers the days from 1 for Monday to 7 for Sunday, which matches the Monday-first
    // offset that ShowMonth uses.
    for (int d = 1; d <= 7; ++d) days << Bulgarian().dayName(d, QLocale::ShortFormat);
    Grid->setHorizontalHeaderLabels(days);
    // Moving with the keys or a single click only changes the picked day; the dialog stays open.
    connect(Grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { CellChosen(row, column); });
    // A double click picks the day and then clicks "Избор", so choosing and confirming take one
    // step.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        CellChosen(row, column);
        GetDate();
        OKBtn->click();
    });

    // The constructor starts on today's date until SetDate or PickInto sets another.
    date_ = QDate::currentDate();
    ShowMonth();
}

void TBrDateForm::SetDate(const QDate& date) {
    // An invalid date, such as one built from text that does not parse, is ignored and the shown
    // month stays.
    if (!date.isValid()) return;
    date_ = date;
    ShowMonth();
}

QDate TBrDateForm::GetDate() {
    // Besides returning date_, every call sets the program-wide short date format; ShownDate reads
    // the date without doing so.
    SetShortDateFormat("dd.mm.yyyy");
    return date_;
}

bool TBrDateForm::PickInto(QString& fieldText) {
    // Today comes first, so a field that is empty or holds no valid date opens on the current
    // month.
    SetDate(QDate::currentDate());
    const std::string text = ToCp1251(fieldText);
    // The text is checked in the code page the validators work in, then split by position:
    // characters 0 and 1 are the day, 3 and 4 the month, and 6 to 9 the year.
    if (IsValidDate(text))
        SetDate(QDate(fieldText.mid(6, 4).toInt(), fieldText.mid(3, 2).toInt(),
                      fieldText.mid(0, 2).toInt()));
    if (exec() != QDialog::Accepted) return false;
    // Written back as a two-digit day and month and a four-digit year, separated by dots.
    fieldText = GetDate().toString(QStringLiteral("dd.MM.yyyy"));
    return true;
}

int TBrDateForm::DayAt(int row, int column) const {
    const QTableWidgetItem* item = Grid->item(row, column);
    // Blank cells carry no UserRole value, so they read as 0; a position with no item also gives
    // 0.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TBrDateForm::MoveMonths(int months) {
    // addMonths keeps the day or, when the month is shorter, takes its last.
    date_ = date_.addMonths(months);
    ShowMonth();
}

void TBrDateForm::MoveYears(int years) {
    // 29 February has no counterpart in most years, so it first becomes 28 February; moving a year
    // from 29 February therefore always lands on the 28th, even in a leap year.
    if (date_.month() == 2 && date_.day() == 29) date_ = QDate(date_.year(), 2, 28);
    date_ = QDate(date_.year() + years, date_.month(), date_.day());
    ShowMonth();
}

void TBrDateForm::CellChosen(int row, int column) {
    // Set while ShowMonth rebuilds the grid: clearing it and setting the current cell emit
    // currentCellChanged, which must not copy a half-built cell into date_.
    if (syncing_) return;
    const int day = DayAt(row, column);
    // Moving onto a blank cell before the 1st or after the last day leaves date_ as it was.
    if (day > 0) {
        date_ = QDate(date_.year(), date_.month(), day);
        Title->setText(Bulgarian().standaloneMonthName(date_.month(), QLocale::LongFormat) +
                       QStringLiteral(", ") + QString::number(date_.year()));
    }
}

void TBrDateForm::ShowMonth() {
    syncing_ = true;
    Title->setText(Bulgarian().standaloneMonthName(date_.month(), QLocale::LongFormat) +
                   QStringLiteral(", ") + QString::number(date_.year()));
    // clearContents deletes the old items; each of the 42 cells gets a new one below.
    Grid->clearContents();
    const QDate first(date_.year(), date_.month(), 1);
    // dayOfWeek is 1 for Monday, so offset counts the blank cells before the 1st. For a month
    // starting on a Wednesday offset is 2: cells 0 and 1 stay blank and cell 2 holds day 1. The
    // largest offset, 6, plus 31 days fills 37 cells, within the 42.
    const int offset = first.dayOfWeek() - 1;  // Monday first
    for (int cell = 0; cell < 42; ++cell) {
        const int day = cell - offset + 1;
        auto* item = new QTableWidgetItem;
        if (day >= 1 && day <= date_.daysInMonth()) {
            item->setText(QString::number(day));
            item->setData(Qt::UserRole, day);
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        } else {
            // Cells outside the month get no text, no day and no flags, so they show blank and
            // cannot be selected.
            item->setFlags(Qt::NoItemFlags);
        }
        Grid->setItem(cell / 7, cell % 7, item);
    }
    // The current cell follows from the same offset: day 15 with offset 2 is cell 16, which is row
    // 2, column 2.
    const int cell = offset + date_.day() - 1;
    Grid->setCurrentCell(cell / 7, cell % 7);
    syncing_ = false;
}

void TBrDateForm::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the calendar; only "Отказ" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBrDateForm::showEvent(QShowEvent* event) {
    // The grid takes the focus, so the arrow keys move between days as soon as the calendar opens.
    Grid->setFocus();
    QDialog::showEvent(event);
}

}  // namespace rvm::gui
