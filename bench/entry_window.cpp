// Opening the Art. 62 entry window on a 100,000-row table against the same on
// a 10-row one: from showing the window to its standing on the last record
// with the pending events processed. Nothing at opening may read the whole
// table. Target: ratio big/small <= 1.5.
//
// usage: bench_entry_window [ROWS [DIST]]   (runs on the offscreen platform
// unless told; DIST defaults to the build's dist/)

#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QTest>

#include "bench_tables.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "gui/art62/data_entry_dlg.h"
#include "gui/common/prompter.h"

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

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                  std::streamsize(bytes.size()));
}

// A program folder with an active employer whose parameters are complete, the
// classifier database and an Art. 62 table of `rows` rows, half of them
// exported.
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
    bench::MakeArt62Table((app / "data" / Art62TableName).string(), rows, true);
    return app;
}

// One opening of a fresh window, timed; the window is closed again with Esc.
// The windows share one duplicate index, as the program's do for its run.
double OpenOnce(const fs::path& app, std::uint32_t rows, YesPrompter& prompter,
                DuplicateIndex& duplicates) {
    SetProgramFolders(AppFolders(app));
    gui::TDataEntryDlg window{gui::Art62Pickers{}, duplicates};
    QCoreApplication::processEvents();
    prompter.texts.clear();
    const double time = bench::Seconds([&] {
        window.show();
        QCoreApplication::processEvents();
    });
    if (window.DataSet().RecNo() != rows ||
        window.DataSet().State() != dbf::DataSetState::Browse || !prompter.texts.empty()) {
        std::fprintf(stderr, "%u rows: the window does not stand on the last record\n", rows);
        std::exit(1);
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::processEvents();
    if (window.isVisible() || prompter.texts.size() != 1 ||
        prompter.texts[0] != QStringLiteral("Изход от въвеждане, сигурни ли сте ?")) {
        std::fprintf(stderr, "%u rows: Esc did not close the window with its question\n", rows);
        std::exit(1);
    }
    return time;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::uint32_t rows = argc > 1 ? std::uint32_t(std::atoi(argv[1])) : 100000;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path root = fs::temp_directory_path() / "rvm-bench-entry-window";
    fs::remove_all(root);
    const fs::path small = MakeProgramFolder(root, 10, dist);
    const fs::path big = MakeProgramFolder(root, rows, dist);

    YesPrompter prompter;
    gui::SetPrompter(&prompter);
    // The first window of the process pays for fonts and styles. The two
    // tables take turns, so that a busy spell of the machine hits both.
    DuplicateIndex duplicates;
    OpenOnce(small, 10, prompter, duplicates);
    double smallTime = 1e9, bigTime = 1e9;
    for (int run = 0; run < 15; ++run) {
        smallTime = std::min(smallTime, OpenOnce(small, 10, prompter, duplicates));
        bigTime = std::min(bigTime, OpenOnce(big, rows, prompter, duplicates));
    }
    gui::SetPrompter(nullptr);

    std::printf("open and stand on the last record (best of 15; target big/small <= 1.5)\n");
    std::printf("%u rows: %.3f ms, 10 rows: %.3f ms, ratio %.2f\n", rows, bigTime * 1e3,
                smallTime * 1e3, bigTime / smallTime);
    bench::Summary("Art. 62 window open, 100,000 / 10 rows", bigTime / smallTime, "<= 1.5");
    fs::remove_all(root);
    return 0;
}
