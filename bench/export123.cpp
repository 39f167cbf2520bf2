// Exports 10,000 pending Art. 123 records from a 20,000-row table (the first
// half exported earlier) into a new file, marks with the batch's header
// included, and compares the time with `rvmtool check` on the file it writes
// (the file-check benchmark's measure), as the Art. 62 export benchmark
// does. Best of five, each on a fresh copy of the table; the ratio is taken
// on processor time (the export's own, the check's child process), which a
// busy machine disturbs far less than the elapsed time; the elapsed times,
// which include the flushes to disk, are printed too.
//
// usage: bench_export123 [ROWS] [DIST_FOLDER]

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_tables.h"
#include "core/art123/entry_rules.h"
#include "core/art123/export.h"
#include "core/base/data_files.h"
#include "core/employers/active_employer.h"
#include "core/text/cp1251.h"

using namespace rvm;

namespace {

namespace fs = std::filesystem;

// Fills the empty table at `path` with `rows` notifications that pass the
// file check, the first half exported as file 00001; written in blocks
// straight into the file.
void FillTable(const std::string& path, std::uint32_t rows) {
    const char* names[] = {"Иван", "Петър", "Мария", "Елена", "Георги", "Стоян", "Ана"};
    bench::WriteRecords(path, rows, [&](std::uint32_t i, const bench::PutColumn& put) {
        put("F1", "01");
        put("F2", "0");
        put("F3", "1");
        put("F4", "831826256");
        put("F5", "121759222");
        put("F6", "7501020018");
        put("F7", "0");
        put("F8", Utf8ToCp1251(names[i % 7]));
        put("F9", Utf8ToCp1251("Петров"));
        put("F10", Utf8ToCp1251("Иванов"));
        put("F11", "05.01.2019");
        put("F12", "01");
        put("F13", "01.02.2025");
        put("F14", "68134");
        put("F14A", Utf8ToCp1251("гр.София"));
        if (i < rows / 2) {
            put("EXPORTED", "1");
            put("INTID", "00001");
            put("FILENAME", "RVM123_121759222-00001.xml");
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 20000;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path dir = fs::temp_directory_path() / "rvm-bench-export123";
    const AppFolders folders = bench::ProgramWithEmployer(dir);
    const std::string table = folders.DataDir() + Art123TableName;
    FillTable(table, rows);
    const std::string pristine = (dir / "pristine.dbf").string();
    fs::copy_file(table, pristine);

    WrittenFile file;
    double exportCpu = 1e9, exportTime = 1e9;
    for (int run = 0; run < 5; ++run) {
        // A fresh table and counter for each run.
        fs::copy_file(pristine, table, fs::copy_options::overwrite_existing);
        SetFileCounter(folders, 1);
        const double cpu = bench::CpuSeconds(RUSAGE_SELF);
        exportTime = std::min(exportTime, bench::Seconds([&] {
            file = ExportArt123(folders, HeaderOfLastRow(folders), "121759222");
        }));
        exportCpu = std::min(exportCpu, bench::CpuSeconds(RUSAGE_SELF) - cpu);
    }
    if (file.count != int(rows - rows / 2)) {
        std::fprintf(stderr, "exported %d rows\n", file.count);
        return 1;
    }

    const std::string check = "'" + (dist / "rvmtool").string() + "' check '" + file.path +
                              "' --kind 123 --app-dir '" + dist.string() + "' > /dev/null";
    if (std::system(check.c_str()) != 0) {
        std::fprintf(stderr, "the written file does not pass the check: %s\n", file.path.c_str());
        return 1;
    }
    double checkCpu = 1e9;
    const double checkTime = bench::Best(5, [&] {
        const double before = bench::CpuSeconds(RUSAGE_CHILDREN);
        if (std::system(check.c_str()) != 0) std::abort();
        checkCpu = std::min(checkCpu, bench::CpuSeconds(RUSAGE_CHILDREN) - before);
    });

    std::printf("table: %u rows, %d exported into %s (%.1f MB)\n", rows, file.count,
                file.fileName.c_str(), double(fs::file_size(file.path)) / 1e6);
    std::printf("processor time: export %.3f s, rvmtool check %.3f s, ratio: %.2f\n",
                exportCpu, checkCpu, exportCpu / checkCpu);
    std::printf("elapsed: export %.3f s (flushes included), rvmtool check %.3f s, ratio %.2f\n",
                exportTime, checkTime, exportTime / checkTime);
    bench::Summary("Art. 123 export CPU / rvmtool check", exportCpu / checkCpu, "");
    if (!std::getenv("RVM_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
