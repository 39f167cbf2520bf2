#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "core/notifications/export_outcome.h"

class QProgressDialog;
class QWidget;

namespace rvm::gui {

// How far an export has got, in a small window over the entry window that
// appears once the export has taken longer than a moment. It has no cancel
// button (an export cannot be stopped once begun) and blocks the entry
// window meanwhile; between steps it repaints.
class ExportProgressShown {
public:
    explicit ExportProgressShown(QWidget* parent);
    ~ExportProgressShown();
    ExportProgressShown(const ExportProgressShown&) = delete;
    ExportProgressShown& operator=(const ExportProgressShown&) = delete;

    // What the export is handed.
    ExportProgress Callback();

    // After how many milliseconds the window appears (500); tests set 0.
    static void SetDelay(int milliseconds);

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// Runs the check or the export of a table's rows inside the error boundary
// (Guarded). Rows that fail the check are told under `caption` (a
// warning), then `refused` gets the first one's record number, and the work
// ends without a further word. True when the work ran to its end.
bool GuardedRowCheck(QWidget* parent, const QString& caption, const std::function<void()>& work,
                     const std::function<void(std::uint32_t recNo)>& refused);

// An export with its progress shown, run as GuardedRowCheck runs its work:
// the file it wrote, or none after a failure (told) or refused rows (told,
// the first one's record number in `refusedAt`).
std::optional<WrittenFile> ExportShown(
    QWidget* parent, const QString& caption,
    const std::function<WrittenFile(const ExportProgress& progress)>& exportFile,
    std::uint32_t& refusedAt);

}  // namespace rvm::gui
