// A grid over a 100,000-row Art. 62 table against the same grid over a
// 100-row one: one Next, storing one row (Edit, one column, Post), scrolling
// the view to the end and back, and Ctrl+End pressed in the grid. Each step
// is timed up to the moment the window has repainted, pending events
// included. Target: each ratio big/small <= 1.5, but for opening, which
// reads the whole table once and so grows with it.
//
// usage: bench_grid [ROWS]   (runs on the offscreen platform unless told)

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "bench_tables.h"
#include "core/text/cp1251.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_grid.h"

using namespace rvm;

namespace {

// The median of a step repeated at most `runs` times and for at most about
// four seconds; `prepare` runs before each repetition, untimed.
double Median(int runs, const std::function<void(int)>& prepare,
              const std::function<void(int)>& step) {
    std::vector<double> times;
    double spent = 0;
    for (int i = 0; i < runs && (i < 3 || spent < 4.0); ++i) {
        prepare(i);
        QCoreApplication::processEvents();
        const double t = bench::Seconds([&] {
            step(i);
            QCoreApplication::processEvents();
        });
        times.push_back(t);
        spent += t;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figures {
    double show = 0, next = 0, store = 0, scroll = 0, end = 0;
};

Figures Measure(const std::string& folder, const std::string& table) {
    Figures out;
    dbf::DbfDataSet ds;
    ds.SetDatabaseName(folder);
    ds.SetTableName(table);
    gui::DataSource source(ds);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new gui::DbGrid(&window);
    grid->SetColumns({{QStringLiteral("F5"), QStringLiteral("5.ЕГН"), 90, false, {}},
                      {QStringLiteral("F7"), QStringLiteral("7.Име"), 160, false, {}},
                      {QStringLiteral("F1"), QStringLiteral("1"), 30, false, {}},
                      {QStringLiteral("F12"), QStringLiteral("12"), 40, false, {}},
                      {QStringLiteral("EXPORTED"), QStringLiteral("Експ."), 40, false, {}}});
    layout->addWidget(grid);
    window.resize(500, 400);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::abort();

    out.show = bench::Seconds([&] {
        ds.Open();
        grid->Bind(&source);
        QCoreApplication::processEvents();
    });

    out.next = Median(50, [&](int i) { if (i % 40 == 0) ds.First(); }, [&](int) { ds.Next(); });

    out.store = Median(
        50, [&](int i) { if (i % 40 == 0) ds.First(); else ds.Next(); },
        [&](int i) {
            ds.Edit();
            ds.SetFieldText("F7", "STORED" + std::to_string(i));
            ds.Post();
        });

    QScrollBar* bar = grid->verticalScrollBar();
    out.scroll = Median(20, [&](int) { bar->setValue(0); grid->viewport()->repaint(); },
                        [&](int) {
                            bar->setValue(bar->maximum());
                            grid->viewport()->repaint();
                        });

    grid->setFocus();
    out.end = Median(20, [&](int) { ds.First(); },
                     [&](int) { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); });
    if (ds.RecNo() != ds.RecordCount()) {
        std::fprintf(stderr, "Ctrl+End did not reach the last record\n");
        std::abort();
    }
    ds.Close();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "rvm-bench-grid";
    fs::create_directories(dir);
    bench::MakeArt62Table((dir / "BIG.DBF").string(), rows, false);
    bench::MakeArt62Table((dir / "SMALL.DBF").string(), 100, false);

    const Figures small = Measure(dir.string(), "SMALL.DBF");
    const Figures big = Measure(dir.string(), "BIG.DBF");

    std::printf("rows: %u against 100 (median ms per step; target big/small <= 1.5)\n", rows);
    auto line = [](const char* what, double b, double s) {
        std::printf("%-26s %10.3f ms %10.3f ms   ratio %7.2f\n", what, b * 1e3, s * 1e3, b / s);
        const bool opening = std::string(what) == "open and show";
        bench::Summary(("grid " + std::string(what) + ", 100,000 / 100 rows").c_str(), b / s,
                       opening ? "" : "<= 1.5");
    };
    line("open and show", big.show, small.show);
    line("Next", big.next, small.next);
    line("store one row", big.store, small.store);
    line("scroll to the end", big.scroll, small.scroll);
    line("Ctrl+End in the grid", big.end, small.end);
    fs::remove_all(dir);
    return 0;
}
