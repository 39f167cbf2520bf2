#include "gui/dialogs/br_date_form.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

#include "core/text/short_date.h"
#include "core/validation/value_checks.h"
#include "gui/app/prompter.h"

namespace rvm::gui {
namespace {

const QLocale& Bulgarian() {
    static const QLocale locale(QLocale::Bulgarian, QLocale::Bulgaria);
    return locale;
}

QPushButton* TopButton(QWidget* parent, const char* name, const char* caption, int left) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 14, 66, 31);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    return button;
}

}  // namespace

TBrDateForm::TBrDateForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(Q("Календар"));
    setFixedSize(495, 226);
    date_ = QDate::currentDate();

    auto* frame = new QGroupBox(this);
    frame->setGeometry(8, 8, 473, 185);

    // The captions break onto two lines in their narrow buttons.
    PriorYearBtn = TopButton(frame, "PriorYearBtn", "Предишна\nгодина", 11);
    PriorMonthBtn = TopButton(frame, "PriorMonthBtn", "Предишен\nмесец", 79);
    NextMonthBtn = TopButton(frame, "NextMonthBtn", "Следващ\nмесец", 328);
    NextYearBtn = TopButton(frame, "NextYearBtn", "Следваща\nгодина", 396);
    connect(PriorYearBtn, &QPushButton::clicked, this, [this] { MoveYears(-1); });
    connect(PriorMonthBtn, &QPushButton::clicked, this, [this] { MoveMonths(-1); });
    connect(NextMonthBtn, &QPushButton::clicked, this, [this] { MoveMonths(1); });
    connect(NextYearBtn, &QPushButton::clicked, this, [this] { MoveYears(1); });

    Title = new QLabel(frame);
    Title->setObjectName(QStringLiteral("Title"));
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Title->setAlignment(Qt::AlignCenter);
    Title->setGeometry(147, 14, 179, 31);

    Grid = new QTableWidget(6, 7, frame);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(11, 45, 451, 136);
    Grid->setStyleSheet(QStringLiteral("QTableWidget { background-color: #ffffe1; }"));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionsClickable(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList days;
    for (int d = 1; d <= 7; ++d) days << Bulgarian().dayName(d, QLocale::ShortFormat);
    Grid->setHorizontalHeaderLabels(days);
    connect(Grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { CellChosen(row, column); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        CellChosen(row, column);
        GetDate();
        OKBtn->click();
    });

    OKBtn = new QPushButton(Q("Избор"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(160, 197, 85, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Q("Отказ"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(252, 197, 85, 25);
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    ShowMonth();
}

void TBrDateForm::SetDate(const QDate& date) {
    if (!date.isValid()) return;
    date_ = date;
    ShowMonth();
}

QDate TBrDateForm::GetDate() {
    SetShortDateFormat("dd.mm.yyyy");
    return date_;
}

bool TBrDateForm::PickInto(QString& fieldText) {
    SetDate(QDate::currentDate());
    const std::string text = ToCp1251(fieldText);
    if (IsValidDate(text))
        SetDate(QDate(fieldText.mid(6, 4).toInt(), fieldText.mid(3, 2).toInt(),
                      fieldText.mid(0, 2).toInt()));
    if (exec() != QDialog::Accepted) return false;
    fieldText = GetDate().toString(QStringLiteral("dd.MM.yyyy"));
    return true;
}

int TBrDateForm::DayAt(int row, int column) const {
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TBrDateForm::MoveMonths(int months) {
    // addMonths keeps the day or, when the month is shorter, takes its last.
    date_ = date_.addMonths(months);
    ShowMonth();
}

void TBrDateForm::MoveYears(int years) {
    if (date_.month() == 2 && date_.day() == 29) date_ = QDate(date_.year(), 2, 28);
    date_ = QDate(date_.year() + years, date_.month(), date_.day());
    ShowMonth();
}

void TBrDateForm::CellChosen(int row, int column) {
    if (syncing_) return;
    const int day = DayAt(row, column);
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
    Grid->clearContents();
    const QDate first(date_.year(), date_.month(), 1);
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
            item->setFlags(Qt::NoItemFlags);
        }
        Grid->setItem(cell / 7, cell % 7, item);
    }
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
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    Grid->setFocus();
    QDialog::showEvent(event);
}

}  // namespace rvm::gui
