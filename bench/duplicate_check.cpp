// One duplicate check (build the index over the pending rows, open it, find a
// key) on a 100,000-row Art. 62 table with half of the rows pending, against
// the read-ahead scan of the same table that the scan benchmark measures.

#include <cstdlib>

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
    int found = 0;
    double checkTime = bench::Best(5, [&] {
        found = FindPendingDuplicate(dataDir, NotificationKind::Art62,
                                          "01017000000000" "1");
    });
    std::printf("rows: %u (half pending), duplicate found at record %d\n", rows, found);
    std::printf("scan: %.3f s, duplicate check: %.3f s, ratio check/scan: %.2f (target <= 2)\n",
                scanTime, checkTime, checkTime / scanTime);
    fs::remove_all(dir);
    return found == 1 ? 0 : 1;
}
