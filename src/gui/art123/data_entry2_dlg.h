#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/forms/entry_window.h"

#include "core/art123/entry_checks.h"
#include "core/art123/entry_rules.h"
#include "core/dbf/dbf_dataset.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"

class QAction;
class QKeyEvent;
class QCheckBox;
class QLabel;
class QMenuBar;
class QToolButton;

namespace rvm {
struct WrittenFile;
}

namespace rvm::gui {

class DataSource;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbNavigator;
class LookupForm;
class TBrDateForm;

// The dialogs the Art. 123 window borrows.
struct Art123Pickers {
    TBrDateForm* calendar = nullptr;
    LookupForm* contractBases = nullptr;  // field 12
    LookupForm* settlements = nullptr;    // field 14 (ЕКАТТЕ)
};

// TDataEntry2Dlg, " Въвеждане": the notifications of a change of employer.
// The six values a batch shares (kind, correction, basis of the change, the
// two employers and the date) are edited once at the top and copied into
// every pending row; the persons are rows of the grid below. Which rows a
// header change reaches, what is checked before a row is stored and how the
// file for the agency is made are the core's rules; the window gathers what
// they need and carries out their verdicts.
class TDataEntry2Dlg : public EntryWindow {
    Q_OBJECT
public:
    TDataEntry2Dlg(const Art123Pickers& pickers, DuplicateIndex& duplicates,
                   QWidget* parent = nullptr);

    // The controls, by the names the program has always given them.
    DbComboBox* DBComboBox3 = nullptr;  // F1
    DbComboBox* DBComboBox1 = nullptr;  // F2
    DbComboBox* DBComboBox2 = nullptr;  // F3
    QLabel* LabelKind = nullptr;        // the meaning of F1
    QLabel* LabelCorrection = nullptr;  // F2
    QLabel* LabelBasis = nullptr;       // F3
    DbEdit* DBEdit1 = nullptr;          // F4
    QLabel* LabelF5 = nullptr;          // the new employer
    QLabel* LabelFirmName = nullptr;
    DbEdit* DBEdit3 = nullptr;          // F13
    QToolButton* PopupCalBtn1 = nullptr;  // F13
    QCheckBox* CheckBox1 = nullptr;       // "РВМ, невключени в XML"
    QToolButton* PopupCalBtn2 = nullptr;  // F11
    QToolButton* BitBtn1 = nullptr;       // contract basis
    QToolButton* BitBtn2 = nullptr;       // settlement
    DbGrid* DBGrid1 = nullptr;

public slots:
    // The exit routine, without the close question Esc adds.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The commands with their keys, and the menu.
    void BuildCommands();
    void FitGridTitles();
    void WireDataSet();

    // ---- keys the shell leaves to the window
    void NewByKey() override { NewRow(); }
    bool EnterKey(QWidget* box, const QKeyEvent* key) override;

    // ---- showing
    void FormActivate() override;
    void AfterZoom() override;
    void DataSourceDataChange();
    void ShowMeanings();
    void ShowNewEmployer();
    void ViewFilterClicked();

    // ---- the header and the grid
    // The exit rule of a header box: a value other than the remembered one
    // is remembered and spread over the batch. `keepEditing`: a row being
    // changed is changed on afterwards, so that its store is still checked.
    void HeaderExit(QWidget* control, bool keepEditing = false);
    void SpreadHeader(Art123HeaderField field, const Cp1251& value, bool keepEditing);
    // The header as the boxes show it, taken as leaving them would take it:
    // before a row is stored or the file is made.
    void TakeShownHeader();
    void PickDate(bool changeDate);
    void PickBasis();
    void PickSettlement();
    // Enter and the identifier kind's keys in the grid; true when consumed.
    bool GridKey(const QKeyEvent* key);
    void MoveToNextColumn();
    // Hands the text of an open cell editor to the row.
    void CommitCell();
    void Search();
    void FindNext();

    // ---- the row's lifecycle
    Art123Screen Screen() const;
    Art123Checks Checks();
    void Focus(const Art123Focus& focus);
    void BeforePost();
    void BeforeInsert();
    void OnNewRecord();
    void AfterInsert();
    void BeforeEdit();
    void BeforeCancel();
    void AfterDelete();
    void OnCalcFields();
    void BeforeAction(int button);
    // Stores the row as it is, without the save check. A new row stays in
    // editing afterwards (unless `stayEditing` is false: the caller takes
    // it back into editing itself), so that however its edit ends the
    // window's rules for it run.
    void PostUnchecked(const std::function<void()>& change, bool stayEditing = true);
    // The new row stored unchecked is being changed.
    bool UncheckedRowInEdit() const;
    // The current row as the table holds it, in the form the checks take.
    Art123Screen StoredScreen();
    // Before the edit of the new row stored unchecked ends other than by a
    // checked store: kept when it would pass the check, else its deletion
    // is offered. False when the user keeps the row (the edit goes on).
    bool SettleUncheckedRow();
    // Ctrl+Ins and the bar's New: a new row, the focus in its first cell.
    void NewRow();
    void FocusFirstCell();
    // F2: the row being changed is stored with its check.
    void StoreCommand();
    // Esc and "Изход  [Esc]": the exit routine, and outside the grid the
    // close question as well.
    void ExitCommand() override;
    // The exit routine; true when it asked the close question.
    bool ExitRoutine();
    void Leave() override;

    // ---- the file for the agency
    // An open cell's text goes to its row first.
    void BeforeFileCommand() override { CommitCell(); }
    void OKBtnClick() override;
    void SpeedButton1Click() override;

    Art123Pickers pickers_;
    // The batch's header values: what new rows and the export copy in.
    Art123Header header_;
    Cp1251 activeId_;
    bool checksOn_ = true;  // the save check is attached
    bool hadRows_ = false;  // the table had rows when the new one was begun
    // The record number of a new row stored without the check and not yet
    // checked since; 0 for none. It is the row being changed.
    std::uint32_t uncheckedNew_ = 0;
    bool enterMoves_ = false;  // the grid's Enter toggle
    std::vector<int> designWidths_;  // the grid's column widths before titles are fitted
};

}  // namespace rvm::gui
