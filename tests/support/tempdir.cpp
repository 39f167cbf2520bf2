/*
 * Makes uniquely named folders under the system temporary folder and removes them with their
 * contents. It also reads or writes whole files as raw bytes, throwing when a file cannot be
 * opened or written.
 */
#include "support/tempdir.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace rvm::test {

TempDir::TempDir() {
    // A name nobody has, taken by creating it (mkdtemp is POSIX only).
    static std::mt19937_64 random{std::random_device{}() ^
                                  std::uint64_t(std::chrono::steady_clock::now()
                                                    .time_since_epoch()
                                                    .count())};
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a taken name costs one more
    // draw; after 100 clashes it gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "rvmtest-" + std::to_string(random() % 1000000000000ULL);
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Truncates first, so shorter bytes leave no tail of an older file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace rvm::test
