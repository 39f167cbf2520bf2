#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/notifications/export_outcome.h"

namespace rvm::test {

// What an export tells of its progress, and whether its file was in place
// at each telling.
struct ProgressSeen {
    explicit ProgressSeen(std::string filePath) : path(std::move(filePath)) {}

    ExportProgress Callback() {
        return [this](int percent) {
            percents.push_back(percent);
            fileThere.push_back(std::filesystem::exists(path));
        };
    }

    // Rising and told only when it moves, reading up to half way with no
    // file yet, marking from half way with the file in place, ending at 100.
    void ExpectAWholeExport() const {
        ASSERT_GE(percents.size(), 50u);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end())
            << "told only when it moves";
        EXPECT_EQ(percents.back(), 100);
        for (std::size_t i = 0; i < percents.size(); ++i)
            EXPECT_EQ(fileThere[i], percents[i] >= 50) << percents[i] << "%";
    }

    std::string path;
    std::vector<int> percents;
    std::vector<bool> fileThere;
};

}  // namespace rvm::test
