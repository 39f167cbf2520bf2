#pragma once

// A temporary program folder with its data folder, and small helpers to fill
// its tables, shared by the start-up and the employer tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/app/globals.h"
#include "core/app/user_message.h"
#include "core/dbf/dbf_table.h"
#include "core/text/cp1251.h"
#include "support/tempdir.h"

namespace rvm::test {

class ProgramFolder {
public:
    explicit ProgramFolder(bool withData = true) : folders(dir.Path()) {
        if (withData) std::filesystem::create_directory(dir.Path() / "data");
    }
    std::string App(const std::string& name) const { return folders.AppDir() + name; }
    std::string Data(const std::string& name) const { return folders.DataDir() + name; }
    bool HasData(const std::string& name) const {
        return std::filesystem::exists(folders.DataDir() + name);
    }

    TempDir dir;
    AppFolders folders;
};

using Values = std::vector<std::pair<std::string, std::string>>;

// Appends a row; values are UTF-8 and stored as Windows-1251.
inline void AddRow(const std::string& path, const Values& values) {
    dbf::DbfTable t(path, true, true);
    t.Append();
    for (const auto& [column, value] : values) t.PutFieldString(column, Utf8ToCp1251(value));
    t.Post();
}

// One column of every live row, in file order, as UTF-8.
inline std::vector<std::string> ColumnOf(const std::string& path, const std::string& column) {
    dbf::DbfTable t(path, true, false);
    std::vector<std::string> out;
    for (t.GotoTop(); !t.Eof(); t.Next()) out.push_back(Cp1251ToUtf8(t.GetFieldString(column)));
    return out;
}

// Records what the core would have shown.
struct Messages {
    std::vector<UserMessage> list;
    MessageSink Sink() {
        return [this](const UserMessage& m) { list.push_back(m); };
    }
};

}  // namespace rvm::test
