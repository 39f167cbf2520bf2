/*
 * Starts the build machine's programs through QProcess and waits for them to end. RunHostPython
 * writes a script into a temporary folder and runs it through RunHostTool.
 */
#include "support/gui/host_tool.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace rvm::gui::test {

int RunHostTool(const QString& program, const QStringList& arguments, QByteArray* output) {
    const QString path = HostProgram(program);
    if (path.isEmpty()) return -2;
    QProcess process;
    // With `output` the standard output is kept apart to be read at the end; without it both
    // channels go to the test's own.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(path, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        qWarning("%s: %s", qPrintable(path), qPrintable(process.errorString()));
        process.kill();
        process.waitForFinished();
        return -2;
    }
    if (output) *output = process.readAllStandardOutput();
    // A program that crashed gives -2, like one that could not start or ran past two minutes.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

int RunHostPython(const QString& script, const QStringList& files, QByteArray* output) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("script.py")));
    if (!file.open(QIODevice::WriteOnly)) return -2;
    file.write(script.toUtf8());
    file.close();
    QStringList arguments{file.fileName()};
    for (const QString& f : files) arguments << f;
    return RunHostTool(QStringLiteral("python3"), arguments, output);
}

}  // namespace rvm::gui::test
