/*
 * Finds the build machine's programs only under /usr/bin and always reports that they can be run.
 */
#include <QFileInfo>

#include "support/gui/host_tool.h"

namespace rvm::gui::test {

QString WhyNoHostTools() { return QString(); }

QString HostProgram(const QString& name) {
    const QString path = QStringLiteral("/usr/bin/") + name;
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace rvm::gui::test
