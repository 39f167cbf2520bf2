// Scans a 100,000-row Art. 62 table with read-ahead, reading five columns of
// every row, and compares the time with reading the same file with cat.
// Both runs are warm (the file is in the page cache).

#include <cstdlib>

#include "bench_tables.h"
#include "core/dbf/dbf_table.h"

using namespace rvm;

int main(int argc, char** argv) {
    std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "rvm-bench-scan";
    fs::create_directories(dir);
    std::string path = (dir / "UTD62_2025.DBF").string();
    bench::MakeArt62Table(path, rows, false);
    const std::string cat = "cat '" + path + "' > /dev/null";

    if (std::system(cat.c_str()) != 0) return 1;  // warm the cache
    double catTime = bench::Best(5, [&] {
        if (std::system(cat.c_str()) != 0) std::abort();
    });

    long rssBefore = bench::RssKb();
    long rssDuring = 0;
    std::size_t bytes = 0;
    double scanTime = bench::Best(5, [&] {
        bytes = bench::ScanFiveColumns(path);
        rssDuring = std::max(rssDuring, bench::RssKb());
    });

    std::printf("rows: %u, file: %.1f MB, text read: %zu bytes\n", rows,
                double(fs::file_size(path)) / 1e6, bytes);
    std::printf("cat: %.3f s, scan: %.3f s, ratio scan/cat: %.2f (target <= 1.5)\n", catTime,
                scanTime, scanTime / catTime);
    bench::Summary("table scan, 100,000 rows, five columns / cat", scanTime / catTime, "<= 1.5");
    std::printf("resident memory: %ld KB before, %ld KB at the end of a scan "
                "(read-ahead block: 256 KB)\n",
                rssBefore, rssDuring);
    fs::remove_all(dir);
    return 0;
}
