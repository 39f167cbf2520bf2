// The Art. 123 entry window on a 100,000-row table, half of it sent, with
// its view of the unsent rows on:
//   - opening it, from showing the window to its standing on the last row
//     with the pending events processed, against one read-ahead scan of the
//     table (the view's filter needs one pass). Target: ratio <= 2.
//   - storing one changed row with F2 (its checks included) and scrolling
//     the grid from the first row to the last, each against the same on a
//     100-row table. Target: ratio <= 1.5.
//
// usage: bench_entry2_window [ROWS [DIST]]   (runs on the offscreen platform
// unless told; DIST defaults to the build's dist/)

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QTest>

#include "bench_tables.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/notifications/notification_tables.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/db_grid.h"
#include "gui/dataaware/db_navigator.h"

using namespace rvm;
namespace fs = std::filesystem;

namespace {

// Answers every question with Yes (or OK) and keeps what was asked.
class YesPrompter : public gui::Prompter {
public:
    gui::Answer Message(QWidget*, const QString&, const QString& text, gui::MessageIcon,
                        gui::MessageButtons buttons, gui::Answer) override {
        texts.push_back(text);
        return buttons == gui::MessageButtons::YesNo ? gui::Answer::Yes : gui::Answer::Ok;
    }
    std::optional<QString> InputLine(QWidget*, const QString&, const QString&,
                                     const QString&) override {
        return std::nullopt;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString FolderName(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool PrintSetup(QWidget*, QPrinter&) override { return false; }
    void OpenHelp(const QString&, int) override {}

    std::vector<QString> texts;
};

void Fail(const char* what, std::uint32_t rows) {
    std::fprintf(stderr, "%u rows: %s\n", rows, what);
    std::exit(1);
}

// An Art. 123 table of `rows` complete notifications of different persons;
// every second one, the first included, is sent, so the last is pending.
void MakeArt123Table(const AppFolders& folders, std::uint32_t rows) {
    CreateArt123Table(folders, Art123TableName);
    const std::pair<const char*, std::string> common[] = {
        {"F1", "01"},         {"F2", "0"},           {"F3", "5"},
        {"F4", "121759222"},  {"F5", "1234567890"},  {"F7", "2"},
        {"F8", Utf8ToCp1251("ИВАН")}, {"F10", Utf8ToCp1251("ИВАНОВ")},
        {"F11", "01.02.2020"}, {"F12", "01"},        {"F13", "01.03.2025"},
        {"F14", "68134"},     {"ERRFLAG", "0"}};
    bench::WriteRecords(folders.DataDir() + Art123TableName, rows,
                        [&](std::uint32_t i, const bench::PutColumn& put) {
                            for (const auto& [column, value] : common) put(column, value);
                            char id[16];
                            std::snprintf(id, sizeof id, "%010llu", 1000000000ull + i);
                            put("F6", id);
                            if (i % 2 == 0) {
                                put("EXPORTED", "1");
                                put("INTID", "00001");
                            }
                        });
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

fs::path MakeProgramFolder(const fs::path& root, std::uint32_t rows, const fs::path& dist) {
    const fs::path app = root / ("app" + std::to_string(rows));
    fs::create_directories(app / "data");
    WriteBytes(app / SettingsFileName,
               Utf8ToCp1251("[Counter]\r\nInternalRefCount=0\r\n"
                            "[Owner]\r\nOwnerName=Тест ООД\r\nOwnerNo=1234567890\r\nOwnerNoFlag=2\r\n"
                            "BossName=Иван Петров\r\n"
                            "[Location]\r\nCity=София\r\nAddressK=София, ул. Първа 1\r\n"
                            "Address8=София, ул. Първа 1\r\n"));
    fs::copy_file(dist / "data" / "NKPD2006.db", app / "data" / "NKPD2006.db",
                  fs::copy_options::overwrite_existing);
    MakeArt123Table(AppFolders(app.string()), rows);
    return app;
}

// The scan the opening is compared with: every row with read-ahead, five
// columns of each.
void Scan(const fs::path& app) {
    dbf::DbfTable t((app / "data" / Art123TableName).string(), dbf::TableAccess::Read);
    t.SetReadAhead(true);
    const int cols[] = {t.FieldNumber("F1"), t.FieldNumber("F6"), t.FieldNumber("F8"),
                        t.FieldNumber("F12"), t.FieldNumber("Exported")};
    std::size_t bytes = 0;
    for (t.GotoTop(); !t.Eof(); t.Next())
        for (int c : cols) bytes += t.GetFieldString(c).size();
    if (bytes == 0) std::exit(1);
}

// What the window's opening costs below the window: the data set opened
// with the view's filter, standing on its last row, and the list of the rows
// the grid shows.
void OpenDataSet(const fs::path& app) {
    dbf::DbfDataSet ds;
    ds.SetDatabaseName((app / "data").string());
    ds.SetTableName(Art123TableName);
    ds.SetFilter("exported <> '1'");
    ds.SetFiltered(true);
    ds.Open();
    ds.Last();
    if (ds.VisibleRecords().empty()) std::exit(1);
}

struct Times {
    double open = 1e9, store = 1e9, scroll = 1e9;
};

// One window: opened, one row stored, the grid scrolled to its end, closed.
// The windows share one duplicate index, as the program's do for its run.
void Run(const fs::path& app, std::uint32_t rows, YesPrompter& prompter, Times& best,
         DuplicateIndex& duplicates) {
    SetProgramFolders(AppFolders(app.string()));
    gui::TDataEntry2Dlg window{gui::Art123Pickers{}, duplicates};
    QCoreApplication::processEvents();
    prompter.texts.clear();
    best.open = std::min(best.open, bench::Seconds([&] {
        window.show();
        QCoreApplication::processEvents();
    }));
    dbf::DbfDataSet& ds = window.DataSet();
    if (ds.RecNo() != rows || ds.State() != dbf::DataSetState::Browse)
        Fail("the window does not stand on the last row", rows);

    // A changed middle name, stored with F2 and its checks.
    ds.Edit();
    ds.SetFieldText("F9", Utf8ToCp1251("ПЕТРОВ"));
    window.DBGrid1->setFocus();
    best.store = std::min(best.store, bench::Seconds([&] {
        QTest::keyClick(window.DBGrid1, Qt::Key_F2);
        QCoreApplication::processEvents();
    }));
    if (ds.State() != dbf::DataSetState::Browse || !prompter.texts.empty())
        Fail("the row was not stored", rows);

    // From the first row to the last with the bar's buttons; the grid
    // follows.
    window.DBNavigator1->Press(gui::DbNavigator::First);
    QCoreApplication::processEvents();
    if (ds.RecNo() != 2) Fail("the bar did not reach the first unsent row", rows);
    best.scroll = std::min(best.scroll, bench::Seconds([&] {
        window.DBNavigator1->Press(gui::DbNavigator::Last);
        QCoreApplication::processEvents();
    }));
    if (ds.RecNo() != rows) Fail("the bar did not reach the last row", rows);

    QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (window.isVisible()) Fail("Esc did not close the window", rows);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path root = fs::temp_directory_path() / "rvm-bench-entry2-window";
    fs::remove_all(root);
    const fs::path small = MakeProgramFolder(root, 100, dist);
    const fs::path big = MakeProgramFolder(root, rows, dist);

    YesPrompter prompter;
    gui::SetPrompter(&prompter);
    Times smallTimes, bigTimes, warmUp;
    // The first window of the process pays for fonts and styles. The tables
    // take turns, so that a busy spell of the machine hits both.
    DuplicateIndex duplicates;
    Run(small, 100, prompter, warmUp, duplicates);
    double scan = 1e9, dataSet = 1e9;
    for (int run = 0; run < 7; ++run) {
        Run(small, 100, prompter, smallTimes, duplicates);
        Run(big, rows, prompter, bigTimes, duplicates);
        scan = std::min(scan, bench::Seconds([&] { Scan(big); }));
        dataSet = std::min(dataSet, bench::Seconds([&] { OpenDataSet(big); }));
    }
    gui::SetPrompter(nullptr);

    std::printf("best of 7, %u rows against one read-ahead scan and against 100 rows\n", rows);
    std::printf("open:   %.3f ms, scan %.3f ms, ratio %.2f (target <= 2)\n", bigTimes.open * 1e3,
                scan * 1e3, bigTimes.open / scan);
    std::printf("        of which the data set alone (filter, last row, rows shown) %.3f ms, "
                "ratio %.2f\n",
                dataSet * 1e3, dataSet / scan);
    std::printf("store:  %.3f ms, 100 rows %.3f ms, ratio %.2f (target <= 1.5)\n",
                bigTimes.store * 1e3, smallTimes.store * 1e3, bigTimes.store / smallTimes.store);
    std::printf("scroll: %.3f ms, 100 rows %.3f ms, ratio %.2f (target <= 1.5)\n",
                bigTimes.scroll * 1e3, smallTimes.scroll * 1e3,
                bigTimes.scroll / smallTimes.scroll);
    bench::Summary("Art. 123 window open / scan", bigTimes.open / scan, "<= 2");
    bench::Summary("Art. 123 store, 100,000 / 100 rows", bigTimes.store / smallTimes.store,
                   "<= 1.5");
    bench::Summary("Art. 123 scroll to the end, 100,000 / 100 rows",
                   bigTimes.scroll / smallTimes.scroll, "<= 1.5");
    fs::remove_all(root);
    return 0;
}
