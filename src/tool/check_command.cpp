#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/base/globals.h"
#include "core/base/program_place.h"
#include "core/filecheck/file_check.h"
#include "core/validation/classifier_db.h"
#include "tool/commands.h"

namespace rvm::tool {

namespace {

int CheckUsage() {
    std::fprintf(stderr, "usage: rvmtool check FILE [--kind 62|123] [--app-dir DIR]\n");
    return 2;
}

// The window's lines end with CR; a terminal wants LF.
void PrintEntry(const std::string& entry) {
    std::string out = entry;
    for (char& c : out)
        if (c == '\r') c = '\n';
    if (out.empty() || out.back() != '\n') out += '\n';
    std::fputs(out.c_str(), stdout);
}

}  // namespace

// check FILE [--kind 62|123] [--app-dir DIR]
//
// Exit code: 0 a correct file, 1 faulty notifications or a schema error,
// 2 the file (or the schema) could not be read.
int CheckCommand(const Args& args) {
    std::string file;
    std::optional<NotificationKind> kind;
    std::filesystem::path appDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--kind" || a == "--app-dir") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--app-dir") {
                appDir = v;
            } else if (v == "62") {
                kind = NotificationKind::Art62;
            } else if (v == "123") {
                kind = NotificationKind::Art123;
            } else {
                return CheckUsage();
            }
        } else if (a.starts_with("--") || !file.empty()) {
            return CheckUsage();
        } else {
            file = a;
        }
    }
    if (file.empty()) return CheckUsage();
    // The schemas and the classifier database: beside a portable tool, in the
    // installed templates of an installed one.
    if (appDir.empty()) appDir = InstalledTemplates(RunningProgramDir());
    if (appDir.empty()) appDir = RunningProgramDir();
    const AppFolders folders(appDir);

    // A root that names neither kind is checked as Art. 62, the common kind;
    // its schema then reports the root.
    if (!kind) kind = KindOfFile(file).value_or(NotificationKind::Art62);

    ClassifierDb classifiers(ClassifierDb::PathIn(folders));
    const FileCheckResult result =
        CheckNotificationFile(file, *kind, SchemaPath(*kind, folders), classifiers);

    std::printf("Избран файл: %s\n", file.c_str());
    for (const auto& entry : result.entries) PrintEntry(entry);
    std::printf("Брой записи: %s\n", result.RecordCountText().c_str());
    std::printf("Резултат от проверката: %s\n", result.verdict.c_str());
    switch (result.outcome) {
    case FileCheckOutcome::Correct:
        return 0;
    case FileCheckOutcome::FaultyRecords:
    case FileCheckOutcome::SchemaError:
        return 1;
    case FileCheckOutcome::Unreadable:
    case FileCheckOutcome::NoSchema:
    case FileCheckOutcome::Cancelled:
        break;
    }
    return 2;
}

}  // namespace rvm::tool
