#pragma once

#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>

#include "core/validation/pick_list.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace rvm::gui {

// One column a pick list shows: the source column, its title and its width
// in pixels or, where the list was laid out by text, in characters.
struct LookupColumn {
    const char* field;
    const char* title;
    int width;
    bool inCharacters = false;
};

// What makes one pick list: its rows, its window and the grid facilities it
// offers. The record count and the local filter come with every list.
struct LookupConfig {
    const char* name;
    PickListKind kind;
    const char* caption;
    QSize size;
    std::vector<LookupColumn> columns;
    bool filterRow = false;  // a filter box under each title
    bool searchBar = false;  // a search box above the grid
    bool sorting = false;    // a click on a title sorts by that column
    int help = 0;
};

// A choice the caller writes into its fields.
struct Picked {
    QString code;
    QString text;  // for the settlements, occupations and activities
};

class LookupModel;
class FilterHeader;

// The generic pick list: a read-only grid over one classifier list. It is
// made once and reused, so the position, the filters and the order the user
// left stay for the next time. Enter or a double click chooses the current
// row; the core checks it, and a refused row keeps the list open with its
// message. Esc closes the list without a choice.
class LookupForm : public QDialog {
    Q_OBJECT
public:
    LookupForm(const LookupConfig& config, QWidget* parent = nullptr);
    ~LookupForm() override;

    // Shows the list modally, on the row of `code` when it holds one (a
    // filter that hides the row is cleared), else where it was left. The
    // rows are read on the first use; a database that cannot be read is
    // reported and nothing is chosen. `context` says who asks.
    std::optional<Picked> Pick(const QString& code, const PickContext& context = {});

    // Reads the rows if need be and moves to `code` as Pick does, without
    // showing the list; false when the database cannot be read.
    bool OpenOn(const QString& code);

    // Whether a choice carries a text for the caller's name field.
    bool HandsText() const;

    // The list's state, for the caller and for looking at it.
    int ShownCount() const;
    QString CurrentCode() const;
    QString ShownValue(int row, int column) const;

    QTableView* Grid = nullptr;
    QLineEdit* SearchEdit = nullptr;  // hidden without the search bar
    QLabel* CountLabel = nullptr;
    std::vector<QLineEdit*> FilterEdits;  // with the filter row only

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool Load();
    void ApplyFilter();
    void PositionOn(const QString& code);
    void Search(bool next);
    void Choose(bool byDoubleClick);
    void SortBy(int column);
    void ShowCount();
    void SetCurrent(int row);

    LookupConfig config_;
    std::optional<PickListRows> rows_;
    LookupModel* model_;
    FilterHeader* header_;
    PickContext context_;
    std::optional<Picked> picked_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// The settlements (ЕКАТТЕ).
class TForm2 : public LookupForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

// The occupations (НКПД).
class TLookupForm : public LookupForm {
    Q_OBJECT
public:
    explicit TLookupForm(QWidget* parent = nullptr);
};

// The economic activities (КИД).
class TLookupForm2 : public LookupForm {
    Q_OBJECT
public:
    explicit TLookupForm2(QWidget* parent = nullptr);
};

// The bases of a contract or act of appointment.
class TLookupForm3 : public LookupForm {
    Q_OBJECT
public:
    explicit TLookupForm3(QWidget* parent = nullptr);
};

// The bases of termination.
class TLookupForm5 : public LookupForm {
    Q_OBJECT
public:
    explicit TLookupForm5(QWidget* parent = nullptr);
};

}  // namespace rvm::gui
