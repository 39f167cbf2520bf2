// Checks a generated 10,000-record Art. 62 file with `rvmtool check` and
// compares the time with xmllint validating the same file against the same
// schema (schema work alone, no record rules). Target: ratio <= 1.0. Then
// checks a file of ten times the records (the same rows repeated) and
// reports the peak resident memory of the checking process. Target: < 32 MB,
// whatever the file's size.
// Both runs are warm (the file is in the page cache); best of five. The
// ratio is taken on the processor time of the two child processes, which a
// busy machine disturbs far less than the elapsed time.
//
// usage: bench_file_check [RECORDS] [DIST_FOLDER]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_tables.h"
#include "core/art62/art62_file.h"
#include "core/filecheck/file_check.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"

using namespace rvm;

namespace {

// Runs a shell command and returns the processor time (user + system) its
// processes took.
double ChildCpuSeconds(const std::string& command) {
    auto total = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = total();
    if (std::system(command.c_str()) != 0) std::abort();
    return total() - before;
}

// Runs a shell command that execs one program, which must end with
// `expectedExit`, and returns that process's peak resident memory in KB.
long ChildPeakRssKb(const std::string& command, int expectedExit = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != expectedExit)
        std::abort();
    return u.ru_maxrss;
}

// The file with its notifications repeated `times` times.
void WriteRepeated(const std::string& from, const std::string& to, int times) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t begin = bytes.find("<rowenum>");
    const std::size_t end = bytes.rfind("</contract>");
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << bytes.substr(0, begin);
    for (int i = 0; i < times; ++i) out << bytes.substr(begin, end - begin);
    out << bytes.substr(end);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path dist = argc > 2 ? fs::path(argv[2])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "dist";
    const fs::path dir = fs::temp_directory_path() / "rvm-bench-check";
    fs::create_directories(dir);
    const std::string file = (dir / Art62FileName("121759222", "00001")).string();

    const char* names[] = {"Иван", "Петър", "Мария", "Елена", "Георги", "Стоян", "Ана"};
    Art62Document doc("121759222");
    for (int i = 0; i < records; ++i) {
        const bool change = i % 3 == 1;
        doc.AddRow({{"F1", "01"}, {"F2", "0"}, {"F3", change ? "2" : "1"},
                    {"F5", "7501020018"}, {"F6", "0"}, {"F7", Utf8ToCp1251(names[i % 7])},
                    {"F8", Utf8ToCp1251("Петров")}, {"F9", Utf8ToCp1251("Иванов")}, {"F10", "01.02.2024"}, {"F12", "01"},
                    {"F14", "03.02.2024"}, {"F16", change ? "01.03.2025" : ""},
                    {"F16A", change ? "02.03.2025" : ""}, {"F18", std::to_string(1000 + i) + ".50"},
                    {"F19", "24116004"}, {"F21", "6920"}, {"F22", "68134"}, {"F23", "1"},
                    {"F23A", "8"}, {"F24", "20"}, {"F33", "0"}});
    }
    doc.Save(file);

    const std::string schema = (dist / "data" / "rvm_employ_restrict.xsd").string();
    const std::string xmllint = "xmllint --noout --schema '" + schema + "' '" + file + "' 2>/dev/null";
    const std::string tool = "'" + (dist / "rvmtool").string() + "' check '" + file +
                             "' --kind 62 --app-dir '" + dist.string() + "' > /dev/null";
    if (std::system(xmllint.c_str()) != 0 || std::system(tool.c_str()) != 0) {
        std::fprintf(stderr, "the generated file does not pass: %s\n", file.c_str());
        return 1;
    }
    double lintCpu = 1e9, toolCpu = 1e9;
    const double lintTime = bench::Best(5, [&] {
        lintCpu = std::min(lintCpu, ChildCpuSeconds(xmllint));
    });
    const double toolTime = bench::Best(5, [&] {
        toolCpu = std::min(toolCpu, ChildCpuSeconds(tool));
    });

    // Memory: the checking process on a file ten times as large.
    const std::string large = (dir / Art62FileName("121759222", "00002")).string();
    WriteRepeated(file, large, 10);
    const std::string largeTool = "'" + (dist / "rvmtool").string() + "' check '" + large +
                                  "' --kind 62 --app-dir '" + dist.string() + "' > /dev/null";
    const long largeRss = ChildPeakRssKb(largeTool);
    // And on the same file with every notification faulty (an unknown
    // occupation code), whose messages the tool holds outside its memory.
    const std::string faulty = (dir / Art62FileName("121759222", "00003")).string();
    {
        std::ifstream in(large, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "<codenkpd>24116004</codenkpd>", to = "<codenkpd>99999999</codenkpd>";
        for (std::size_t at = 0; (at = bytes.find(from, at)) != std::string::npos; at += to.size())
            bytes.replace(at, from.size(), to);
        std::ofstream(faulty, std::ios::binary | std::ios::trunc) << bytes;
    }
    const long faultyRss = ChildPeakRssKb("'" + (dist / "rvmtool").string() + "' check '" + faulty +
                                              "' --kind 62 --app-dir '" + dist.string() +
                                              "' > /dev/null",
                                          1);
    const long smallRss = ChildPeakRssKb(tool);

    // The same check in this process.
    ClassifierDb classifiers((dist / "data" / "NKPD2006.db").string());
    const long rssBefore = bench::RssKb();
    long rssPeak = 0;
    const double engineTime = bench::Best(3, [&] {
        const auto r = CheckNotificationFile(file, NotificationKind::Art62, schema, classifiers);
        rssPeak = std::max(rssPeak, bench::RssKb());
        if (r.outcome != FileCheckOutcome::Correct) std::abort();
    });

    std::printf("records: %d, file: %.1f MB\n", records, double(fs::file_size(file)) / 1e6);
    std::printf("processor time: xmllint --schema %.3f s, rvmtool check %.3f s, "
                "ratio: %.2f (target <= 1.0)\n",
                lintCpu, toolCpu, toolCpu / lintCpu);
    std::printf("elapsed: xmllint --schema %.3f s, rvmtool check %.3f s, ratio %.2f\n", lintTime,
                toolTime, toolTime / lintTime);
    std::printf("check in process: %.3f s; resident memory %ld KB before, %ld KB after\n",
                engineTime, rssBefore, rssPeak);
    std::printf("peak resident memory of rvmtool check: %.1f MB for %d records (%.1f MB file), "
                "%.1f MB for %d records (%.1f MB file; target < 32 MB)\n",
                double(smallRss) / 1024, records, double(fs::file_size(file)) / 1e6,
                double(largeRss) / 1024, records * 10, double(fs::file_size(large)) / 1e6);
    std::printf("peak resident memory of rvmtool check with every record faulty: %.1f MB\n",
                double(faultyRss) / 1024);
    bench::Summary("file check CPU / xmllint --noout --schema", toolCpu / lintCpu, "<= 1.0");
    bench::Summary("file check peak memory, 100,000 records (MB)", double(largeRss) / 1024,
                   "< 32");
    bench::Summary("file check peak memory, 100,000 faulty records (MB)",
                   double(faultyRss) / 1024, "< 32");
    if (!std::getenv("RVM_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
