/*
 * Builds an SQLite database of classifier tables from five CSV files described by a static spec
 * list. Every file is read, and its header matched to the spec columns, before anything is
 * written. All tables are then created and filled in one transaction in a temporary file, which is
 * renamed to the output only after everything has succeeded. Database and Statement are RAII
 * wrappers that turn each SQLite failure into an rvm::Error naming the file and, for inserts, the
 * CSV line.
 */
#include "core/validation/classifier_build.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "core/error.h"
#include "core/file_path.h"
#include "core/validation/classifier_csv.h"

namespace rvm {

namespace fs = std::filesystem;

namespace {

// Compares ASCII letters without regard to case and every other byte exactly; texts of different
// lengths never match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The empty text and any sign or blank fail, which keeps stol and stoll below from seeing anything
// but digits.
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The value of one database column for one CSV row; nullopt writes NULL.
using Derive = std::function<std::optional<std::string>(const std::vector<std::string>& row,
                                                         const std::vector<int>& sourceIndex)>;

// csvNames are tried in order and the first one found in the header wins. The first name is the
// one a missing-column error quotes.
struct ColumnSpec {
    const char* name;
    const char* type;            // SQL type of the column
    std::vector<const char*> csvNames;  // CSV header names it is read from
    bool required;               // the CSV must have it (unless derived)
    Derive derive;               // fills the column when the CSV lacks it
};

struct TableSpec {
    const char* file;
    const char* table;
    const char* keyColumn;  // unique, indexed: the lookups search by it
    bool counter;           // an "ID" counter column comes first
    std::vector<ColumnSpec> columns;
};

// The CSV value that column `k` of the table is read from, or empty text.
std::string Source(const std::vector<std::string>& row, const std::vector<int>& index, int k) {
    // A column absent from the CSV (index -1) reads as empty text. The derive lambdas read column
    // 0, the code column, which is required.
    return index[k] >= 0 ? row[index[k]] : std::string();
}

// Built once. The order of the entries is the order in which files are loaded, tables are written
// and counts are returned.
const std::vector<TableSpec>& Tables() {
    static const std::vector<TableSpec> tables = {
        {"ekatte.csv", "ekatte1", "ekatte", true,
         {{"ekatte", "TEXT", {"ekatte", "code"}, true, {}},
          {"type", "TEXT", {"type"}, true, {}},
          {"name", "TEXT", {"name"}, true, {}},
          {"obstina", "TEXT", {"obstina"}, true, {}},
          {"oblast", "TEXT", {"oblast"}, true, {}}}},
        {"nkpd.csv", "nkpd2006", "nkpd_id", false,
         {{"nkpd_id", "TEXT", {"nkpd_id", "code"}, true, {}},
          {"naimenovanie", "TEXT", {"naimenovanie", "name"}, true, {}},
          // The unit group: the first four digits of the position code.
          {"NKPDBASE", "TEXT", {"NKPDBASE"}, false,
           [](const auto& row, const auto& index) -> std::optional<std::string> {
               const std::string code = Source(row, index, 0);
               if (code.size() < 4) return std::nullopt;
               // "12345678" gives "1234"; a code shorter than four characters writes NULL.
               return code.substr(0, 4);
           }},
          {"ID", "INTEGER PRIMARY KEY", {}, false, {}},
          {"NKPDSLAVE", "TEXT", {"NKPDSLAVE"}, false, {}}}},
        {"kid2008.csv", "Contracts_nkid", "nkid_id_text", false,
         {{"nkid_id_text", "TEXT", {"nkid_id_text", "code"}, true, {}},
          {"opisanie", "TEXT", {"opisanie", "name"}, true, {}},
          // The class in its printed form, "62.01".
          {"NKID", "TEXT", {"NKID"}, false,
           [](const auto& row, const auto& index) -> std::optional<std::string> {
               const std::string code = Source(row, index, 0);
               if (code.size() != 4 || !AllDigits(code)) return std::nullopt;
               // "6201" gives "62.01"; any code that is not exactly four digits writes NULL.
               return code.substr(0, 2) + "." + code.substr(2);
           }},
          // The class as a number, 6201.
          {"NKID_ID", "INTEGER", {"NKID_ID"}, false,
           [](const auto& row, const auto& index) -> std::optional<std::string> {
               const std::string code = Source(row, index, 0);
               if (!AllDigits(code) || code.size() > 9) return std::nullopt;
               // At most nine digits always fit a long. stol drops leading zeros, so "0620" gives
               // "620".
               return std::to_string(std::stol(code));
           }}}},
        {"contract_basis.csv", "reason62", "Code", true,
         {{"Code", "TEXT", {"Code"}, true, {}}, {"Name", "TEXT", {"Name"}, true, {}}}},
        {"termination_basis.csv", "reason62x", "Code", false,
         {{"Code", "TEXT", {"Code"}, true, {}}, {"Name1", "TEXT", {"Name1", "name"}, true, {}}}},
    };
    return tables;
}

class Database {
public:
    explicit Database(const std::string& path) : path_(path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // A failed open still hands out a handle (it carries the error
            // text), and no destructor runs for a constructor that throws.
            try {
                Fail();
            } catch (...) {
                sqlite3_close(db_);
                throw;
            }
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
    }
    sqlite3* Handle() const { return db_; }
    // Gives messages such as "Cannot write out.db.tmp (nkpd.csv:12): " followed by SQLite's text.
    // db_ is null only when SQLite could not even allocate a handle.
    [[noreturn]] void Fail(const std::string& where = {}) const {
        throw Error("Cannot write " + path_ + (where.empty() ? "" : " (" + where + ")") + ": " +
                    (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

// Keeps a reference to the Database, so it must not outlive it. It is prepared once and reused for
// every row of a table.
class Statement {
public:
    Statement(Database& db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            db.Fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Placeholders count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the value may go
    // away after the call. The caller has already checked that an integer value is at most 18
    // digits.
    void Bind(int index, const std::optional<std::string>& value, bool integer) {
        int rc;
        if (!value)
            rc = sqlite3_bind_null(stmt_, index);
        else if (integer)
            rc = sqlite3_bind_int64(stmt_, index, std::stoll(*value));
        else
            rc = sqlite3_bind_text(stmt_, index, value->data(), static_cast<int>(value->size()),
                                   SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) db_.Fail();
    }
    // An INSERT returns no rows, so anything but SQLITE_DONE is an error. clear_bindings resets
    // every placeholder to NULL before the next row.
    void Run(const std::string& where) {
        if (sqlite3_step(stmt_) != SQLITE_DONE) db_.Fail(where);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Identifiers are double-quoted; every name comes from the spec list.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

struct LoadedTable {
    const TableSpec* spec;
    std::string path;
    CsvTable csv;
    std::vector<int> sourceIndex;  // per spec column: CSV column or -1
};

// A file that is missing, or that lacks a required column, fails here before anything is written.
// A column that is not required and not found gets -1.
LoadedTable Load(const TableSpec& spec, const fs::path& folder) {
    LoadedTable t{&spec, TextOf(folder / spec.file), {}, {}};
    std::error_code ec;
    if (!fs::is_regular_file(PathOf(t.path), ec)) throw Error("Missing classifier file " + t.path);
    t.csv = ReadCsvFile(t.path);
    for (const auto& column : spec.columns) {
        int found = -1;
        for (const char* name : column.csvNames)
            for (std::size_t i = 0; i < t.csv.header.size() && found < 0; ++i)
                if (SameName(t.csv.header[i], name)) found = static_cast<int>(i);
        if (found < 0 && column.required)
            throw Error(t.path + ": no column \"" + column.csvNames.front() + "\" in the header");
        t.sourceIndex.push_back(found);
    }
    return t;
}

// For reason62 this creates "reason62" ("ID" INTEGER PRIMARY KEY, "Code" TEXT, "Name" TEXT) with a
// unique index on "Code".
void Write(Database& db, const LoadedTable& t) {
    const TableSpec& spec = *t.spec;
    std::string columns, placeholders;
    std::string create = "CREATE TABLE " + Quoted(spec.table) + " (";
    bool first = true;
    if (spec.counter) {
        create += "\"ID\" INTEGER PRIMARY KEY";
        first = false;
    }
    for (const auto& column : spec.columns) {
        if (!first) create += ", ";
        create += Quoted(column.name) + " " + column.type;
        first = false;
    }
    create += ")";
    db.Exec(create);
    // Made before the rows go in, so that a repeated code is reported with
    // the line it is on.
    db.Exec("CREATE UNIQUE INDEX " + Quoted(std::string(spec.table) + "_" + spec.keyColumn) +
            " ON " + Quoted(spec.table) + " (" + Quoted(spec.keyColumn) + ")");

    // The counter columns number the rows from 1 in file order; every other
    // column is bound.
    std::vector<int> bound;
    for (std::size_t k = 0; k < spec.columns.size(); ++k) {
        // The type is compared exactly, so only nkpd's own "ID" column is skipped here. SQLite
        // fills it as the rowid.
        if (std::string(spec.columns[k].type) == "INTEGER PRIMARY KEY") continue;
        bound.push_back(static_cast<int>(k));
        // The comma operator adds a separator to both lists at once.
        if (!columns.empty()) columns += ", ", placeholders += ", ";
        columns += Quoted(spec.columns[k].name);
        placeholders += "?";
    }
    Statement insert(db, "INSERT INTO " + Quoted(spec.table) + " (" + columns + ") VALUES (" +
                             placeholders + ")");
    for (const auto& row : t.csv.rows) {
        // Placeholder b + 1 stands for spec column bound[b].
        for (std::size_t b = 0; b < bound.size(); ++b) {
            const ColumnSpec& column = spec.columns[bound[b]];
            const int source = t.sourceIndex[bound[b]];
            std::optional<std::string> value;
            // A CSV value wins even when it is empty. An empty field in an INTEGER column is then
            // refused below, whereas a derived nullopt writes NULL.
            if (source >= 0)
                value = row.fields[source];
            else if (column.derive)
                value = column.derive(row.fields, t.sourceIndex);
            const bool integer = std::string(column.type) == "INTEGER";
            // Eighteen digits always fit a 64-bit integer, whose largest value has nineteen.
            if (integer && value && (!AllDigits(*value) || value->size() > 18))
                throw Error(t.path + ":" + std::to_string(row.line) + ": " + column.name +
                            " is not a number");
            insert.Bind(static_cast<int>(b + 1), value, integer);
        }
        insert.Run(t.path + ":" + std::to_string(row.line));
    }
}

}  // namespace

// Returns each table's name with its count of CSV rows, in spec order.
std::vector<ClassifierTableCount> BuildClassifierDb(const std::string& outPath,
                                                    const std::string& csvFolder) {
    std::error_code ec;
    // With the error_code overload, a folder that cannot be checked counts as missing instead of
    // throwing.
    if (!fs::is_directory(PathOf(csvFolder), ec)) throw Error("No classifier folder " + csvFolder);

    // Read and check every file before anything is written.
    std::vector<LoadedTable> loaded;
    for (const auto& spec : Tables()) loaded.push_back(Load(spec, PathOf(csvFolder)));

    const std::string temp = outPath + ".tmp";
    // A temporary file left over from an earlier run is removed; any error is ignored.
    fs::remove(PathOf(temp), ec);
    std::vector<ClassifierTableCount> counts;
    try {
        Database db(temp);
        // No journal is kept; after a failure the whole temporary file is deleted instead.
        db.Exec("PRAGMA journal_mode=OFF");
        // SQLite only honours the encoding before the first table exists, so this must come before
        // any Write.
        db.Exec("PRAGMA encoding='UTF-8'");
        db.Exec("BEGIN");
        for (const auto& t : loaded) {
            Write(db, t);
            counts.push_back({t.spec->table, static_cast<int>(t.csv.rows.size())});
        }
        db.Exec("COMMIT");
    } catch (...) {
        // db was declared inside the try, so it is already closed when the file is removed.
        fs::remove(PathOf(temp), ec);
        throw;
    }
    // std::filesystem::rename replaces an existing file at outPath, so readers see either the old
    // database or the complete new one.
    fs::rename(PathOf(temp), PathOf(outPath), ec);
    if (ec) {
        fs::remove(PathOf(temp), ec);
        throw Error("Cannot write " + outPath);
    }
    return counts;
}

}  // namespace rvm
