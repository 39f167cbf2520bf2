// Storing a record in the Art. 62 entry window (F2) on a 100,000-row table with
// half of its rows pending: collecting the values from the window, the check
// before storing (year check, the validator with the shipped classifier
// database, the duplicate check) and the post of the record being edited,
// against the duplicate check alone as the duplicate-check benchmark measures
// it on the same table (the first check, which reads the whole table).
// Target: ratio store/check <= 2.
//
// usage: bench_entry_store [ROWS [DIST]]   (DIST defaults to the build's dist/)

#include <cstdlib>
#include <map>

#include "bench_tables.h"
#include "core/art62/entry_checks.h"
#include "core/art62/entry_rules.h"
#include "core/dbf/dbf_table.h"
#include "core/notifications/duplicate_index.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"

using namespace rvm;

namespace {

// A complete conclusion notice as the window shows it; the personal number is
// none of the table's, so that the check lets it through.
Art62Screen CompleteScreen() {
    const std::map<int, const char*> boxes = {
        {1, "01"},          {2, "0"},           {3, "1"},        {4, "121212121"},
        {5, "7501020018"},  {6, "ЕГН"},         {7, "Иван"},     {8, "Петров"},
        {9, "Иванов"},      {10, "01.02.2025"}, {12, "01"},      {14, "03.02.2025"},
        {18, "1500.00"},    {19, "24116004"},   {21, "6920"},    {22, "68134"},
        {23, "1"},          {24, "20"},         {33, "0"},       {34, "8"}};
    Art62Screen screen;
    for (const auto& [index, text] : boxes) screen.fields[std::size_t(index)] = Utf8ToCp1251(text);
    return screen;
}

// The column of a value index; the periods are left out (a conclusion has
// none).
std::string ColumnOf(int index) {
    if (index == 34) return "F23A";
    if (index == 35) return "F16A";
    return "F" + std::to_string(index);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    namespace fs = std::filesystem;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path dir = fs::temp_directory_path() / "rvm-bench-entry-store";
    fs::create_directories(dir);
    const std::string path = (dir / "UTD62_2025.DBF").string();
    bench::MakeArt62Table(path, rows, true);
    {
        // The window stands on the last record, which is pending.
        dbf::DbfTable t(path, dbf::TableAccess::ReadWrite);
        t.Go(rows);
        t.Edit();
        t.PutFieldRaw("EXPORTED", " ");
        t.Post();
    }
    const std::string dataDir = dir.string() + "/";

    // The duplicate check as the duplicate-check benchmark runs it, after the
    // same scan.
    const double scanTime = bench::Best(5, [&] {
        if (bench::ScanFiveColumns(path) == 0) std::abort();
    });
    DuplicateIndex duplicates;
    int found = 0;
    const double checkTime = bench::Best(5, [&] {
        duplicates.Forget();
        found = duplicates.FindPending(dataDir, NotificationKind::Art62, "01017000000000" "1");
    });

    ClassifierDb classifiers((dist / "data" / "NKPD2006.db").string());
    const Art62Checks checks{dataDir, classifiers, 2025, rows, duplicates};

    dbf::DbfDataSet ds;
    ds.SetDatabaseName(dir.string());
    ds.SetTableName("UTD62_2025.DBF");
    ds.SetExactCount(true);
    ds.Open();
    ds.Last();
    // What the boxes put into the record while the user typed.
    const Art62Screen typed = CompleteScreen();
    {
        Art62Screen screen = typed;
        const RecordValues values = CollectRecordValues(screen, PeriodPadding::All);
        ds.Edit();
        for (int i = 1; i < Art62ValueCount; ++i)
            if (!values[std::size_t(i)].empty() && i != 30 && i != 31)
                ds.PutFieldString(ColumnOf(i), values[std::size_t(i)]);
        ds.Post();
    }

    StoreVerdict verdict = StoreVerdict::Store;
    double storeTime = 1e9;
    for (int run = 0; run < 5; ++run) {
        ds.Edit();
        Art62Screen screen = typed;
        storeTime = std::min(storeTime, bench::Seconds([&] {
            const RecordValues values = CollectRecordValues(screen, PeriodPadding::All);
            verdict = CheckBeforeStore(values, checks).verdict;
            if (verdict != StoreVerdict::Store) return;
            ds.PutFieldRaw("ERRFLAG", "0");
            ds.PutFieldRaw("F4A", "0");
            ds.Post();
        }));
        if (verdict != StoreVerdict::Store) break;
    }
    const bool stored = verdict == StoreVerdict::Store && ds.GetFieldRaw("ERRFLAG") == "0";
    ds.Close();

    std::printf("rows: %u (half pending), duplicate found at record %d, record %s\n", rows,
                found, stored ? "stored" : "NOT stored");
    std::printf("scan: %.3f ms, duplicate check: %.3f ms, store (F2): %.3f ms, "
                "ratio store/check: %.2f (target <= 2)\n",
                scanTime * 1e3, checkTime * 1e3, storeTime * 1e3, storeTime / checkTime);
    bench::Summary("Art. 62 store (F2) / duplicate check", storeTime / checkTime, "<= 2");
    fs::remove_all(dir);
    return found == 1 && stored ? 0 : 1;
}
