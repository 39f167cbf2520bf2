#include "core/validation/classifier_db.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/file_path.h"

namespace rvm {

namespace {

// The statements as the program has always sent them; the code is only ever
// bound to "x", never written into the text.
const char* const kQueryText[] = {
    "select nkpd_id,naimenovanie from nkpd2006 where nkpd_id=:x",
    "select ekatte,type,name,obstina,oblast from ekatte1 where ekatte=:x",
    "select nkid_id_text,opisanie from Contracts_nkid where nkid_id_text=:x",
};

// Leaves a statement reset however the lookup ends, so that no read
// transaction stays open between lookups.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

}  // namespace

Error ClassifierDbError(const std::string& path, const std::string& reason) {
    return Error(Format("Базата данни с класификатори %s не може да бъде прочетена: %s.", path,
                        reason));
}

std::string SqliteReason(int code, const std::string& message) {
    std::string reason;
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: reason = "файлът е повреден или не е база данни"; break;
        case SQLITE_CANTOPEN: reason = "файлът не може да бъде отворен"; break;
        case SQLITE_PERM:
        case SQLITE_AUTH: reason = "няма права за четене на файла"; break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: reason = "файлът е зает от друга програма; опитайте отново"; break;
        case SQLITE_IOERR: reason = "грешка при четене от диска"; break;
        case SQLITE_NOMEM: reason = "няма достатъчно памет"; break;
        // The statements are fixed: what fails in them is the file's
        // contents.
        case SQLITE_ERROR: reason = "в нея липсва таблица или колона, която програмата чете"; break;
        default: reason = "грешка " + std::to_string(code) + " при четене"; break;
    }
    return reason + " (" + message + ")";
}

ClassifierDb::ClassifierDb(std::string path) : path_(std::move(path)) {}

ClassifierDb::~ClassifierDb() { Close(); }

std::string ClassifierDb::PathIn(const AppFolders& folders) {
    return folders.DataDir() + "NKPD2006.db";
}

void ClassifierDb::Close() {
    for (auto& statement : statements_) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void ClassifierDb::Fail(const std::string& reason) {
    Close();
    throw ClassifierDbError(path_, reason);
}

void ClassifierDb::Open() {
    if (db_) return;
    // SQLite would wait on a pipe put under the database's name.
    if (dbf::ThereButNotAFile(path_)) Fail(kClassifierDbNotAFile);
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) Fail(SqliteReason(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
}

std::vector<std::string> ClassifierDb::RunQuery(Query query, std::string_view code, int columns) {
    // A connection keeps reading a file that has been deleted under it; a
    // removed database must fail the lookup as it would have on a fresh open.
    std::error_code ec;
    // A Windows pipe does not "exist" as a file does, yet is there.
    if (!std::filesystem::exists(PathOf(path_), ec))
        Fail(dbf::ThereButNotAFile(path_) ? kClassifierDbNotAFile : kClassifierDbMissing);

    Open();
    sqlite3_stmt*& statement = statements_[query];
    if (!statement &&
        sqlite3_prepare_v2(db_, kQueryText[query], -1, &statement, nullptr) != SQLITE_OK) {
        statement = nullptr;
        Fail(SqliteReason(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)));
    }

    std::vector<std::string> row(columns);
    std::string error;
    {
        ResetOnExit reset(statement);
        const std::string utf8Code = Cp1251ToUtf8(code);
        const int x = sqlite3_bind_parameter_index(statement, ":x");
        int rc = sqlite3_bind_text(statement, x, utf8Code.data(), static_cast<int>(utf8Code.size()),
                                   SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                if (text)
                    row[i] = Utf8ToCp1251(std::string_view(
                        text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
            }
        } else if (rc != SQLITE_DONE) {
            error = SqliteReason(rc, sqlite3_errmsg(db_));
        }
    }
    // Only now that the statement is reset may a failure drop the connection.
    if (!error.empty()) Fail(error);
    return row;
}

Cp1251 ClassifierDb::LookupNkpd(std::string_view code) {
    auto row = RunQuery(kNkpd, code, 2);
    return row[0].size() == 8 ? row[1] : Cp1251();
}

Cp1251 ClassifierDb::LookupEkatte(std::string_view code) {
    auto row = RunQuery(kEkatte, code, 5);
    if (code == "00000") return row[2];
    if (row[2].empty()) return {};
    return row[1] + row[2] + Utf8ToCp1251(",общ.") + row[3] + Utf8ToCp1251(",обл.") + row[4];
}

Cp1251 ClassifierDb::LookupKid(std::string_view code) { return RunQuery(kKid, code, 2)[1]; }

}  // namespace rvm
