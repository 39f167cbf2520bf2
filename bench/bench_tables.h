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

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/dbf/format.h"
#include "core/records/layouts.h"

namespace rvm::bench {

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
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::size_t headerLength = 1729, recordLength = 1794;
    f.seekp(std::streamoff(headerLength));
    std::vector<dbf::FieldDef> fields;
    for (const auto& spec : Art62FieldSpecs()) {
        fields.emplace_back();
        dbf::ParseFieldSpec(spec, fields.back());
    }
    dbf::AssignOffsets(fields);
    std::map<std::string, std::size_t> offsets;
    for (const auto& f : fields) offsets[f.name] = f.offset;
    std::string block;
    for (std::uint32_t i = 0; i < rows; ++i) {
        std::string rec(recordLength, ' ');
        auto put = [&](const char* col, const std::string& v) {
            rec.replace(offsets.at(col), v.size(), v);
        };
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
        block += rec;
        if (block.size() > (1 << 20)) {
            f.write(block.data(), std::streamsize(block.size()));
            block.clear();
        }
    }
    block += dbf::kEndOfFile;
    f.write(block.data(), std::streamsize(block.size()));
    char count[4];
    dbf::PutLe32(count, rows);
    f.seekp(4);
    f.write(count, 4);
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
