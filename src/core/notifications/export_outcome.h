#pragma once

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

// Copies `path` into `folder`, replacing a file of the same name; false when
// the copy failed.
bool CopyIntoFolder(const std::string& path, const std::string& folder);

}  // namespace rvm
