#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace rvm::gui {

class TDataTypeDlg;

// TImportDlg: checks a notification file made by other software against the
// schema of its kind and the record rules, and lists what is wrong. The kind
// is the one chosen in the kind chooser.
class TImportDlg : public QDialog {
    Q_OBJECT
public:
    TImportDlg(TDataTypeDlg* kindChooser, QWidget* parent = nullptr);

    QLabel* Label4;  // "Проверка на данни от работодател"
    QLabel* Label7;  // the kind of file
    QPushButton* BitBtn1;  // "Избор на файл"
    QProgressBar* ProgressBar1;
    QLabel* Label5;
    QLabel* Label6;  // the chosen path, its middle left out when it is too long
    QLabel* Label1;
    QLabel* Label2;  // the number of records
    QLabel* Label3;
    QLabel* Label8;  // the verdict
    QTextEdit* RichEdit1;  // the message list
    QPushButton* OKBtn;    // "Изход"

    // The entries of the message list, one per line added.
    QStringList Messages() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    void CheckFile();
    void AddMessage(const QString& text);
    void ShowPath(const QString& path);
    void SetVerdict(const QString& text, bool error);

    TDataTypeDlg* kindChooser_;
    QStringList messages_;
};

}  // namespace rvm::gui
