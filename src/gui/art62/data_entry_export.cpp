// The Art. 62 entry window's file commands: the export of the pending
// notifications, the re-creation of an earlier file, and the printed
// inquiries. The operations are the core's; the window asks, chooses the
// folder and tells.

#include <QComboBox>
#include <QLabel>

#include "core/art62/export.h"
#include "core/base/globals.h"
#include "core/notifications/file_delivery.h"
#include "core/text/trim.h"
#include "gui/art62/data_entry_dlg.h"
#include "gui/common/export_progress.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/db_edit.h"
#include "gui/forms/file_delivery.h"
#include "gui/reports/report_preview.h"

namespace rvm::gui {

void TDataEntryDlg::OKBtnClick() {
    if (!data_.Active()) return;
    // The record being changed is stored first, with its checks.
    if (data_.Editing() && !Guarded(this, [&] { data_.Post(); })) return;
    if (data_.IsEmpty()) return;
    const AppFolders& folders = ProgramFolders();
    ExportPreview preview;
    if (!Guarded(this, [&] { preview = PreviewArt62Export(folders); })) return;
    if (preview.count == 0) {
        Tell(this, Q("файл за ЗЕФ"), Q("Няма РВМ за включване в XML!    "),
             MessageIcon::Information);
        return;
    }
    // Rows that fail the record check stop the export, before the question
    // and again in the export itself: the user is told which, and the window
    // goes to the first.
    const QString caption = Q(kExportFileCaption);
    const Cp1251 employerId(Trim(activeId_));
    if (!GuardedRowCheck(
            this, caption, [&] { CheckArt62ExportRows(folders, employerId, *classifiers_); },
            [&](std::uint32_t recNo) { data_.GotoBookmark(recNo); }))
        return;
    // No is the button in focus: a file is made only when the user says so.
    // The text tells the user to press "No", so the buttons read Yes and No.
    if (Prompt().Question(this, caption, Q(Art62ExportQuestion(preview)), MessageIcon::Warning,
                          Answer::No, {QStringLiteral("Yes"), QStringLiteral("No")}) != Answer::Yes)
        return;
    dbf::DbfDataSet::Bookmark here = data_.GetBookmark();
    const std::optional<WrittenFile> file = ExportShown(
        this, caption,
        [&](const ExportProgress& progress) {
            return ExportArt62(folders, employerId, rememberedEmployerId_, progress,
                               classifiers_.get());
        },
        here);
    // The rows were marked behind the data set's back.
    Guarded(this, [&] {
        data_.Refresh();
        data_.GotoBookmark(here);
    });
    DataSourceDataChange();
    if (file) DeliverFile(*file, false);
}

void TDataEntryDlg::SpeedButton1Click() {
    if (!data_.Active() || data_.IsEmpty() || data_.Editing()) return;
    if (!AskYesNo(this, Q("Повторно създаване файл"),
                  Q(" Повторно създаване файл за ЗЕФ     \n               и/или документи\n"
                    "              за група No. ") +
                      LabelFileName->text() + Q(" ?")))
        return;
    WrittenFile file;
    if (!Guarded(this, [&] {
            file = RecreateArt62(ProgramFolders(), ToCp1251(LabelEmployerId->text().trimmed()),
                                 data_.RecNo());
        }))
        return;
    DeliverFile(file, true);
}


bool TDataEntryDlg::MayPrint(const QString& editingCaption, const QString& emptyCaption) {
    if (!data_.Active()) return false;
    if (data_.Editing()) {
        Tell(this, editingCaption,
             Q("Излезте от редактиране с бутон [Запис] (синя дискета) или F2"), MessageIcon::None);
        return false;
    }
    if (data_.RecordCount() == 0) {
        Tell(this, emptyCaption, Q("Няма въведени данни"), MessageIcon::Warning);
        return false;
    }
    return true;
}

report::InquirySource TDataEntryDlg::Inquiry() const {
    return {ProgramFolders().DataDir(), LabelEmployerKind->text().toStdString(), activeId_,
            activeName_};
}

void TDataEntryDlg::PrintHistory() {
    if (!MayPrint(Q("История за ") + DBEdit2->text(), Q("История"))) return;
    const report::PersonShown person{ComboBox1->currentText().toStdString(),
                                     DBEdit2->text().toStdString(),
                                     DBEdit3->text().toStdString(),
                                     DBEdit4->text().toStdString(),
                                     DBEdit5->text().toStdString()};
    report::Document document;
    // The inquiry reads the table through its own handle: the window stays on
    // its record.
    if (Guarded(this, [&] { document = report::PersonHistory(Inquiry(), person); }))
        ShowReportPreview(this, document);
}

void TDataEntryDlg::PrintUnsentList() {
    if (!MayPrint(Q("Справка неизпратени"), Q("Справка неизпратени"))) return;
    report::Document document;
    if (Guarded(this, [&] { document = report::UnsentList(Inquiry()); }))
        ShowReportPreview(this, document);
}

}  // namespace rvm::gui
