#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/data_files.h"

namespace rvm {

// Operations that change several files of a program folder together
// (carrying a table over, repairing the settings, upgrading the register,
// switching employers) first write every new file under a temporary name,
// then write down in a journal the renames that put the new files in place,
// and only then rename. The journal is the moment the operation happens: a
// kill before it leaves the folder as it was (the temporary files are
// removed at the next start), a kill after it is finished by the next start,
// which carries out the renames not yet done. Nothing is ever half done.
//
// The journal lies in the program folder (JournalFileName). Only the holder
// of the folder's lock (folder_lock.h) reads, writes or removes it, so a
// journal is never taken for abandoned while its operation still runs.

struct RenameStep {
    std::string from;      // full paths
    std::string to;
    bool replace = false;  // may replace an existing file named `to`
};

struct Journal {
    // What the operation still has to do after its renames; the start-up
    // knows each kind.
    std::string operation;
    std::vector<std::string> arguments;  // what that work needs to know
    std::vector<RenameStep> steps;
};

// Writes the journal, carries out its renames, calls `finish` (the work that
// follows the renames and can be done again safely) and removes the journal.
// A failed rename throws; the journal then stays for the next start, and
// no other operation commits until a start has finished it.
void CommitJournal(const AppFolders& folders, const Journal& journal,
                   const std::function<void()>& finish = {});

// Only writes the journal, for an operation that must tell a failed rename
// (undone: the journal removed, nothing happened) from a failure after it.
// Throws, writing nothing, when a journal is still there.
void WriteJournal(const AppFolders& folders, const Journal& journal);

// The journal a killed operation left, if any. An unreadable one throws.
std::optional<Journal> ReadJournal(const AppFolders& folders);

// Carries out the renames of the journal that were not done yet. Every step
// consumes its source, so the last step whose source is gone shows how far
// the operation got.
void CarryOutRenames(const Journal& journal);

void RemoveJournal(const AppFolders& folders);

}  // namespace rvm
