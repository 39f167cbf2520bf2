#pragma once

#include <functional>

#include <QString>

#include "core/notifications/export_outcome.h"
#include "core/records/layouts.h"

class QWidget;

namespace rvm::gui {

// The cover letter of a file: its number, its count of notifications and
// where the file lies.
using ShowLetterFunction =
    std::function<void(const QString& fileNumber, int count, const QString& file)>;

// Hands over a file that an export or (`recreated`) a re-creation wrote, as
// core/notifications/file_delivery.h says: the folder chooser, the copy, the
// cover letter (`showLetter`, when set) and the notice, over `parent`.
void DeliverWrittenFile(QWidget* parent, NotificationKind kind, const WrittenFile& file,
                        bool recreated, const ShowLetterFunction& showLetter);

}  // namespace rvm::gui
