#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace rvm::gui {

// TDataTypeDlg: which kind of notification "Въвеждане" and "Проверка" work
// on. One instance serves the whole run, so the last choice stays selected.
class TDataTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDataTypeDlg(QWidget* parent = nullptr);

    // RadioButton1: Art. 62; otherwise Art. 123.
    bool Art62Chosen() const;

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* OKBtn;      // "Избор"
    QPushButton* CancelBtn;  // "Отказ"
};

}  // namespace rvm::gui
