#pragma once

#include <string>

#include "core/base/globals.h"
#include "core/reports/cover_letter.h"

namespace rvm::tool {

// Lays out the cover letter of the program folder's "qm.rav" and writes it
// as PDF at `path`, without a display (Qt's offscreen platform). An
// rvm::Error when the project is missing or damaged, the file cannot be
// written, or the tool was built without the painter.
void WriteLetterPdf(const AppFolders& folders, const report::LetterCounts& counts,
                    const std::string& path);

}  // namespace rvm::tool
