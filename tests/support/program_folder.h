#pragma once

// A temporary program folder with its data folder, the 2017 tables of the
// older program, and what the core would have shown; shared by the start-up
// and the employer tests.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/base/globals.h"
#include "core/base/user_message.h"
#include "core/employers/employer_parameters.h"
#include "core/dbf/dbf_table.h"
#include "core/text/cp1251.h"
#include "support/tables.h"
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

// The 2017 tables as the older program made them (only the columns that are
// carried over, plus two that are not).
inline const std::vector<std::string> kOld62Specs = {
    "F1;C;1;0",   "F2;C;1;0",   "F3;C;13;0",  "F3FLAG;C;1;0", "F4;C;10;0",   "F5;C;1;0",
    "F6;C;50;0",  "F7;C;50;0",  "F8;C;50;0",  "F9;C;3;0",     "F10;C;5;0",   "F11;C;10;0",
    "F12;C;9;0",  "F14;C;15;0", "F15;C;10;0", "F18;C;200;0",  "F19;C;8;0",   "F20;C;200;0",
    "F21;C;4;0",  "F22;C;10;0", "F26;C;70;0", "F27;C;10;0",   "F28;C;3;0",   "ERRFLAG;C;1;0",
    "ERRLINE;C;5;0", "ERRCODES;C;50;0", "INTID;C;5;0", "EXPORTED;C;1;0", "DATETIME;C;20;0",
};
inline const std::vector<std::string> kOld123Specs = {
    "F1;C;1;0",   "F2;C;2;0",    "F3;C;13;0",  "F4;C;13;0",   "F5;C;10;0",   "F6;C;3;0",
    "F7;C;10;0",  "F8;C;10;0",   "F9;C;1;0",   "F10;C;50;0",  "F11;C;50;0",  "F12;C;50;0",
    "F13;C;3;0",  "F14;C;5;0",   "F15;C;70;0", "ERRFLAG;C;1;0", "ERRLINE;C;5;0",
    "ERRCODES;C;50;0", "INTID;C;5;0", "EXPORTED;C;1;0", "DATETIME;C;20;0",
};

// Records what the core would have shown.
struct Messages {
    std::vector<UserMessage> list;
    MessageSink Sink() {
        return [this](const UserMessage& m) { list.push_back(m); };
    }
};

// The parameters of an employer with every required value filled (names
// UTF-8).
inline EmployerParameters CompleteEmployer(const std::string& name, const std::string& ono,
                                           int kind) {
    EmployerParameters v;
    v.ownerName = Utf8ToCp1251(name);
    v.ownerNo = ono;
    v.ownerNoFlag = kind;
    v.bossName = Utf8ToCp1251("Петър Петров");
    v.addressK = Utf8ToCp1251("София, ул. Шипка 6");
    v.address8 = Utf8ToCp1251("София, ул. Шипка 6");
    return v;
}

}  // namespace rvm::test
