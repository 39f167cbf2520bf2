#pragma once

#include <QDialog>
#include <QString>

namespace rvm::gui {

// TReportsDlg ("Справки"): the report engine of the program. It is created
// with the main window and never shown; the exports call ShowRaveReport for
// the cover letter of the file they have just written.
class TReportsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TReportsDlg(QWidget* parent = nullptr);

    // Lays out the cover letter "Letter62" of the report project "qm.rav"
    // beside the program with the active employer's data and the given counts
    // and shows it in the modal preview over `caller`; returns when the
    // preview is closed. A missing or damaged project is told in a message
    // and nothing else happens. The first letter of a program run offers one
    // copy to the printer, every later one two. Saving the letter as PDF
    // proposes the folder and name of `file`, the file it goes with, when
    // given.
    void ShowRaveReport(QWidget* caller, const QString& fileNumber, const QString& r,
                        const QString& k, const QString& z, const QString& p5,
                        const QString& persons, const QString& file = QString());

    // The file number of the last letter; the letter itself does not print it.
    const QString& FileNumber() const { return fileNumber_; }
    // The copy count the next letter offers.
    int CopyCount() const { return copies_; }

private:
    QString fileNumber_;
    int copies_ = 1;
};

}  // namespace rvm::gui
