#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/globals.h"
#include "core/validation/code_lookups.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rvm {

class Error;

// The error of a classifier database that cannot be read: `reason` says
// why, in the user's words.
Error ClassifierDbError(const std::string& path, const std::string& reason);

// The reasons the program itself finds before SQLite is asked.
inline constexpr const char* kClassifierDbMissing = "файлът липсва";
inline constexpr const char* kClassifierDbNotAFile =
    "на мястото ѝ има папка, канал или устройство, а не файл";

// What SQLite's result `code` means for a database that is only read, with
// SQLite's own `message` after it for whoever helps the user.
std::string SqliteReason(int code, const std::string& message);

// The classifier database "data/NKPD2006.db": occupations, economic
// activities, settlements and the contract and termination bases, as SQLite
// tables read-only. Text in the file is UTF-8, so any SQLite tool shows it;
// this class hands out and takes Windows-1251 bytes like the rest of the core.
//
// The file is opened on the first lookup, not on construction, so that the
// program starts without it and each lookup reports the missing file to the
// window that asked. After a failure the connection is dropped and the next
// lookup tries the file again. Nothing is cached but the prepared statements.
class ClassifierDb : public CodeLookups {
public:
    explicit ClassifierDb(std::string path);
    ~ClassifierDb() override;
    ClassifierDb(const ClassifierDb&) = delete;
    ClassifierDb& operator=(const ClassifierDb&) = delete;

    // "<DataDir>NKPD2006.db".
    static std::string PathIn(const AppFolders& folders);

    const std::string& Path() const { return path_; }

    // Throw rvm::Error naming the file when it is missing, unreadable or not
    // a classifier database.
    Cp1251 LookupNkpd(std::string_view code) override;
    Cp1251 LookupEkatte(std::string_view code) override;
    Cp1251 LookupKid(std::string_view code) override;

private:
    enum Query { kNkpd, kEkatte, kKid, kQueryCount };

    // Runs one of the three queries with `code` bound to "x" and returns the
    // first row's columns (empty texts when there is no row).
    std::vector<std::string> RunQuery(Query query, std::string_view code, int columns);
    void Open();
    void Close();
    [[noreturn]] void Fail(const std::string& reason);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statements_[kQueryCount] = {};
};

}  // namespace rvm
