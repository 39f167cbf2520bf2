/*
 * Attaches help topic numbers to widgets as a dynamic property, and opens help.html from the
 * program folder at the topic found for a widget.
 */
#include "gui/common/help.h"

#include <QVariant>
#include <QWidget>

#include "core/base/globals.h"
#include "gui/common/prompter.h"

namespace rvm::gui {
namespace {
constexpr const char* kProperty = "helpContext";
}

QString HelpAnchor(int context) { return QStringLiteral("help-%1").arg(context); }

QString HelpFilePath() { return Q(ProgramFolders().AppDir()) + QStringLiteral("help.html"); }

void SetHelpContext(QWidget* widget, int context) { widget->setProperty(kProperty, context); }

int HelpContextOf(const QWidget* widget) {
    // Walks up the parents but stops at the enclosing window, so a dialog never takes its owner's
    // topic; a property of 0 or less counts as none.
    for (; widget; widget = widget->parentWidget()) {
        const int context = widget->property(kProperty).toInt();
        if (context > 0) return context;
        if (widget->isWindow()) break;
    }
    return 0;
}

void ShowHelpFor(const QWidget* widget) { Prompt().OpenHelp(HelpFilePath(), HelpContextOf(widget)); }

}  // namespace rvm::gui
