// A second process for the sharing and locking tests: it takes a lock or
// opens a table the way another copy of the program would, says "ready" on
// stdout and keeps it until its stdin closes.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/dbf/table_file.h"
#include "core/error.h"

namespace {

void ReadyAndWait() {
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int Run(int argc, char** argv) {
    using namespace rvm::dbf;
    std::string cmd = argc > 1 ? argv[1] : "";
    std::string path = argc > 2 ? argv[2] : "";
    if (cmd == "lock-record" && argc == 4) {
        DbfTable table(path, TableAccess::ReadWrite);
        table.Go(std::uint32_t(std::atoi(argv[3])));
        table.Edit();
        ReadyAndWait();
        table.Cancel();
        return 0;
    }
    if (cmd == "lock-append" && argc == 3) {
        OsFile file = OsFile::Open(path, true, OsFile::Share::Shared);
        if (!file.TryLock(DefaultLockProtocol::kAppendByte)) return 3;
        ReadyAndWait();
        return 0;
    }
    if (cmd == "open" && argc == 4) {
        std::string mode = argv[3];
        DbfTable table(path, mode == "shared" ? TableAccess::ReadWrite : TableAccess::Exclusive);
        ReadyAndWait();
        return 0;
    }
    if (cmd == "append" && argc == 5) {
        DbfTable table(path, TableAccess::ReadWrite);
        int count = std::atoi(argv[3]);
        std::string tag = argv[4];
        for (int i = 1; i <= count; ++i) {
            table.Append();
            table.PutFieldString("F7", tag + std::to_string(i));
            table.Post();
        }
        return 0;
    }
    // One row written the way another copy of the program writes it: a new
    // row, a change of row N, or row N deleted. Columns and values come in
    // pairs.
    if ((cmd == "add" && argc >= 5 && argc % 2 == 1) ||
        (cmd == "put" && argc >= 6 && argc % 2 == 0) || (cmd == "delete" && argc == 4)) {
        DbfTable table(path, TableAccess::ReadWrite);
        table.ShowDeleted(true);
        int first = 3;
        if (cmd == "add") {
            table.Append();
        } else {
            table.Go(std::uint32_t(std::atoi(argv[3])));
            if (table.RecNo() != std::uint32_t(std::atoi(argv[3]))) return 4;
            if (cmd == "delete") {
                table.Delete();
                return 0;
            }
            table.Edit();
            first = 4;
        }
        for (int i = first; i + 1 < argc; i += 2) table.PutFieldString(argv[i], argv[i + 1]);
        table.Post();
        return 0;
    }
    std::fprintf(stderr, "usage: dbfpeer lock-record FILE N | lock-append FILE | "
                         "open FILE shared|exclusive | append FILE COUNT TAG | "
                         "add FILE COLUMN VALUE... | put FILE N COLUMN VALUE... | "
                         "delete FILE N\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const rvm::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
}
