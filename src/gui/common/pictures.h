#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace rvm::gui {

// The program's own pictures by the names the windows ask for: "ZefLogo"
// (168 x 97, the main window and the printed lists) and "ZefLogoSmall"
// (64 x 37, the entry and parameters windows). They are drawn rather than
// shipped as files, so the program folder cannot lose them.
QPixmap ProgramPicture(const QString& name);

// The glyphs of the main window's buttons.
enum class Glyph { Entry, Check, Parameters, Help, Version, Exit };
QIcon ButtonGlyph(Glyph glyph);

}  // namespace rvm::gui
