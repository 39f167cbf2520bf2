#pragma once

#include <memory>

#include <QObject>

#include "gui/common/one_copy.h"

class QApplication;

namespace rvm::gui {

// What the whole program does before its first window: Bulgarian texts in
// Qt's own dialogs, '.' as the decimal separator of the C library, and the
// application-wide key and wheel handling below.
void PrepareApplication(QApplication& app);

// Sets the C library's numbers to '.' as the decimal separator; Qt switches
// them to the user's locale when the application starts.
void UseDecimalPoint();

// Turns every mouse-wheel step into an Up (forward) or Down (backward, and a
// step without a delta) key press for the focused control, so that grids and
// lists move one row per step; and opens the help page at the focused
// control's topic on F1.
// A control whose property of this name is true ignores F1.
inline constexpr const char* kIgnoresHelpKey = "ignoresHelpKey";

class ApplicationKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// TakeOneCopyLock (one_copy.h), telling the user when another copy runs.
std::unique_ptr<OneCopyLock> TakeOneCopyLockOrTell();

}  // namespace rvm::gui
