#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace rvm::gui {

// TBrDateForm: the program's date picker, a month calendar. It shows only the
// date its caller presets and the user browses to, never today by itself.
class TBrDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget* parent = nullptr);

    void SetDate(const QDate& date);
    // The chosen date. From the first call on, the program-wide short date
    // format is "dd.mm.yyyy".
    QDate GetDate();
    // The date shown, without the side effect.
    QDate ShownDate() const { return date_; }

    // The callers' protocol: preset today, or the date in `fieldText` when it
    // holds a valid one; show; on confirmation write the date into
    // `fieldText` as "dd.mm.yyyy". True when confirmed.
    bool PickInto(QString& fieldText);

    QPushButton* PriorYearBtn;   // "Предишна година"
    QPushButton* PriorMonthBtn;  // "Предишен месец"
    QPushButton* NextMonthBtn;   // "Следващ месец"
    QPushButton* NextYearBtn;    // "Следваща година"
    QLabel* Title;
    QTableWidget* Grid;
    QPushButton* OKBtn;      // "Избор"
    QPushButton* CancelBtn;  // "Отказ"

    // The day shown in a grid cell; 0 for an empty cell.
    int DayAt(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowMonth();
    void MoveMonths(int months);
    void MoveYears(int years);
    void CellChosen(int row, int column);
    bool syncing_ = false;
    QDate date_;
};

}  // namespace rvm::gui
