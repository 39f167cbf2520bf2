// Checks arbitrary bytes as a notification file of either kind against the
// shipped schemas, with a classifier database built from the test lists for
// the run. The first byte chooses the kind. The check promises a result for
// any content: any exception, a crash, a leak or a hang is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/filecheck/file_check.h"
#include "core/validation/classifier_build.h"
#include "core/validation/classifier_db.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    std::string folder;
    std::unique_ptr<rvm::ClassifierDb> classifiers;

    Setup() {
        std::string pattern = (fs::temp_directory_path() / "rvm-check-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        const std::string db = folder + "/classifiers.db";
        rvm::BuildClassifierDb(db, RVM_FIXTURES "/classifiers");
        classifiers = std::make_unique<rvm::ClassifierDb>(db);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const auto kind = data[0] & 1 ? rvm::NotificationKind::Art123 : rvm::NotificationKind::Art62;
    const std::string path = setup.folder + "/check.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
    }
    const std::string schema = std::string(RVM_DATA "/") + rvm::FormatOf(kind).schemaFile;
    const rvm::FileCheckResult result =
        rvm::CheckNotificationFile(path, kind, schema, *setup.classifiers);
    if (result.entries.empty() || result.verdict.empty()) std::abort();
    if (result.outcome == rvm::FileCheckOutcome::NoSchema) std::abort();  // ours is whole
    (void)rvm::KindOfFile(path);
    return 0;
}
