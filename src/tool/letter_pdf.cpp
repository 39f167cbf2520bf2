#include "tool/letter_pdf.h"

#include "core/error.h"

#ifdef RVM_TOOL_PAINTS
#include <cstdio>
#include <memory>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardPaths>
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
        // On Windows the offscreen platform reads its fonts from a folder,
        // by default one beside Qt's own libraries, which a shipped copy
        // does not have: without a font the letter would come out with no
        // text at all. The system's fonts folder it is, unless
        // QT_QPA_FONTDIR names another. (Elsewhere fontconfig finds the
        // fonts and the folder is not read.)
        if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
            const QString fonts = QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
            if (!fonts.isEmpty()) qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
        }
        static int argc = 1;
        static char name[] = "rvmtool";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Without a font the letter would be written with no text at all.
    if (QFontDatabase::families().isEmpty())
        throw Error(Format("Няма шрифтове за писмото в папката %s (друга се задава с QT_QPA_FONTDIR).",
                           qEnvironmentVariable("QT_QPA_FONTDIR").toStdString()));
    paint::WritePdf(letter, QString::fromStdString(path));
}

#else

void WriteLetterPdf(const AppFolders&, const report::LetterCounts&, const std::string&) {
    throw Error("this rvmtool was built without the report painter (RVM_BUILD_GUI=OFF)");
}

#endif

}  // namespace rvm::tool
