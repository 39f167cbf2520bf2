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
#include <fstream>
#include <map>
#include <string>

#include "bench_tables.h"
#include "core/app/bootstrap.h"
#include "core/art123/entry_rules.h"
#include "core/art123/export.h"
#include "core/base/data_files.h"
#include "core/dbf/field_codec.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/text/cp1251.h"

using namespace rvm;

namespace {

namespace fs = std::filesystem;

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Fills the empty table at `path` with `rows` notifications that pass the
// file check, the first half exported as file 00001; written in blocks
// straight into the file.
void FillTable(const std::string& path, std::uint32_t rows) {
    std::vector<dbf::FieldDef> fields;
    std::size_t headerLength = 0, recordLength = 0;
    {
        dbf::DbfTable t(path, dbf::TableAccess::Read);
        fields = t.Fields();
        headerLength = t.File().HeaderLength();
        recordLength = t.File().RecordLength();
    }
    std::map<std::string, const dbf::FieldDef*> byName;
    for (const auto& f : fields) byName[f.name] = &f;
    const char* names[] = {"Иван", "Петър", "Мария", "Елена", "Георги", "Стоян", "Ана"};
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff(headerLength));
    std::string block;
    for (std::uint32_t i = 0; i < rows; ++i) {
        std::string rec(recordLength, ' ');
        auto put = [&](const char* column, const std::string& value) {
            dbf::PutRawField(rec.data(), *byName.at(column), value);
        };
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
        block += rec;
        if (block.size() > (1 << 20)) {
            out.write(block.data(), std::streamsize(block.size()));
            block.clear();
        }
    }
    block += dbf::kEndOfFile;
    out.write(block.data(), std::streamsize(block.size()));
    char count[4];
    dbf::PutLe32(count, rows);
    out.seekp(4);
    out.write(count, 4);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 20000;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path dir = fs::temp_directory_path() / "rvm-bench-export123";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const AppFolders folders(dir);
    RunBootstrap(folders, nullptr);
    EmployerParameters employer;
    employer.ownerName = Utf8ToCp1251("Фирма");
    employer.ownerNo = "121759222";
    employer.ownerNoFlag = 1;
    employer.bossName = Utf8ToCp1251("Петър Петров");
    employer.addressK = employer.address8 = Utf8ToCp1251("София, ул. Шипка 6");
    SaveParameters(folders, ParameterMode::New, employer, true, false, nullptr);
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
        const double cpu = CpuSeconds(RUSAGE_SELF);
        exportTime = std::min(exportTime, bench::Seconds([&] {
            const Art123HeaderValues h = HeaderOfLastRow(folders);
            file = ExportArt123(folders, {h.f1, h.f2, h.f3, h.f4, h.f13}, "121759222");
        }));
        exportCpu = std::min(exportCpu, CpuSeconds(RUSAGE_SELF) - cpu);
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
        const double before = CpuSeconds(RUSAGE_CHILDREN);
        if (std::system(check.c_str()) != 0) std::abort();
        checkCpu = std::min(checkCpu, CpuSeconds(RUSAGE_CHILDREN) - before);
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
