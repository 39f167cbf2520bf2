// The duplicate check on a 100,000-row Art. 62 table with half of the rows
// pending, against the read-ahead scan of the same table that the scan
// benchmark measures:
//   - the first check of a process (or one after another program changed
//     the table) reads the whole table into the index. Target: ratio <= 1.2.
//     Measured with the personal numbers in row order (the keys come
//     sorted) and scattered (they must be sorted).
//   - a check with the table unchanged since the last one, and one after this
//     process rewrote a row, read only the table's header.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench_tables.h"
#include "core/dbf/dbf_table.h"
#include "core/notifications/duplicate_index.h"

using namespace rvm;

int main(int argc, char** argv) {
    std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "rvm-bench-duplicate";
    fs::create_directories(dir);
    std::string path = (dir / "UTD62_2025.DBF").string();
    bench::MakeArt62Table(path, rows, true);
    const std::string dataDir = dir.string() + "/";

    double scanTime = bench::Best(5, [&] {
        if (bench::ScanFiveColumns(path) == 0) std::abort();
    });

    // Row 1 is pending (rows with an odd position are exported).
    DuplicateIndex duplicates;
    auto check = [&] {
        return duplicates.FindPending(dataDir, NotificationKind::Art62, "01017000000000" "1");
    };
    int found = 0;
    double firstTime = bench::Best(5, [&] {
        duplicates.Forget();
        found = check();
    });
    const fs::path scatteredDir = dir / "scattered";
    fs::create_directories(scatteredDir);
    bench::MakeArt62Table((scatteredDir / "UTD62_2025.DBF").string(), rows, true, true);
    double scatteredTime = bench::Best(5, [&] {
        duplicates.Forget();
        if (duplicates.FindPending(scatteredDir.string() + "/", NotificationKind::Art62,
                                   "01017000000000" "1") != found)
            std::abort();
    });
    // The index trusts a table only some moments after its last write.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double unchangedTime = bench::Best(5, [&] {
        if (check() != found) std::abort();
    });
    double afterOwnWrite = 1e9;
    for (int run = 0; run < 5; ++run) {
        {
            dbf::DbfTable t(path, dbf::TableAccess::ReadWrite);
            t.Go(rows);
            t.Edit();
            t.PutFieldString("F7", run % 2 ? "IVAN" : "PETAR");
            t.Post();
        }
        afterOwnWrite = std::min(afterOwnWrite, bench::Seconds([&] {
            if (check() != found) std::abort();
        }));
    }
    std::printf("rows: %u (half pending), duplicate found at record %d\n", rows, found);
    std::printf("scan: %.3f s, first check: %.3f s, ratio check/scan: %.2f (target <= 1.2)\n",
                scanTime, firstTime, firstTime / scanTime);
    std::printf("keys scattered: first check %.3f s, ratio check/scan: %.2f\n", scatteredTime,
                scatteredTime / scanTime);
    bench::Summary("first duplicate check / scan", firstTime / scanTime, "<= 1.2");
    bench::Summary("first duplicate check, keys scattered / scan", scatteredTime / scanTime,
                   "<= 1.2");
    std::printf("check again: %.3f ms unchanged, %.3f ms after a row rewritten here\n",
                unchangedTime * 1e3, afterOwnWrite * 1e3);
    fs::remove_all(dir);
    return found == 1 ? 0 : 1;
}
