#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/forms/entry_window.h"

#include "core/art62/entry_checks.h"
#include "core/art62/export.h"
#include "core/reports/inquiries.h"
#include "core/art62/entry_rules.h"
#include "core/dbf/dbf_dataset.h"
#include "core/notifications/unchecked_edit.h"
#include "core/validation/classifier_db.h"

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QToolButton;

namespace rvm::gui {

class DataSource;
class DbComboBox;
class DbEdit;
class DbNavigator;
class LookupForm;
class TBrDateForm;

// The dialogs the entry window borrows: the calendar and the five pick lists.
struct Art62Pickers {
    TBrDateForm* calendar = nullptr;
    LookupForm* occupations = nullptr;       // field 19 (НКПД)
    LookupForm* activities = nullptr;        // field 21 (КИД)
    LookupForm* contractBases = nullptr;     // field 12
    LookupForm* settlements = nullptr;       // field 22 (ЕКАТТЕ)
    LookupForm* terminationBases = nullptr;  // field 27
};

// TDataEntryDlg, " Въвеждане": the Art. 62 notifications of the active
// employer, one record at a time, bound to the current table in the data
// folder. Every field box is bound to its column; the rules the window follows
// (which fields show, what is checked before a record is stored, cancelled or
// left, the duplicate control) are the core's, and the window carries out
// their verdicts.
class TDataEntryDlg : public EntryWindow {
    Q_OBJECT
public:
    TDataEntryDlg(const Art62Pickers& pickers, DuplicateIndex& duplicates,
                  QWidget* parent = nullptr);

    // The controls, by the names the program has always given them.
    DbComboBox* DBComboBox3 = nullptr;  // field 1
    DbComboBox* DBComboBox2 = nullptr;  // field 2
    DbComboBox* DBComboBox1 = nullptr;  // field 3
    DbComboBox* DBComboBox5 = nullptr;  // field 23
    DbComboBox* DBComboBox4 = nullptr;  // field 33
    QLabel* LabelKind = nullptr;         // caption of field 1
    QLabel* LabelCorrection = nullptr;   // field 2
    QLabel* LabelDocument = nullptr;     // field 3
    QLabel* LabelWorkingTime = nullptr;  // field 23
    QLabel* LabelGarnishment = nullptr;  // field 33
    QLabel* LabelEmployerId = nullptr;
    QLabel* LabelEmployerKind = nullptr;
    QLabel* LabelFirmName = nullptr;
    QComboBox* ComboBox1 = nullptr;  // field 6: "ЕГН" / "ЛНЧ"
    // The boxes of the fields; the window's field table says which is which.
    DbEdit* DBEdit2 = nullptr;   // 5
    DbEdit* DBEdit3 = nullptr;   // 7
    DbEdit* DBEdit4 = nullptr;   // 8
    DbEdit* DBEdit5 = nullptr;   // 9
    DbEdit* DBEdit7 = nullptr;   // 10
    DbEdit* DBEdit8 = nullptr;   // 12
    DbEdit* DBEdit9 = nullptr;   // 14
    DbEdit* DBEdit11 = nullptr;  // 15
    DbEdit* DBEdit19 = nullptr;  // 16
    DbEdit* DBEdit26 = nullptr;  // 16A
    DbEdit* DBEdit10 = nullptr;  // 18
    DbEdit* DBEdit15 = nullptr;  // 19, the name
    DbEdit* DBEdit14 = nullptr;  // 19
    DbEdit* DBEdit27 = nullptr;  // 23A
    DbEdit* DBEdit17 = nullptr;  // 21, the name
    DbEdit* DBEdit16 = nullptr;  // 21
    DbEdit* DBEdit28 = nullptr;  // 24
    DbEdit* DBEdit29 = nullptr;  // 25
    DbEdit* DBEdit1 = nullptr;   // 22, the name
    DbEdit* DBEdit6 = nullptr;   // 22
    DbEdit* DBEdit18 = nullptr;  // 26
    DbEdit* DBEdit12 = nullptr;  // 27
    DbEdit* DBEdit21 = nullptr;  // 28
    DbEdit* DBEdit22 = nullptr;  // 29
    DbEdit* DBEdit23 = nullptr;  // 30: years, months, days
    DbEdit* DBEdit20 = nullptr;
    DbEdit* DBEdit25 = nullptr;
    DbEdit* DBEdit24 = nullptr;  // 31
    DbEdit* DBEdit30 = nullptr;
    DbEdit* DBEdit31 = nullptr;
    QAction* MenuHistory = nullptr;
    QAction* MenuUnsent = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // One box of the window; the window's field table lists them (public so
    // that the table beside the window can name it).
    struct Field;

private:
    // The controls of a group of fields that come and go with field 3, and
    // its bound boxes and lists, emptied when it goes.
    struct FieldGroup {
        std::vector<QWidget*> widgets;
        std::vector<DbEdit*> edits;
        std::vector<DbComboBox*> lists;
    };

    void BuildControls();
    void BuildKeys();
    // Ctrl+Ins: a new record.
    void NewByKey() override;
    void WireDataSet();

    // ---- showing
    void FormActivate() override;
    QRect ZoomRoom() const override;
    void DataSourceDataChange();
    void ShowEmployer();
    void ArrangeFields(const QString& documentType);
    // Tells that a sent record is not changed; true when it is sent.
    bool RefuseExported();

    // ---- field rules
    const Field* FieldOf(const QObject* box) const;
    // What leaving `box` does; `offerPicker`: a basis out of range opens its
    // pick list.
    void ExitRuleOf(const QObject* box, bool offerPicker);
    // The exit rule of the box that has the focus, before the record is
    // checked without the focus leaving it.
    void LeaveFocusedBox();
    void PersonalNumberExit();
    void BasisExit(const Field& field, bool offerPicker);
    void CodeBoxExit(const Field& field);
    void PickDate(const Field& field);
    void PickCode(const Field& field);
    void PickBasis(const Field& field);
    void PutValues(const ColumnValues& values);
    void CorrectionChanged();
    void PersonKindChosen(int index);
    void Search();
    void FindNext(bool byKey);
    // Stores the record as it is, without the checks before storing, and
    // goes on editing it (a picked date, the personal-number kind).
    void StoreUnchecked(const std::function<void()>& change);
    // A stored record's values as its edit began, put back when an edit
    // that wrote it unchecked is cancelled.
    void RestoreStoredValues();

    // ---- the record's lifecycle
    Art62Screen Screen() const;
    RecordValues CollectRecordValues(PeriodPadding padding, bool writeBack = false);
    Art62Checks Checks();
    void BeforePost();
    void AfterInsert();
    void BeforeEdit();
    void AfterDelete();
    void BeforeAction(int button);
    void CopyRecord();
    void ExitCommand() override;
    bool MayClose();
    // The export and the re-creation of a file.
    void OKBtnClick() override;
    void SpeedButton1Click() override;
    // The printed inquiries, after their checks.
    bool MayPrint(const QString& editingCaption, const QString& emptyCaption);
    void PrintHistory();
    void PrintUnsentList();
    report::InquirySource Inquiry() const;
    bool ShowDuplicateWarning();
    // Puts the focus in the first of the named controls that is shown.
    void FocusFirstOf(const std::vector<std::string>& names);
    // Closes the window when the user confirms; the record being changed is
    // stored first.
    void Leave() override;

    Art62Pickers pickers_;
    Cp1251 rememberedEmployerId_;
    // The active employer, read when the window is shown: it cannot change
    // while the window is open.
    Cp1251 activeId_;
    Cp1251 activeKind_;
    Cp1251 activeName_;
    UncheckedEdit unchecked_;  // what this edit wrote without the checks
    bool hooksOn_ = true;   // the data-change and before-edit rules
    bool arranging_ = false;
    bool closing_ = false;
    std::vector<DbEdit*> unbound_;  // the civil-service boxes, never shown
    std::vector<FieldGroup> groups_;
};

}  // namespace rvm::gui
