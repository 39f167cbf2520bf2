#pragma once

#include <QString>
#include <QStringList>

namespace rvm::gui::test {

// The build machine's programs that read our files independently of us
// (xmllint, pdftotext, python3), one file per system: the Linux build runs
// them; the Windows build under Wine cannot (WhyNoHostTools says why), and
// its tests skip those checks.

// Why the build machine's programs cannot be run from here; empty when they
// can.
QString WhyNoHostTools();

// Skips the rest of the test case where the build machine's readers cannot
// be run, saying why.
#define SKIP_WITHOUT_HOST_TOOLS()                                            \
    do {                                                                     \
        const QString whyNot = ::rvm::gui::test::WhyNoHostTools();           \
        if (!whyNot.isEmpty()) QSKIP(qPrintable(whyNot));                    \
    } while (false)

// The build machine's program file `name` in /usr/bin; empty when there is
// none.
QString HostProgram(const QString& name);

// Runs the build machine's `program` (a name from /usr/bin) to its end with
// `arguments`; returns its exit
// code, -2 when it cannot be started, and what it wrote to its standard
// output in `output` when given.
int RunHostTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

// Runs a python3 script with `files` as sys.argv[1:].
int RunHostPython(const QString& script, const QStringList& files, QByteArray* output);

}  // namespace rvm::gui::test
