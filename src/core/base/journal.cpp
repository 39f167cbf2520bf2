/*
 * Writes, reads, carries out and removes the journal of an operation that renames several files: a
 * text of a header line, an operation line with its arguments, one line for each rename step and
 * an "end" line. An operation calls CommitJournal, which writes the journal, makes the renames,
 * runs its finishing work and removes the journal; a kill in between leaves the journal for
 * ReadJournal and CarryOutRenames to finish later. Writing, reading and removing require the
 * folder lock. Paths are stored relative to the program folder and, on reading, must lie directly
 * in it or its data folder.
 */
#include "core/base/journal.h"

#include <sstream>

#include "core/base/file_ops.h"
#include "core/base/folder_lock.h"
#include "core/dbf/os_file.h"
#include "core/dbf/system.h"
#include "core/dbf/temp_file.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm {
namespace {

constexpr const char* kFirstLine = "rvm journal 1";

std::string JournalPath(const AppFolders& folders) { return folders.AppDir() + JournalFileName; }

// Paths are kept relative to the program folder, so that a folder moved
// between the kill and the next start is still finished.
std::string Relative(const AppFolders& folders, const std::string& path) {
    const std::string& app = folders.AppDir();
    // Only a path that starts with the program folder is shortened; "/opt/rvm/data/x.dbf" is
    // stored as "data/x.dbf", and any other path stays as written.
    return path.compare(0, app.size(), app) == 0 ? path.substr(app.size()) : path;
}

std::string Absolute(const AppFolders& folders, const std::string& path) {
    return PathOf(path).is_absolute() ? path : folders.AppDir() + path;
}

// This program's journals rename only files that lie right in the program
// folder or its data folder.
bool PlainFileOf(const AppFolders& folders, const std::string& full) {
    // The data folder itself, named without its separator, would otherwise pass as a plain file
    // "data" of the program folder.
    if (full == folders.DataDirNoSlash()) return false;
    for (const std::string& folder : {folders.DataDir(), folders.AppDir()}) {
        if (full.compare(0, folder.size(), folder) != 0) continue;
        const std::string name = full.substr(folder.size());
        // Refuses the folder itself, "." and "..", and anything in a deeper folder:
        // "/opt/rvm/data/x.dbf" passes, "/opt/rvm/data/sub/x.dbf" does not.
        if (!name.empty() && name != "." && name != ".." &&
            name.find_first_of("/\\") == std::string::npos)
            return true;
    }
    return false;
}

// A journal naming anything else was not written by this program for this
// folder: none of it is carried out, and it is put aside so that the folder
// can be used again.
[[noreturn]] void Foreign(const AppFolders& folders) {
    // FreeFileName gives "rvm.journal.bad" or, when that exists, "rvm.journal_2.bad" and so on;
    // both branches throw, so nothing of the journal is carried out.
    const std::string aside = FreeFileName(JournalPath(folders), ".bad");
    if (!RenameFile(JournalPath(folders), aside))
        throw Error(Format("Файлът %s на недовършена операция назовава файлове извън папката на "
                           "програмата и не е изпълнен. Преместете го или го изтрийте.",
                           JournalPath(folders)));
    throw Error(Format("Файлът %s на недовършена операция назовава файлове извън папката на "
                       "програмата и не е изпълнен; преместен е като %s.",
                       JournalPath(folders), aside));
}

[[noreturn]] void Damaged(const AppFolders& folders) {
    throw Error(Format("Файлът %s на недовършена операция е повреден. "
                       "Проверете файловете в папката на програмата и го изтрийте.",
                       JournalPath(folders)));
}

}  // namespace

void WriteJournal(const AppFolders& folders, const Journal& journal) {
    RequireFolderLock(folders);
    // A journal still there belongs to an operation the last start could not
    // finish; writing over it would lose what that operation still has to do.
    if (FileExists(JournalPath(folders)))
        throw Error(Format("Предишна операция с файловете не е довършена (%s). "
                           "Затворете програмата и я стартирайте отново.",
                           JournalPath(folders)));
    // Fields are separated by tabs and lines by newlines, so an operation, argument or path must
    // hold neither to read back as written.
    std::string text = std::string(kFirstLine) + "\n" + "operation\t" + journal.operation;
    for (const auto& argument : journal.arguments) text += "\t" + argument;
    text += "\n";
    for (const auto& step : journal.steps)
        text += std::string(step.replace ? "replace" : "rename") + "\t" +
                Relative(folders, step.from) + "\t" + Relative(folders, step.to) + "\n";
    text += "end\n";
    // The whole text is written at once, so a reader finds either no journal or one complete up to
    // its "end" line.
    dbf::WriteFileAtomically(JournalPath(folders), text, true);
}

void CommitJournal(const AppFolders& folders, const Journal& journal,
                   const std::function<void()>& finish) {
    WriteJournal(folders, journal);
    // Order matters: the journal is in place before the first rename and is removed only after
    // `finish` returns, so a throw from either leaves it to be finished later.
    CarryOutRenames(journal);
    if (finish) finish();
    RemoveJournal(folders);
}

std::optional<Journal> ReadJournal(const AppFolders& folders) {
    RequireFolderLock(folders);
    const std::string path = JournalPath(folders);
    std::string bytes;
    switch (dbf::ReadRegularFile(path, bytes)) {
        case dbf::FileRead::Read: break;
        // Damaged never returns, so NotAFile does not fall through; a missing or unreadable file
        // means there is no journal.
        case dbf::FileRead::NotAFile: Damaged(folders);  // never waited on
        case dbf::FileRead::Missing:
        case dbf::FileRead::Unreadable: return std::nullopt;
    }
    std::istringstream in(bytes);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        lines.push_back(std::move(fields));
    }
    // A file cut off before its "end" line, or with a wrong header or operation line, counts as
    // damaged rather than being half read.
    if (lines.size() < 3 || lines.front() != std::vector<std::string>{kFirstLine} ||
        lines.back() != std::vector<std::string>{"end"} || lines[1].size() < 2 ||
        lines[1][0] != "operation")
        Damaged(folders);
    Journal journal;
    journal.operation = lines[1][1];
    journal.arguments.assign(lines[1].begin() + 2, lines[1].end());
    // Every line between the operation line and "end" must be a rename or replace step of exactly
    // three fields.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const auto& f = lines[i];
        if (f.size() != 3 || (f[0] != "rename" && f[0] != "replace")) Damaged(folders);
        journal.steps.push_back({Absolute(folders, f[1]), Absolute(folders, f[2]), f[0] == "replace"});
    }
    // Checked after all steps are read, so not one rename runs when any step names a path outside
    // the two folders.
    for (const RenameStep& step : journal.steps)
        if (!PlainFileOf(folders, step.from) || !PlainFileOf(folders, step.to)) Foreign(folders);
    return journal;
}

void CarryOutRenames(const Journal& journal) {
    // Resumes after the last step whose source is gone, counting that step as done: with steps 0
    // to 2 where only step 0's source is missing, next is 1 and steps 1 and 2 run; if step 2's
    // source is missing, next is 3 and nothing runs.
    std::size_t next = 0;
    for (std::size_t i = 0; i < journal.steps.size(); ++i)
        if (!FileExists(journal.steps[i].from)) next = i + 1;
    for (std::size_t i = next; i < journal.steps.size(); ++i) {
        const RenameStep& step = journal.steps[i];
        // A replace step may overwrite an existing target; a plain rename throws CannotRename when
        // the target exists.
        if (step.replace) {
            const std::string from = dbf::ResolveFileName(step.from);
            if (!dbf::RenameReplacing(from, dbf::ResolveFileName(step.to)))
                throw CannotRename(step.from, step.to);
        } else {
            RenameFileOrThrow(step.from, step.to);
        }
        // The target's folder is synced after each step, before the next one starts.
        dbf::SyncFolderOf(step.to);
    }
}

void RemoveJournal(const AppFolders& folders) {
    RequireFolderLock(folders);
    // The result of the delete is not checked; the folder is synced afterwards.
    DeleteFile(JournalPath(folders));
    dbf::SyncFolderOf(JournalPath(folders));
}

}  // namespace rvm
