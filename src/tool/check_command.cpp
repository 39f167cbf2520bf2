#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/base/globals.h"
#include "core/base/program_place.h"
#include "core/error.h"
#include "core/file_path.h"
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
void PrintEntry(const std::string& entry, std::FILE* to = stdout) {
    std::string out = entry;
    for (char& c : out)
        if (c == '\r') c = '\n';
    if (out.empty() || out.back() != '\n') out += '\n';
    if (std::fputs(out.c_str(), to) == EOF && to != stdout)
        throw Error("Съобщенията за некоректните записи не могат да бъдат записани "
                    "във временен файл.");
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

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
                appDir = PathOf(v);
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
    // The messages of faulty records wait in a temporary file rather than
    // in memory, however many there are; they are printed only when the
    // whole file has passed the schema.
    std::unique_ptr<std::FILE, FileCloser> faulty(std::tmpfile());
    if (!faulty) throw Error("Не може да бъде създаден временен файл за съобщенията.");
    FileCheckOptions options;
    options.faultyRecord = [&](const std::string& entry) { PrintEntry(entry, faulty.get()); };
    const FileCheckResult result =
        CheckNotificationFile(file, *kind, SchemaPath(*kind, folders), classifiers, options);

    std::printf("Избран файл: %s\n", file.c_str());
    if (result.outcome == FileCheckOutcome::FaultyRecords) {
        std::fflush(stdout);
        std::rewind(faulty.get());
        char block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, faulty.get())) > 0;)
            std::fwrite(block, 1, n, stdout);
        if (std::ferror(faulty.get()))
            throw Error("Съобщенията за некоректните записи не могат да бъдат прочетени "
                        "от временния файл.");
    }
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
