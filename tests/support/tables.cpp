/*
 * Builds, fills and reads dBase table files for tests through the program's own dbf classes,
 * converting values between UTF-8 and Windows-1251 on the way in and out. It also wraps the
 * host-only helpers, FIFOs and the system python3, which the Windows build replaces with stubs
 * that report nothing done.
 */
#include "support/tables.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/dbf/dbf_dataset.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/dbf_table_creator.h"
#include "core/text/cp1251.h"
#include "support/tempdir.h"

namespace rvm::test {

void CreateTable(const std::string& path, const std::vector<std::string>& specs) {
    std::filesystem::path p(path);
    dbf::DbfDataSet ds;
    // The data set takes the folder and the file name separately.
    ds.SetDatabaseName(p.parent_path().string());
    ds.SetTableName(p.filename().string());
    dbf::DbfTableCreator creator;
    creator.TargetDataSet = &ds;
    creator.CreateFields = specs;
    if (!creator.CreateTable()) throw std::runtime_error("table not created: " + path);
    ds.Close();
}

void AddRow(const std::string& path, const Row& row) {
    dbf::DbfTable t(path, dbf::TableAccess::ReadWrite);
    // Each value goes into a newly appended record, which Post writes to the file.
    t.Append();
    for (const auto& [column, value] : row) t.PutFieldString(column, Utf8ToCp1251(value));
    t.Post();
}

std::vector<std::string> ColumnOf(const std::string& path, const std::string& column) {
    dbf::DbfTable t(path, dbf::TableAccess::Read);
    std::vector<std::string> out;
    for (t.GotoTop(); !t.Eof(); t.Next()) out.push_back(Cp1251ToUtf8(t.GetFieldString(column)));
    return out;
}

#ifdef _WIN32
bool MakeFifo(const std::string&) { return false; }

bool PythonAvailable() { return false; }

int RunPython(const std::string&, std::string& output) {
    output = "python3 is not run from the Windows build";
    return -1;
}
#else
bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool PythonAvailable() { return std::filesystem::exists("/usr/bin/python3"); }

int RunPython(const std::string& script, std::string& output) {
    // The script is written to a file in a temporary folder that is removed when the function
    // returns.
    TempDir dir;
    std::string file = dir.File("script.py");
    WriteFileBytes(file, script);
    // Standard error is sent into the same pipe, so `output` holds both what the script printed
    // and its errors.
    std::string cmd = "/usr/bin/python3 " + file + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    output.clear();
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    int status = pclose(pipe);
    return WEXITSTATUS(status);
}
#endif

}  // namespace rvm::test
