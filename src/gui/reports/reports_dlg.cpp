/*
 * Keeps the state between cover letters (the last file number and the copy count to offer).
 * ShowRaveReport lays out a letter with report::RenderLetter, fills in the copy count and the PDF
 * name, and opens the modal preview.
 */
#include "gui/reports/reports_dlg.h"

#include <QFileInfo>

#include "core/base/globals.h"
#include "core/reports/cover_letter.h"
#include "gui/common/prompter.h"
#include "gui/reports/report_preview.h"

namespace rvm::gui {

TReportsDlg::TReportsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReportsDlg"));
    setWindowTitle(QString::fromUtf8("Справки"));
}

void TReportsDlg::ShowRaveReport(QWidget* caller, const QString& fileNumber, const QString& r,
                                 const QString& k, const QString& z, const QString& p5,
                                 const QString& persons, const QString& file) {
    fileNumber_ = fileNumber;
    report::Document letter;
    // When the layout fails, Guarded returns false and neither the preview nor the copy count
    // changes.
    const bool laidOut = Guarded(caller, [&] {
        letter = report::RenderLetter(ProgramFolders(),
                                      {r.toStdString(), k.toStdString(), z.toStdString(),
                                       p5.toStdString(), persons.toStdString()});
    });
    if (!laidOut) return;
    letter.copies = copies_;
    if (!file.isEmpty()) {
        // For example, "/data/out.v2.xml" proposes folder "/data" and name "out.v2".
        // completeBaseName keeps everything before the last dot.
        const QFileInfo lies(file);
        letter.saveFolder = lies.absolutePath().toStdString();
        letter.fileName = lies.completeBaseName().toStdString();
    }
    ShowReportPreview(caller, letter);
    // Set only after a preview was shown, so the first letter that is actually shown offers
    // copies_'s starting 1, and every later one offers 2.
    copies_ = 2;
}

}  // namespace rvm::gui
