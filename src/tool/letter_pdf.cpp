#include "tool/letter_pdf.h"

#include "core/error.h"

#ifdef RVM_TOOL_PAINTS
#include <cstdio>
#include <memory>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include "paint/report_painter.h"
#endif

namespace rvm::tool {

#ifdef RVM_TOOL_PAINTS

void WriteLetterPdf(const AppFolders& folders, const report::LetterCounts& counts,
                    const std::string& path) {
    const report::Document letter = report::RenderLetter(folders, counts);
    // Fonts need a Gui application; the tool never has a window, so it does
    // not need a display either.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        // Qt's notes on its surroundings (no runtime folder, no session) say
        // nothing about the letter; a failure reaches the user as our error.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "rvmtool: %s\n", qPrintable(text));
        });
        // Not every note comes through the handler (some are written while
        // the platform is being set up), so the warnings are switched off
        // as well.
        QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\ndefault.warning=false"));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "rvmtool";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    paint::WritePdf(letter, QString::fromStdString(path));
}

#else

void WriteLetterPdf(const AppFolders&, const report::LetterCounts&, const std::string&) {
    throw Error("this rvmtool was built without the report painter (RVM_BUILD_GUI=OFF)");
}

#endif

}  // namespace rvm::tool
