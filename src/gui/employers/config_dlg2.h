#pragma once

#include <QDialog>

#include "core/employers/employer_parameters.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rvm::gui {

class TBrDateForm;
class TLookupForm4;

// TConfigDlg2, "Параметри": the active employer's parameters, a new employer
// ("Нов") or a switch to a registered one ("Избор"); "Запис" hands the values
// to the core and carries out what it answers.
class TConfigDlg2 : public QDialog {
    Q_OBJECT
public:
    TConfigDlg2(TLookupForm4* selection, TBrDateForm* calendar, QWidget* parent = nullptr);

    // Whether the main window's "Въвеждане" is enabled: a first save on a
    // folder without any employer goes the new employer's way.
    void SetEntryEnabled(bool on) { entryEnabled_ = on; }
    // An employer's identifier and kind are fixed once it is registered.
    void LockIdentifier();

    ParameterMode Mode() const { return mode_; }
    // The values of the controls, drop-down lists as item positions.
    EmployerParameters Values() const;

    QPushButton* BitBtn2;  // "Нов"
    QPushButton* BitBtn1;  // "Избор"
    QLabel* Image1;
    QLineEdit* Edit1;   // employer's name
    QLineEdit* Edit13;  // employer's identifier
    QComboBox* ComboBox1;  // its kind
    QLineEdit* Edit14;  // "Представлявано от"
    QLineEdit* Edit15;  // address for correspondence
    QLineEdit* Edit16;  // Art. 8 address
    QLineEdit* Edit8;   // authorised person: first name
    QLineEdit* Edit9;   // middle name
    QLineEdit* Edit10;  // family name
    QLineEdit* Edit11;  // personal number
    QComboBox* ComboBox3;  // its kind
    QPushButton* OKBtn;      // "Запис"
    QPushButton* CancelBtn;  // "Отказ"
    QLabel* LabelFirmName;
    // Kept hidden; they still carry their values from and to the files.
    QLineEdit* Edit2;   // city
    QLineEdit* Edit3;   // street
    QLineEdit* Edit4;   // post code
    QLineEdit* Edit5;   // telephone
    QLineEdit* Edit6;   // fax
    QComboBox* ComboBox2;  // territorial directorate
    QLineEdit* Edit7;   // identity card number
    QLineEdit* Edit12;  // identity card date
    QPushButton* SpeedButton1;  // the calendar for Edit12

signals:
    // After a save: "Въвеждане" enabled or not.
    void EntryEnabledChanged(bool enabled);

public slots:
    // Esc and "Отказ": leaving without saving is confirmed first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    // The active employer's values in mode -1; `lockIdentifier` fixes its
    // identifier and kind, when there is an active employer.
    void ShowActiveEmployer(bool lockIdentifier);
    void Show(const EmployerParameters& values);
    void ShowFirmName(const QString& name);
    void NewClick();
    void ChooseClick();
    void SaveClick();
    void CalendarClick();
    void Focus(ParameterControl control);

    TLookupForm4* selection_;
    TBrDateForm* calendar_;
    ParameterMode mode_ = ParameterMode::EditActive;
    bool entryEnabled_ = false;
};

}  // namespace rvm::gui
