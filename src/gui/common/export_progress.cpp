/*
 * Shows an export's progress in a modal progress dialog with no cancel button, and runs check or
 * export work inside the Guarded boundary. The core's RowsRefused becomes a warning plus the first
 * refused record number. ExportShown joins the two: it makes the dialog inside the guarded work
 * and hands its callback to the export. It returns the written file only when no exception came
 * out.
 */
#include "gui/common/export_progress.h"

#include <QProgressDialog>

#include "core/notifications/export_check.h"
#include "gui/common/prompter.h"

namespace rvm::gui {
namespace {

// Read by each progress window at construction, so SetDelay affects only the windows made after
// it.
int delayMs = 500;

}  // namespace

ExportProgressShown::ExportProgressShown(QWidget* parent)
    : dialog_(std::make_unique<QProgressDialog>(Q("Записване на файла за ЗЕФ..."), QString(), 0,
                                                100, parent)) {
    dialog_->setObjectName(QStringLiteral("ExportProgress"));
    dialog_->setWindowTitle(Q("Файл за ЗЕФ"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setCancelButton(nullptr);
    // With auto-close and auto-reset off, reaching 100 neither hides nor resets the dialog; it
    // goes away when this object destroys it.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The dialog appears only once Qt estimates the export will run longer than this delay.
    dialog_->setMinimumDuration(delayMs);
    dialog_->setMinimumWidth(320);
    dialog_->setValue(0);
}

ExportProgressShown::~ExportProgressShown() = default;

ExportProgress ExportProgressShown::Callback() {
    // The callback keeps a raw pointer, so it may only be called while this object lives;
    // ExportShown keeps both inside one block.
    QProgressDialog* dialog = dialog_.get();
    // A modal progress window takes its events as the value moves.
    return [dialog](int percent) { dialog->setValue(percent); };
}

void ExportProgressShown::SetDelay(int milliseconds) { delayMs = milliseconds; }

std::optional<WrittenFile> ExportShown(
    QWidget* parent, const QString& caption,
    const std::function<WrittenFile(const ExportProgress& progress)>& exportFile,
    std::uint32_t& refusedAt) {
    WrittenFile file;
    const bool written = GuardedRowCheck(
        parent, caption,
        [&] {
            // Scoped to the work, the dialog is destroyed during unwinding, before any
            // refused-rows warning is shown.
            ExportProgressShown progress(parent);
            file = exportFile(progress.Callback());
        },
        [&](std::uint32_t recNo) { refusedAt = recNo; });
    // After a failure `file` is still default-constructed, and nullopt keeps it from reaching the
    // caller.
    if (!written) return std::nullopt;
    return file;
}

bool GuardedRowCheck(QWidget* parent, const QString& caption, const std::function<void()>& work,
                     const std::function<void(std::uint32_t recNo)>& refused) {
    return Guarded(parent, [&] {
        try {
            work();
        } catch (const RowsRefused& rows) {
            Tell(parent, caption, Q(rows.what()), MessageIcon::Warning);
            refused(rows.Rows().front().recNo);
            // Ends the guarded work after the warning, so that GuardedRowCheck returns false
            // without a second message.
            throw SilentAbort();
        }
    });
}

}  // namespace rvm::gui
