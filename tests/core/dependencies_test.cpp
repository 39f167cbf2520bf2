// The folders of a source tree depend on each other in one direction only.
// Each tree is written down as an ordered list of layers, lowest first: a
// folder may include the folders of the layers below its own, never one of
// its own layer or above. A list cannot describe a cycle, so no edit of it
// can let one in; an include that breaks the order fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LayeredTree {
    std::string name;  // the folder under src/, and the include prefix "name/"
    std::vector<std::vector<std::string>> layers;  // lowest first
    // Files lying at the top of the tree, outside every folder: below every
    // layer (they include none of its folders) or above every layer.
    bool rootFilesBelow;
    std::set<std::string> below;  // the other trees of src/ that any file may include
    std::vector<std::string> forbidden;  // include prefixes no file may use
    std::string forbiddenWhy;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Checks the list itself, then every include of every file of the tree.
void ExpectLayered(const LayeredTree& tree) {
    const fs::path root = fs::path(RVM_SOURCE_DIR) / "src" / tree.name;
    const std::string prefix = tree.name + "/";
    std::set<std::string> trees;
    for (const auto& entry : fs::directory_iterator(root.parent_path()))
        if (entry.is_directory()) trees.insert(entry.path().filename().string());

    std::map<std::string, int> layerOf;
    for (std::size_t i = 0; i < tree.layers.size(); ++i)
        for (const std::string& folder : tree.layers[i]) {
            EXPECT_TRUE(layerOf.emplace(folder, static_cast<int>(i) + 1).second)
                << folder << " stands in two layers of " << tree.name;
            EXPECT_TRUE(fs::is_directory(root / folder))
                << "the layers of " << tree.name << " name a folder " << folder
                << " that is not there";
        }
    const int rootLayer = tree.rootFilesBelow ? 0 : static_cast<int>(tree.layers.size()) + 1;
    const auto describe = [&](const std::string& folder) {
        return folder + " (layer " + std::to_string(layerOf.at(folder)) + ")";
    };

    const std::regex include(R"re(^\s*#\s*include\s*[<"]([^">]+)[">])re");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const bool atRoot = std::next(relative.begin()) == relative.end();
        const std::string folder = atRoot ? std::string() : relative.begin()->string();
        ++files;
        if (!atRoot && !layerOf.count(folder)) {
            ADD_FAILURE() << "a new folder " << tree.name << "/" << folder
                          << " needs its place in the layers";
            continue;
        }
        const int layer = atRoot ? rootLayer : layerOf.at(folder);
        const std::string who = atRoot ? "a file at the top" : describe(folder);
        std::ifstream in(entry.path());
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            const std::string where = tree.name + "/" + relative.generic_string() + ":" +
                                      std::to_string(lineNo);
            for (const std::string& no : tree.forbidden)
                EXPECT_FALSE(StartsWith(target, no))
                    << where << " includes " << target << ": " << tree.forbiddenWhy;
            if (!StartsWith(target, prefix)) {
                const std::string otherTree = target.substr(0, target.find('/'));
                EXPECT_TRUE(!trees.count(otherTree) || tree.below.count(otherTree))
                    << where << " includes " << target << ": " << tree.name
                    << " may include no other tree of src/ than the ones below it";
                continue;
            }
            const std::string rest = target.substr(prefix.size());
            const std::size_t slash = rest.find('/');
            if (slash == std::string::npos) continue;  // error.h and the like: below all
            const std::string other = rest.substr(0, slash);
            if (other == folder) continue;
            if (!layerOf.count(other)) {
                ADD_FAILURE() << where << " includes " << target << " of a folder without a layer";
                continue;
            }
            EXPECT_LT(layerOf.at(other), layer)
                << where << ": " << who << " may not include " << target << " of "
                << describe(other) << "; a folder includes only the layers below its own";
        }
    }
    EXPECT_GT(files, 20) << "the walk of " << root << " found almost nothing";
}

TEST(Layers, CoreFoldersIncludeOnlyLowerLayers) {
    ExpectLayered({
        .name = "core",
        .layers =
            {
                {"text", "records"},
                {"dbf"},
                {"base"},
                {"validation"},
                {"xml", "notifications"},
                {"employers"},
                {"art62", "art123", "reports"},
                {"filecheck", "app"},
            },
        .rootFilesBelow = true,
        .below = {},
        .forbidden = {"Q"},
        .forbiddenWhy = "the core stays free of Qt",
    });
}

// The windows: core and paint lie below every folder. The program's main()
// at the top of the tree stands above every layer.
TEST(Layers, GuiFoldersIncludeOnlyLowerLayers) {
    ExpectLayered({
        .name = "gui",
        .layers =
            {
                {"common"},                                     // prompter, help, pictures
                {"dataaware"},                                  // controls bound to a data set
                {"forms"},                                      // builds a window from its table
                {"dialogs", "reports"},                         // windows other windows open
                {"art62", "art123", "employers", "filecheck"},  // the program's windows
                {"shell"},                                      // main window, splash form
            },
        .rootFilesBelow = false,
        .below = {"core", "paint"},
        .forbidden = {},
        .forbiddenWhy = "",
    });
}

}  // namespace
