#pragma once

// Building large tables for the benchmarks quickly: the rows are written
// straight into the file in blocks instead of one append at a time.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app/bootstrap.h"
#include "core/base/globals.h"
#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/employers/employer_parameters.h"
#include "core/records/layouts.h"
#include "core/text/cp1251.h"

namespace rvm::bench {

// Sets one column of a record being built, as the table stores it.
using PutColumn = std::function<void(const char* column, const std::string& value)>;

// Writes `rows` records into the empty table at `path` in blocks straight
// into the file, far faster than appending them one at a time; `fill` sets
// the columns of record i (from 0) on a blank record.
inline void WriteRecords(const std::string& path, std::uint32_t rows,
                         const std::function<void(std::uint32_t i, const PutColumn& put)>& fill) {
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
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(std::streamoff(headerLength));
    std::string block, rec;
    const PutColumn put = [&](const char* column, const std::string& value) {
        dbf::PutRawField(rec.data(), *byName.at(column), value);
    };
    for (std::uint32_t i = 0; i < rows; ++i) {
        rec.assign(recordLength, ' ');
        fill(i, put);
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

// An Art. 62 table of `rows` rows; every second row exported when
// `halfExported`; the personal numbers ascend with the rows unless
// `shuffled`, where they come in a scattered order.
inline void MakeArt62Table(const std::string& path, std::uint32_t rows, bool halfExported,
                           bool shuffled = false) {
    namespace fs = std::filesystem;
    {
        dbf::DbfDataSet ds;
        ds.SetDatabaseName(fs::path(path).parent_path().string());
        ds.SetTableName(fs::path(path).filename().string());
        dbf::DbfTableCreator creator;
        creator.TargetDataSet = &ds;
        creator.CreateFields = Art62FieldSpecs();
        creator.AutoOverwrite = true;
        creator.CreateTable();
    }
    WriteRecords(path, rows, [&](std::uint32_t i, const PutColumn& put) {
        char egn[16];
        const unsigned long long number = shuffled ? (i * 7919ull) % rows : i;
        std::snprintf(egn, sizeof egn, "%010llu", 7000000000ull + number);
        put("F1", "01");
        put("F2", "0");
        put("F3", "1");
        put("F4", "121212121");
        put("F5", egn);
        put("F7", "IVAN" + std::to_string(i % 977));
        put("F12", "1");
        if (halfExported && i % 2) put("EXPORTED", "1");
    });
}

// The processor time (user + system) of this process (RUSAGE_SELF) or of
// its ended children (RUSAGE_CHILDREN) so far.
inline double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Makes the folders of a program in `dir` with the employer 121759222
// active, as the export benchmarks need it.
inline AppFolders ProgramWithEmployer(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    const AppFolders folders(dir);
    RunBootstrap(folders, nullptr);
    EmployerParameters employer;
    employer.ownerName = Utf8ToCp1251("Фирма");
    employer.ownerNo = "121759222";
    employer.ownerNoFlag = 1;
    employer.bossName = Utf8ToCp1251("Петър Петров");
    employer.addressK = employer.address8 = Utf8ToCp1251("София, ул. Шипка 6");
    SaveParameters(folders, ParameterMode::New, employer, true, false, nullptr);
    return folders;
}

inline double Seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `runs`, the machine being noisy.
inline double Best(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
    return best;
}

// The scan both benchmarks measure: every row of the table with read-ahead,
// five columns of each; returns the bytes of text read.
inline std::size_t ScanFiveColumns(const std::string& path) {
    dbf::DbfTable t(path, dbf::TableAccess::Read);
    t.SetReadAhead(true);
    const int cols[] = {t.FieldNumber("F1"), t.FieldNumber("F5"), t.FieldNumber("F7"),
                        t.FieldNumber("F12"), t.FieldNumber("EXPORTED")};
    std::size_t bytes = 0;
    for (t.GotoTop(); !t.Eof(); t.Next())
        for (int c : cols) bytes += t.GetFieldString(c).size();
    return bytes;
}

// One row of the table scripts/bench prints at the end: what was measured,
// the figure, and its target ("" when there is none).
inline void Summary(const char* what, double value, const char* target) {
    std::printf("summary: %s\t%.2f\t%s\n", what, value, target);
}

// Resident memory now, in KB.
inline long RssKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

}  // namespace rvm::bench
