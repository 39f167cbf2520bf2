// The Art. 123 window's file commands: the file of the pending rows and an
// earlier file made again. The operations and their texts are the core's;
// the window asks, chooses the folder and tells.

#include <QCheckBox>
#include <QLabel>

#include "core/art123/export.h"
#include "core/base/globals.h"
#include "core/records/layouts.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/common/export_progress.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/forms/file_delivery.h"

namespace rvm::gui {

void TDataEntry2Dlg::OKBtnClick() {
    if (!data_.Active()) return;
    TakeShownHeader();  // what the rows and the file get is what the user sees
    // The row on screen is stored with its check first; a sent row refuses
    // the edit and no file is made.
    if (!data_.IsEmpty() || data_.Editing())
        if (!Guarded(this, [&] {
                if (!data_.Editing()) data_.Edit();
                data_.Post();
            }))
            return;
    if (data_.IsEmpty()) return;
    const AppFolders& folders = ProgramFolders();
    // Every row, sent or not, from here on.
    Guarded(this, [&] {
        data_.SetFiltered(false);
        data_.Last();
    });
    Art123ExportPreview preview;
    if (!Guarded(this, [&] { preview = PreviewArt123Export(folders); })) return;
    if (preview.count == 0) {
        Tell(this, Q(kArt123NothingNewCaption), Q(kArt123NothingNew), MessageIcon::Information);
        return;
    }
    // Rows that fail the record check stop the export, before the question
    // and again in the export itself: the user is told which, and the window
    // goes to the first.
    const QString caption = Q(kArt123ExportCaption);
    const Cp1251 activeId = ToCp1251(LabelF5->text());
    if (!GuardedRowCheck(
            this, caption,
            [&] { CheckArt123ExportRows(folders, header_, activeId, *classifiers_); },
            [&](std::uint32_t recNo) { data_.GotoBookmark(recNo); }))
        return;
    if (Prompt().Message(this, caption, Q(Art123ExportQuestion(preview)),
                         MessageIcon::Warning, MessageButtons::YesNo, Answer::No) != Answer::Yes) {
        Guarded(this, [&] { data_.Last(); });
        return;
    }
    dbf::DbfDataSet::Bookmark here = data_.GetBookmark();
    const std::optional<WrittenFile> file = ExportShown(
        this, caption,
        [&](const ExportProgress& progress) {
            return ExportArt123(folders, header_, activeId, progress, classifiers_.get());
        },
        here);
    // The rows were marked behind the data set's back; the box shows them all.
    CheckBox1->setChecked(false);
    Guarded(this, [&] {
        data_.Refresh();
        if (here != 0) data_.GotoBookmark(here);
    });
    DataSourceDataChange();
    if (file) DeliverFile(*file, false);
}

void TDataEntry2Dlg::SpeedButton1Click() {
    if (!data_.Active() || data_.IsEmpty() || data_.Editing()) return;
    if (!AskYesNo(this, Q(Art123RecreateCaption(data_.FieldText(control::FileName))),
                  Q(Art123RecreateQuestion())))
        return;
    WrittenFile file;
    if (!Guarded(this, [&] { file = RecreateArt123(ProgramFolders(), data_.RecNo()); })) return;
    DeliverFile(file, true);
}

}  // namespace rvm::gui
