// The settlement pick list over the shipped classifier database: opening it
// (reading the 5,257 rows and showing the grid) and narrowing it as a user
// types a name prefix letter by letter, against a bare SQLite query of the
// same rows and one bound LIKE query per letter typed. Target: list/bare <= 3.
// The core alone (reading and filtering, no window) is reported beside it.
//
// usage: bench_pick_list [DB]   (runs on the offscreen platform unless told;
//                                DB defaults to dist/data/NKPD2006.db)

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>

#include "bench_tables.h"
#include "core/base/globals.h"
#include "core/text/cp1251.h"
#include "core/validation/pick_list.h"
#include "gui/dialogs/lookup_form.h"

using namespace rvm;

namespace {

const char* const kTyped[] = {"П", "Пл", "Пло", "Плов", "Пловд"};


// What any program showing these rows has to do at least: one query of all
// of them, then one bound query per letter typed, every text read.
std::size_t BareQueries(const std::string& db) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    std::size_t bytes = 0;
    auto readAll = [&](sqlite3_stmt* s) {
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                if (text) bytes += std::string(text, sqlite3_column_bytes(s, c)).size();
            }
    };
    sqlite3_stmt* all = nullptr;
    sqlite3_prepare_v2(handle, "select ekatte,type,name,obstina,oblast from ekatte1 order by rowid",
                       -1, &all, nullptr);
    readAll(all);
    sqlite3_finalize(all);
    sqlite3_stmt* prefix = nullptr;
    sqlite3_prepare_v2(handle,
                       "select ekatte,type,name,obstina,oblast from ekatte1 where name like ?1 || '%' "
                       "order by rowid",
                       -1, &prefix, nullptr);
    for (const char* typed : kTyped) {
        sqlite3_bind_text(prefix, 1, typed, -1, SQLITE_STATIC);
        readAll(prefix);
        sqlite3_reset(prefix);
    }
    sqlite3_finalize(prefix);
    sqlite3_close(handle);
    return bytes;
}

std::size_t CoreOnly(const std::string& db) {
    const PickListRows rows = PickListRows::Read(db, PickListKind::Settlements);
    std::size_t shown = rows.Size();
    RowFilter filter;
    filter.prefixes.resize(rows.ColumnCount());
    for (const char* typed : kTyped) {
        filter.prefixes[2] = Utf8ToCp1251(typed);
        shown += FilterRows(rows, filter).size();
    }
    return shown;
}

// A new list each time, so that the rows are read again.
int Window(QWidget* owner) {
    gui::TForm2 list(owner);
    list.OpenOn(QStringLiteral("56784"));
    list.show();
    QCoreApplication::processEvents();
    QLineEdit* name = list.FilterEdits[2];
    for (const char* typed : kTyped) {
        name->setText(QString::fromUtf8(typed));
        Q_EMIT name->textEdited(name->text());
        QCoreApplication::processEvents();
    }
    const int shown = list.ShownCount();
    list.hide();
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::filesystem::path program = QCoreApplication::applicationDirPath().toStdString();
    const std::string db = argc > 1 ? argv[1] : (program.parent_path() / "dist/data/NKPD2006.db").string();
    if (!std::filesystem::exists(db)) {
        std::fprintf(stderr, "no classifier database at %s\n", db.c_str());
        return 1;
    }
    // The list finds its database in the program's data folder.
    SetProgramFolders(AppFolders(std::filesystem::path(db).parent_path().parent_path()));

    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    std::size_t sink = 0;
    const int runs = 30;
    // The three take turns, so that a busy moment of the machine falls on
    // all of them alike; the best of each counts.
    double bare = 1e9, core = 1e9, window = 1e9;
    for (int i = 0; i < runs; ++i) {
        bare = std::min(bare, bench::Seconds([&] { sink += BareQueries(db); }));
        core = std::min(core, bench::Seconds([&] { sink += CoreOnly(db); }));
        window = std::min(window, bench::Seconds([&] { sink += Window(&owner); }));
    }
    std::printf("settlements, open and type \"Пловд\" (best of %d)\n", runs);
    std::printf("  bare sqlite3 queries  %8.2f ms\n", bare * 1e3);
    std::printf("  core list and filter  %8.2f ms   ratio %.2f\n", core * 1e3, core / bare);
    std::printf("  pick list window      %8.2f ms   ratio %.2f   (target <= 3)\n", window * 1e3,
                window / bare);
    bench::Summary("settlement pick list / bare queries", window / bare, "<= 3");
    return sink == 0;
}
