// The folders of the core library depend on each other in one direction
// only, and none of them on Qt. The table below is the allowed layering; an
// include that breaks it fails here, so a cycle never creeps in unnoticed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>> kAllowed = {
    {"text", {}},
    {"records", {}},
    {"dbf", {"text"}},
    {"base", {"text", "dbf", "records"}},
    {"validation", {"text", "dbf", "records", "base"}},
    {"xml", {"text", "dbf", "validation"}},
    {"notifications", {"text", "dbf", "records", "base", "validation"}},
    {"employers", {"text", "dbf", "records", "base", "validation", "notifications"}},
    {"art62",
     {"text", "dbf", "records", "base", "validation", "xml", "notifications", "employers"}},
    {"art123",
     {"text", "dbf", "records", "base", "validation", "xml", "notifications", "employers"}},
    {"filecheck", {"text", "dbf", "records", "base", "validation", "xml", "art62", "art123"}},
    {"reports", {"text", "dbf", "records", "base", "employers"}},
    {"app", {"text", "dbf", "records", "base", "validation", "notifications", "employers",
             "art62", "art123"}},
};

TEST(CoreLayers, EveryIncludeGoesDownTheTable) {
    const fs::path core = fs::path(RVM_SOURCE_DIR) / "src" / "core";
    const std::regex include(R"re(^\s*#\s*include\s*[<"]([^">]+)[">])re");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(core)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), core);
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end())
            continue;  // files at the top (error.h) are below everything
        const std::string folder = relative.begin()->string();
        ++files;
        ASSERT_TRUE(kAllowed.count(folder)) << "a new folder " << folder << " needs its row";
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            const std::string where = relative.string() + ":" + std::to_string(lineNo);
            EXPECT_FALSE(target.rfind("Q", 0) == 0 || target.rfind("gui/", 0) == 0)
                << where << " includes " << target << ": the core stays free of windows";
            if (target.rfind("core/", 0) != 0) continue;
            const std::string rest = target.substr(5);
            const std::size_t slash = rest.find('/');
            if (slash == std::string::npos) continue;
            const std::string other = rest.substr(0, slash);
            if (other == folder) continue;
            EXPECT_TRUE(kAllowed.at(folder).count(other))
                << where << ": " << folder << " may not include " << target;
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
