// Opens arbitrary bytes as a table file and works on it the way the program
// does: reads every record and column, edits one record, appends one,
// deletes one, packs, and reads the packed table again. The input is copied
// into a file of its own for each run. Anything but rvm::Error, a crash, a
// leak or a hang is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/dbf/dbf_table.h"
#include "core/error.h"

namespace {

namespace fs = std::filesystem;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "rvm-dbf-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

void ReadAll(rvm::dbf::DbfTable& table) {
    table.ShowDeleted(true);
    const int columns = int(table.Fields().size());
    std::size_t total = 0;
    for (table.GotoTop(); !table.Eof(); table.Next()) {
        (void)table.Deleted();
        for (int i = 1; i <= columns; ++i) {
            total += table.GetFieldString(i).size();
            total += table.GetFieldRawView(i).size();
        }
    }
    (void)total;
    table.ShowDeleted(false);
}

void Work(const std::string& path) {
    {
        rvm::dbf::DbfTable table(path, rvm::dbf::TableAccess::Exclusive);
        ReadAll(table);
        if (table.Fields().empty()) return;
        const std::string firstColumn(table.Fields().front().name);
        if (table.RecordCount() > 0) {
            table.Go(1);
            table.Edit();
            table.PutFieldString(firstColumn, "edited");
            table.Post();
        }
        table.Append();
        table.PutFieldString(firstColumn, "appended");
        table.Post();
        table.Go(table.RecordCount());
        table.Delete();
        table.PackTable();
        ReadAll(table);
    }
    rvm::dbf::DbfTable again(path, rvm::dbf::TableAccess::Read);
    ReadAll(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + "/t.dbf";
    // Packing leaves the table under a new inode; start from a clean folder.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove(entry.path(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        Work(path);
    } catch (const rvm::Error&) {
    }
    return 0;
}
