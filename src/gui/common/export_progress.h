#pragma once

#include <memory>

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

}  // namespace rvm::gui
