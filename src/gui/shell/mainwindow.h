#pragma once

#include <string>

#include "core/notifications/duplicate_index.h"
#include "core/records/layouts.h"

#include <QWidget>

class QDialog;
class QLabel;
class QToolButton;

namespace rvm::gui {

class TBrDateForm;
class TDataEntryDlg;
class TDataEntry2Dlg;
class TReportsDlg;
class TForm2;
class TLookupForm;
class TLookupForm2;
class TLookupForm3;
class TLookupForm5;
class TConfigDlg2;
class TLookupForm4;
class TDataTypeDlg;
class TImportDlg;
class TSplashForm;

// TForm1: the main window. Six buttons lead to everything the program does;
// it shows the active employer's name and the agency logo. Creating it brings
// the data folder up to date and checks the employer parameters; whatever
// goes wrong there is shown and the window opens all the same.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The entry windows of the two kinds; until they are given, "Въвеждане"
    // says that the window is not available yet.
    void SetEntryWindows(QDialog* art62, QDialog* art123);
    // Shows `parameters` for "Параметри" in place of ConfigDlg2.
    void SetParametersWindow(QDialog* parameters);

    QToolButton* BitBtn3;  // "Въвеждане"
    QToolButton* BitBtn5;  // "Проверка"
    QToolButton* BitBtn7;  // "Параметри"
    QToolButton* BitBtn1;  // "Помощ"
    QToolButton* BitBtn2;  // "Версия"
    QToolButton* BitBtn4;  // "Изход"
    QLabel* Image1;
    QLabel* Label1;
    QLabel* LabelFirmName;

    TDataTypeDlg* DataTypeDlg;
    TBrDateForm* BrDateForm;
    TImportDlg* ImportDlg;
    TLookupForm4* LookupForm4;
    TConfigDlg2* ConfigDlg2;
    // The pick lists and the Art. 62 entry window.
    TLookupForm* LookupForm;
    TLookupForm2* LookupForm2;
    TLookupForm3* LookupForm3;
    TLookupForm5* LookupForm5;
    TForm2* Form2;
    TDataEntryDlg* DataEntryDlg;
    // The Art. 123 entry window.
    TDataEntry2Dlg* DataEntry2Dlg;
    // The report engine: the cover letters of the exports.
    TReportsDlg* ReportsDlg;
    // The version window of the last "Версия" while it is shown.
    TSplashForm* SplashForm = nullptr;

    // Shows LabelFirmName framed by blanks, or hides it without a name.
    void RefreshFirmName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PrepareData();
    void OnActivate();
    void EntryClick();
    void CheckClick();
    void ParametersClick();
    void HelpClick();
    void VersionClick();
    void ExitClick();
    // The table is packed without sharing, so deleted notifications leave the
    // file once the entry window is closed.
    void PackTable(NotificationKind kind);
    // The cursor goes over the logo before a button acts, and slightly up and
    // right of the button's centre afterwards.
    void PlaceCursorOverLogo();
    void PlaceCursorAt(QToolButton* button);

    // What the entry windows' duplicate control keeps from one check to the
    // next, for the whole run.
    DuplicateIndex duplicates_;
    QDialog* art62Entry_ = nullptr;
    QDialog* art123Entry_ = nullptr;
    QDialog* parameters_ = nullptr;
};

}  // namespace rvm::gui
