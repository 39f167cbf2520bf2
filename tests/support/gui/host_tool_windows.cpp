#include "support/gui/host_tool.h"

namespace rvm::gui::test {

// Wine does start the build machine's programs from a Windows program, but
// without a process handle: the test could neither wait for one nor read its
// exit code. A real Windows has none of them.
QString WhyNoHostTools() {
    return QStringLiteral(
        "the build machine's readers (xmllint, pdftotext, python3) cannot be run from the "
        "Windows build: Wine starts a Linux program without a process handle to wait on "
        "or to take its exit code from");
}

QString HostProgram(const QString&) { return QString(); }

}  // namespace rvm::gui::test
