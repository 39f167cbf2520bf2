#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "core/error.h"

// What the exports of both kinds of notification answer with: the file they
// wrote, or why they did not end with their file written and their rows
// marked.

namespace rvm {

// A file written into the data folder.
struct WrittenFile {
    std::string fileNumber;  // "00008"
    std::string fileName;    // "RVM123456789_00008.xml", "RVM123_123456789-00008.xml"
    std::string path;        // in the data folder
    int count = 0;           // notifications in the file
};

// An export that did not end with its file written and its rows marked.
// FileWritten() tells the caller which way it ended: false, nothing is
// marked and the file does not exist; true, the file exists, and its rows
// are marked or are marked by the next export or the next start.
class ExportFailed : public Error {
public:
    ExportFailed(const std::string& message, bool fileWritten)
        : Error(message), fileWritten_(fileWritten) {}
    bool FileWritten() const { return fileWritten_; }

private:
    bool fileWritten_;
};

// There was nothing to write: no pending notification to export, or no row
// of the file to write anew.
class NothingToWrite : public ExportFailed {
public:
    explicit NothingToWrite(const std::string& message) : ExportFailed(message, false) {}
};

// How far an export has got, 0 to 100: reading its rows and building the
// file take the first half, marking the rows the second. It is told only
// when the number moves. An export cannot be stopped once it has begun; a
// window only shows how far it is.
using ExportProgress = std::function<void(int percent)>;

// One stretch of the progress: `total` steps from `from` to `to` percent.
class ProgressStretch {
public:
    ProgressStretch(const ExportProgress& progress, int from, int to, std::uint64_t total)
        : progress_(progress), from_(from), to_(to), total_(total) {}
    void Done(std::uint64_t done) {
        if (!progress_) return;
        const int percent =
            total_ == 0 ? to_ : from_ + int((to_ - from_) * std::min(done, total_) / total_);
        if (percent == last_) return;
        last_ = percent;
        progress_(percent);
    }

private:
    const ExportProgress& progress_;
    int from_, to_;
    std::uint64_t total_;
    int last_ = -1;
};

// Copies `path` into `folder`, replacing a file of the same name; false when
// the copy failed.
bool CopyIntoFolder(const std::string& path, const std::string& folder);

}  // namespace rvm
