#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/art123/entry_rules.h"
#include "core/art123/export.h"
#include "core/art62/export.h"
#include "core/base/globals.h"
#include "core/employers/active_employer.h"
#include "core/file_path.h"
#include "core/notifications/export_check.h"
#include "core/text/cp1251.h"
#include "core/text/trim.h"
#include "core/validation/classifier_db.h"
#include "tool/commands.h"
#include "tool/letter_pdf.h"

namespace rvm::tool {

namespace {

constexpr const char* kUsage =
    "usage: rvmtool export 62|123 APPDIR [--to FOLDER] [--letter OUT.pdf]\n"
    "       rvmtool export 62|123 APPDIR --again NNNNN [--to FOLDER] [--letter OUT.pdf]\n";

int ExportUsage() {
    std::fputs(kUsage, stderr);
    return 2;
}

struct ExportOptions {
    bool art123 = false;
    std::filesystem::path appDir;
    std::optional<std::string> again;  // the file number to write anew
    std::optional<std::string> to;     // the folder the file is copied into
    std::optional<std::string> letter; // the cover letter's PDF file
};

// A file number as typed ("8" or "00008") in the form the rows keep it.
std::optional<std::string> FileNumber(const std::string& typed) {
    if (typed.empty() || typed.size() > 9) return std::nullopt;
    for (char c : typed)
        if (c < '0' || c > '9') return std::nullopt;
    return FileCounterText(std::stoi(typed));
}

std::optional<ExportOptions> Parse(const Args& args) {
    if (args.size() < 2 || (args[0] != "62" && args[0] != "123")) return std::nullopt;
    ExportOptions o;
    o.art123 = args[0] == "123";
    o.appDir = PathOf(args[1]);
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--to" && hasValue && !o.to) {
            o.to = args[++i];
            continue;
        }
        if (a == "--again" && hasValue && !o.again) {
            o.again = FileNumber(args[++i]);
            if (!o.again) return std::nullopt;
            continue;
        }
        if (a == "--letter" && hasValue && !o.letter) {
            o.letter = args[++i];
            continue;
        }
        return std::nullopt;
    }
    return o;
}

}  // namespace

// export 62 APPDIR [--to FOLDER] [--letter OUT.pdf]
// export 62 APPDIR --again NNNNN [--to FOLDER] [--letter OUT.pdf]
// export 123 APPDIR [--again NNNNN] [--to FOLDER] [--letter OUT.pdf]
//
// The export of the program's window without its questions: running the
// command is the confirmation. The active employer names the file and is
// the identifier the rows remember. Prints the path of the written file, of
// its copy and of the cover letter, which goes with the file as the
// program's preview would print it (its notifications as the Art. 62 or
// the Art. 123 count), laid out without a display. An Art. 123 export marks
// its rows with the header of the table's last row, the batch the window
// would show.
//
// Every row to be written is checked first, as the window checks it; when
// one fails, nothing is written and one line per such row is printed.
//
// Exit code: 0 the file was written (and copied), 1 nothing to export or
// refused, 2 an error or rows that fail the check.
int ExportCommand(const Args& args) {
    const std::optional<ExportOptions> o = Parse(args);
    if (!o) return ExportUsage();
    const AppFolders folders(o->appDir);

    const Cp1251 employerId{Trim(ActiveEmployerId(folders))};
    if (employerId.empty()) {
        std::fprintf(stderr, "rvmtool: Няма активна фирма в %s.\n", folders.AppDir().c_str());
        return 1;
    }

    WrittenFile file;
    try {
        if (o->again) {
            file = o->art123 ? RecreateArt123File(folders, *o->again)
                             : RecreateArt62File(folders, employerId, *o->again);
        } else {
            ClassifierDb classifiers(ClassifierDb::PathIn(folders));
            if (o->art123) {
                file = ExportArt123(folders, HeaderOfLastRow(folders), employerId, {},
                                    &classifiers);
            } else {
                file = ExportArt62(folders, employerId, employerId, {}, &classifiers);
            }
        }
    } catch (const NothingToWrite& e) {
        std::fprintf(stderr, "rvmtool: %s\n", e.what());
        return 1;
    } catch (const RowsRefused& e) {
        std::fprintf(stderr, "rvmtool: Файлът за ЗЕФ не е създаден: РВМ, които не са преминали "
                             "проверката:\n");
        for (const RefusedRow& row : e.Rows())
            std::fprintf(stderr, "rvmtool: %s\n", RefusedRowLine(row).c_str());
        return 2;
    }
    std::printf("%s\n", file.path.c_str());
    std::fflush(stdout);

    if (o->to) {
        if (!CopyIntoFolder(file.path, *o->to)) {
            std::fprintf(stderr, "rvmtool: Неуспешен опит за копиране на %s в <Dir> %s\n",
                         file.path.c_str(), o->to->c_str());
            return 2;
        }
        std::printf("%s\n",
                    TextOf((PathOf(*o->to) / PathOf(file.fileName)).lexically_normal()).c_str());
    }
    if (o->letter) {
        std::fflush(stdout);
        const std::string n = std::to_string(file.count);
        WriteLetterPdf(folders, o->art123 ? report::LetterCounts{"0", n, "0", "", ""}
                                          : report::LetterCounts{n, "0", "0", "", ""},
                       *o->letter);
        std::printf("%s\n", o->letter->c_str());
    }
    return 0;
}

}  // namespace rvm::tool
