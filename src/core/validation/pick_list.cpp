/*
 * Loads one classifier table from the SQLite file into memory for a pick-list window, then
 * filters, sorts and searches its rows and decides whether a chosen row may be handed back. Read
 * copies every value, converted to Windows-1251, into PickListRows. FilterRows returns row
 * indexes, SortRows reorders those indexes and FindText returns a position within them, so the
 * stored rows themselves never move. Upper-cased copies of a column are made on first use by
 * Folded and are shared by filtering, sorting and searching. ChooseRow applies each kind's own
 * rule to the picked row and either accepts its code, with a description for settlements,
 * occupations and activities, or refuses it with a warning.
 */
#include "core/validation/pick_list.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/file_path.h"
#include "core/text/trim.h"
#include "core/validation/classifier_db.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/value_checks.h"

namespace rvm {

namespace {

constexpr int kContractBasisMessage = 61;
// The names the occupation and activity lists hand over are cut to the width
// of the name fields of a notification.
constexpr std::size_t kNameWidth = 60;

// These deleters let unique_ptr close the connection and finalize the statement on every throw
// after opening.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

UserMessage Warning(const char* caption, std::string text) {
    return {caption, std::move(text), UserMessage::Icon::Warning};
}

PickChoice Refuse(UserMessage message) {
    PickChoice choice;
    choice.refusal = std::move(message);
    return choice;
}

// Contract and termination bases hand back only their code, so their text stays empty.
PickChoice Accept(Cp1251 code, Cp1251 text = {}) {
    PickChoice choice;
    choice.accepted = true;
    choice.code = std::move(code);
    choice.text = std::move(text);
    return choice;
}

}  // namespace

const PickListSource& SourceOf(PickListKind kind) {
    // The array is indexed by the kind's integer value, so its rows must follow the order of
    // PickListKind. Only reason62 is ordered by its code; the others come in rowid order. SQLite
    // compares table and column names without regard to case.
    static const PickListSource sources[] = {
        {"ekatte1", {"ekatte", "type", "name", "obstina", "oblast"}, "rowid", 0},
        {"NKPD2006", {"NKPD_ID", "NAIMENOVANIE"}, "rowid", 0},
        // The activity is found by its code as text, the form field 21 holds.
        {"CONTRACTS_NKID", {"NKID_ID_TEXT", "OPISANIE"}, "rowid", 0},
        {"reason62", {"Code", "Name"}, "Code", 0},
        {"reason62x", {"Code", "Name1"}, "rowid", 0},
    };
    return sources[static_cast<int>(kind)];
}

bool HandsText(PickListKind kind) {
    return kind == PickListKind::Settlements || kind == PickListKind::Occupations ||
           kind == PickListKind::Activities;
}

PickListRows PickListRows::Read(const std::string& dbPath, PickListKind kind) {
    // SQLite would make an empty database where the file is missing, even
    // read-only it reports only "unable to open"; say plainly what is wrong.
    std::error_code ec;
    // A Windows pipe does not "exist" as a file does, yet is there.
    if (!std::filesystem::exists(PathOf(dbPath), ec))
        throw ClassifierDbError(dbPath, dbf::ThereButNotAFile(dbPath) ? kClassifierDbNotAFile
                                                                        : kClassifierDbMissing);
    // SQLite would wait on a pipe put under the database's name.
    if (dbf::ThereButNotAFile(dbPath)) throw ClassifierDbError(dbPath, kClassifierDbNotAFile);

    sqlite3* raw = nullptr;
    // The connection lives only for this read, on this thread: SQLite need
    // not lock it around every column it hands out.
    const int rc =
        sqlite3_open_v2(dbPath.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is wrapped before rc is checked because SQLite can return one even when opening
    // fails, and that handle must still be closed.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        throw ClassifierDbError(dbPath, SqliteReason(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));

    const PickListSource& source = SourceOf(kind);
    // Only the constant names of the source go into the text; nothing a user
    // types ever does.
    std::string sql = "select ";
    for (std::size_t i = 0; i < source.columns.size(); ++i)
        sql += std::string(i ? "," : "") + source.columns[i];
    // For contract bases this gives "select Code,Name from reason62 order by Code".
    sql += std::string(" from ") + source.table + " order by " + source.orderBy;

    sqlite3_stmt* rawStatement = nullptr;
    if (const int prepared = sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &rawStatement, nullptr);
        prepared != SQLITE_OK)
        throw ClassifierDbError(dbPath, SqliteReason(prepared, sqlite3_errmsg(db.get())));
    std::unique_ptr<sqlite3_stmt, StatementCloser> statement(rawStatement);

    PickListRows rows;
    rows.kind_ = kind;
    rows.columns_.assign(source.columns.begin(), source.columns.end());
    const int count = rows.ColumnCount();
    // There is one empty folded column per source column; Folded fills each one on first use.
    rows.folded_.resize(count);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int c = 0; c < count; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), c));
            // Values are stored row after row and, within a row, column after column; a NULL
            // becomes empty text.
            rows.values_.push_back(
                text ? Utf8ToCp1251(std::string_view(
                           text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), c))))
                     : Cp1251());
        }
        ++rows.rowCount_;
    }
    // Any result other than DONE after the rows is a read failure, so a partly read table is never
    // returned.
    if (step != SQLITE_DONE)
        throw ClassifierDbError(dbPath, SqliteReason(step, sqlite3_errmsg(db.get())));
    return rows;
}

// Names compare exactly, case included; the result is -1 when the column is not among the
// source's.
int PickListRows::ColumnIndex(std::string_view name) const {
    for (int c = 0; c < ColumnCount(); ++c)
        if (columns_[c] == name) return c;
    return -1;
}

const Cp1251& PickListRows::Value(std::size_t row, std::string_view column) const {
    return Value(row, ColumnIndex(column));
}

const Cp1251& PickListRows::Folded(std::size_t row, int column) const {
    std::vector<Cp1251>& folded = folded_[column];
    // The first call for a column upper-cases all of its rows at once; later calls, whether from
    // filtering, sorting or searching, reuse that copy.
    if (folded.empty()) {
        folded.reserve(rowCount_);
        for (std::size_t r = 0; r < rowCount_; ++r) folded.push_back(UpperCp1251(Value(r, column)));
    }
    return folded[row];
}

std::optional<std::size_t> PickListRows::FindCode(std::string_view code) const {
    // A linear scan with an exact byte match; the first matching row wins.
    const int key = SourceOf(kind_).keyColumn;
    for (std::size_t r = 0; r < rowCount_; ++r)
        if (Value(r, key) == code) return r;
    return std::nullopt;
}

std::vector<std::size_t> FilterRows(const PickListRows& rows, const RowFilter& filter) {
    std::vector<std::pair<int, Cp1251>> prefixes;
    // Prefixes beyond the table's columns and empty prefixes are ignored; every remaining one must
    // match the start of the folded value.
    for (int c = 0; c < static_cast<int>(filter.prefixes.size()) && c < rows.ColumnCount(); ++c)
        if (!filter.prefixes[c].empty()) prefixes.emplace_back(c, UpperCp1251(filter.prefixes[c]));
    const Cp1251 contains = UpperCp1251(filter.contains);

    std::vector<std::size_t> shown;
    shown.reserve(rows.Size());
    for (std::size_t r = 0; r < rows.Size(); ++r) {
        const bool prefixesMatch = std::all_of(prefixes.begin(), prefixes.end(), [&](const auto& p) {
            return rows.Folded(r, p.first).starts_with(p.second);
        });
        if (!prefixesMatch) continue;
        // The contained text must appear in at least one search column. With no search columns, a
        // non-empty text hides every row.
        if (!contains.empty() &&
            std::none_of(filter.searchColumns.begin(), filter.searchColumns.end(), [&](int c) {
                return rows.Folded(r, c).find(contains) != std::string::npos;
            }))
            continue;
        shown.push_back(r);
    }
    return shown;
}

void SortRows(const PickListRows& rows, std::vector<std::size_t>& shown, int column, bool ascending) {
    // The sort is stable, so rows equal in this column keep the order of the previous sort, or of
    // the file.
    std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
        const Cp1251& x = rows.Folded(a, column);
        const Cp1251& y = rows.Folded(b, column);
        // Windows-1251 puts the Cyrillic letters above ASCII, so a byte order
        // is the alphabet's order for both scripts.
        auto less = [](const Cp1251& l, const Cp1251& r) {
            return std::lexicographical_compare(
                l.begin(), l.end(), r.begin(), r.end(),
                [](char p, char q) { return static_cast<unsigned char>(p) < static_cast<unsigned char>(q); });
        };
        // Descending order swaps the operands rather than negating the result, which keeps equal
        // rows in their order.
        return ascending ? less(x, y) : less(y, x);
    });
}

std::optional<std::size_t> FindText(const PickListRows& rows, const std::vector<std::size_t>& shown,
                                    std::size_t from, const std::vector<int>& columns,
                                    std::string_view text) {
    if (text.empty() || shown.empty()) return std::nullopt;
    const Cp1251 wanted = UpperCp1251(text);
    // The scan starts at `from` and wraps: with 5 shown rows and from 3 it looks at positions 3,
    // 4, 0, 1, 2. It returns the position in `shown`, not the row index.
    for (std::size_t step = 0; step < shown.size(); ++step) {
        const std::size_t at = (from + step) % shown.size();
        for (int c : columns)
            if (rows.Folded(shown[at], c).find(wanted) != std::string::npos) return at;
    }
    return std::nullopt;
}

PickChoice ChooseRow(const PickListRows& rows, std::size_t row, const PickContext& context) {
    // Column 0 holds the code for every kind, whatever the source calls it.
    const Cp1251& code = rows.Value(row, 0);
    switch (rows.Kind()) {
        case PickListKind::Settlements: {
            if (HasNonDigit(code))
                return Refuse(Warning("Код ЕКАТТЕ на нас.място", "Изберете цифров код !     "));
            const Cp1251& name = rows.Value(row, "name");
            // Abroad and the unknown settlement have no municipality to name.
            if (code == "00000" || Trim(code) == "99999") return Accept(code, name);
            // Other settlements get the same composed description that ClassifierDb::LookupEkatte
            // builds.
            return Accept(code, rows.Value(row, "type") + name + Utf8ToCp1251(",общ.") +
                                    rows.Value(row, "obstina") + Utf8ToCp1251(",обл.") +
                                    rows.Value(row, "oblast"));
        }
        case PickListKind::Occupations:
            // The two refusal texts differ only in trailing blanks, chosen by whether a double
            // click made the choice.
            if (code.size() != 8)
                return Refuse(Warning(" Грешка", context.byDoubleClick
                                                     ? "изберете 8 цифров код НКПД ...    "
                                                     : "изберете 8 цифров код НКПД ...     "));
            // substr cuts the name to kNameWidth bytes and leaves a shorter name whole.
            return Accept(code, rows.Value(row, 1).substr(0, kNameWidth));
        case PickListKind::Activities:
            if (HasNonDigit(code))
                return Refuse(Warning("Код на икономическа дейност", "Изберете цифров код !     "));
            return Accept(code, rows.Value(row, 1).substr(0, kNameWidth));
        case PickListKind::ContractBases:
            // A basis row without a name cannot be chosen.
            if (rows.Value(row, 1).empty()) return Refuse(Warning("", "изберете"));
            // A contract with a trial period (basis 07) may not start a new
            // notification; a correction of one already sent may name it.
            if (context.fromArt62 && context.correction == "0" && code == "07")
                return Refuse(Warning("Предупреждение",
                                      std::string(ErrorCatalogue(kContractBasisMessage).message) + " ..."));
            return Accept(code);
        case PickListKind::TerminationBases:
            if (rows.Value(row, 1).empty()) return Refuse(Warning("", "изберете"));
            return Accept(code);
    }
    // A kind that matches no case gets a default-constructed choice.
    return {};
}

}  // namespace rvm
