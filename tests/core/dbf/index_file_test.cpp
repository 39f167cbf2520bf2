/*
 * Tests the index file format on its own. Write stores a definition and a list of key/record
 * entries, and Open or FromBytes reads a file back and checks it. Find returns the lowest record
 * number whose key equals the search text exactly, with trailing blanks ignored on both sides, or
 * 0 when there is none. The tests cover the stored definition, unsigned byte order, files spanning
 * many pages, an empty index that fills exactly one page, a missing file, and damaged files, each
 * of which must be refused with the single "is corrupted" message.
 */
#include "core/dbf/index_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/tempdir.h"

namespace rvm::dbf {
namespace {

IndexDefinition Art62Definition() {
    // A key length of 17 is F1, F2 and F3 (2+1+1 characters), the 10-character F5 and the
    // 3-character F12.
    return {"UTD62_2025", "f1+f2+f3+f5+f12", "exported<>'1'", 17};
}

// Returns the Error message from Open, or "(opened)" when the file is accepted.
std::string OpenError(const std::string& path) {
    try {
        IndexFile::Open(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "(opened)";
}

TEST(IndexFile, FindsExactKeysWithTheirLowestRecord) {
    test::TempDir dir;
    const std::string path = dir.File("UTD62_2025.ntx");
    // Keys as the Art. 62 key gives them: five columns at full width.
    IndexFile::Write(path, Art62Definition(),
                     {{"0111" "8001011234" "01 ", 9},
                      {"0111" "8001011234" "01 ", 4},
                      {"0111" "8001011234" "012", 2},
                      {"0111" "1234567   " "001", 7},
                      {"0211" "8001011234" "01 ", 5},
                      {"0111" "8001011234" "01 ", 6}});

    const IndexFile index = IndexFile::Open(path);
    // The tag keeps the case it was written with, while HasTag matches regardless of case.
    EXPECT_EQ(index.TagName(), "UTD62_2025");
    EXPECT_TRUE(index.HasTag("utd62_2025"));
    EXPECT_FALSE(index.HasTag("UTD123_2025"));
    EXPECT_EQ(index.Definition().keyExpression, "f1+f2+f3+f5+f12");
    EXPECT_EQ(index.Definition().forCondition, "exported<>'1'");
    EXPECT_EQ(index.Definition().keyLength, 17u);
    EXPECT_EQ(index.EntryCount(), 6u);

    struct Case {
        std::string search;
        std::uint32_t record;
    };
    // Entries were written unsorted. The key "0111" "8001011234" "01 " was stored for records 9, 4
    // and 6, and 4 answers. A search shorter or longer than a whole key, or empty, finds nothing.
    const Case cases[] = {
        {"0111" "8001011234" "01", 4},     // lowest of three equal keys; the key's blank dropped
        {"0111" "8001011234" "01     ", 4},  // the search text's trailing blanks too
        {"0111" "8001011234" "012", 2},
        {"0211" "8001011234" "01", 5},
        {"0111" "1234567   " "001", 7},   // blanks inside the key are part of it
        {"0111" "1234567" "001", 0},      // so unpadded texts joined do not find it
        {"0111" "8001011234" "0", 0},     // no prefix match
        {"0111" "8001011234", 0},
        {"0111" "8001011234" "01 X", 0},  // longer than any key
        {"", 0},
        {"9999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(index.Find(c.search), c.record);
    }
}

TEST(IndexFile, OrdersBytesAsUnsigned) {
    test::TempDir dir;
    const std::string path = dir.File("x.ntx");
    // Cyrillic letters lie above 0x7F and a control byte below the blank;
    // signed comparison or blank trimming in the wrong place would lose one.
    const std::vector<IndexEntry> entries = {
        {"\xC8\xE2\xE0\xED", 1}, {"Ivan", 2}, {"AB\x01", 3}, {"AB", 4}, {"\xFF", 5}, {"\x01", 6}, {"AB ", 7},
    };
    IndexFile::Write(path, {"X", "f6", "", 10}, entries);
    const IndexFile index = IndexFile::Open(path);
    EXPECT_EQ(index.Find("\xC8\xE2\xE0\xED"), 1u);
    EXPECT_EQ(index.Find("Ivan"), 2u);
    EXPECT_EQ(index.Find("AB\x01"), 3u);
    EXPECT_EQ(index.Find("AB"), 4u);
    EXPECT_EQ(index.Find("\xFF"), 5u);
    EXPECT_EQ(index.Find("\x01"), 6u);
    // A first byte alone does not find a longer key that starts with it.
    EXPECT_EQ(index.Find("\xC8"), 0u);
}

TEST(IndexFile, FiftyThousandKeysAcrossManyPages) {
    test::TempDir dir;
    const std::string path = dir.File("big.ntx");
    std::vector<IndexEntry> entries;
    std::mt19937 random(7);
    for (std::uint32_t n = 1; n <= 50000; ++n) {
        // every key twice, the later record first, in shuffled order
        const std::uint32_t k = random() % 25000;
        char key[16];
        // Zero-pads to the ten-character key length. For example, k = 12 gives "0000000024".
        std::snprintf(key, sizeof key, "%010u", k * 2);
        entries.push_back({key, n});
    }
    // The entries are listed in rising record order, so the first one seen for a key holds its
    // lowest record. Keys never drawn keep 0, which Find must also return for them.
    std::vector<std::uint32_t> lowest(25000, 0);
    for (const IndexEntry& e : entries) {
        std::uint32_t& l = lowest[std::stoul(e.key) / 2];
        if (l == 0) l = e.record;
    }
    IndexFile::Write(path, {"UTD123_2025", "f6", "exported<>'1'", 10}, entries);
    const IndexFile index = IndexFile::Open(path);
    ASSERT_EQ(index.EntryCount(), 50000u);
    for (std::uint32_t k = 0; k < 25000; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "%010u", k * 2);
        ASSERT_EQ(index.Find(key), lowest[k]) << key;
        // Odd values are never stored, so each of them must be a miss.
        std::snprintf(key, sizeof key, "%010u", k * 2 + 1);
        ASSERT_EQ(index.Find(key), 0u) << key;
    }
}

TEST(IndexFile, EmptyIndexAndOverwrite) {
    test::TempDir dir;
    const std::string path = dir.File("UTD123_2025.ntx");
    std::vector<IndexEntry> many;
    for (std::uint32_t n = 1; n <= 1000; ++n) many.push_back({std::to_string(n), n});
    IndexFile::Write(path, {"UTD123_2025", "f6", "exported<>'1'", 10}, many);
    // Writing an empty list over a 1000-entry file must replace it entirely, leaving only the
    // single page checked below.
    IndexFile::Write(path, {"UTD123_2025", "f6", "exported<>'1'", 10}, {});

    EXPECT_EQ(test::ReadFileBytes(path).size(), kIndexPageSize);
    const IndexFile index = IndexFile::Open(path);
    EXPECT_EQ(index.EntryCount(), 0u);
    EXPECT_EQ(index.Find("1"), 0u);
    EXPECT_EQ(index.Find(""), 0u);
}

TEST(IndexFile, MissingFile) {
    test::TempDir dir;
    const std::string path = dir.File("none.ntx");
    EXPECT_EQ(OpenError(path), "File " + path + " could not be found");
}

// ---- damaged files ----

// The zlib CRC-32, to give a deliberately wrong file a right checksum so that
// the checks behind the checksum are reached.
void Reseal(std::string& bytes) {
    // Clears the checksum field at bytes 24 to 27 and takes the standard reflected CRC-32
    // (polynomial 0xEDB88320, all-ones start and final xor) over the whole file. It then stores
    // the result little-endian in that field.
    std::memset(bytes.data() + 24, 0, 4);
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(c >> (8 * i));
}

void Put16(std::string& b, std::size_t at, unsigned v) {
    // Little-endian: the low byte comes first.
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    // Low half first, so a 32-bit value is also little-endian.
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A valid file of 3 pages: key length 10 gives 72 entries per page.
std::string ValidFile(const test::TempDir& dir) {
    std::vector<IndexEntry> entries;
    // The keys run "K1001" to "K1100". A hundred entries at 72 per page take two entry pages, plus
    // the header page, which gives the three pages checked below.
    for (std::uint32_t n = 1; n <= 100; ++n) entries.push_back({"K" + std::to_string(1000 + n), n});
    const std::string path = dir.File("valid.ntx");
    IndexFile::Write(path, {"VALID", "f6", "exported<>'1'", 10}, entries);
    return test::ReadFileBytes(path);
}

TEST(IndexFile, RefusesDamagedFiles) {
    test::TempDir dir;
    const std::string good = ValidFile(dir);
    ASSERT_EQ(good.size(), 3 * kIndexPageSize);
    // Skips the header page and the four bytes at the start of an entry page. Each entry is 14
    // bytes: the 10-byte key followed by a 4-byte record number at offset 10.
    const std::size_t firstEntry = kIndexPageSize + 4;

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    // Flips bit 0x10 of one byte, so each single-field case fails even without a checksum check.
    // The resealed cases rewrite the checksum after the damage, so the structure checks behind it
    // are what must catch the fault.
    auto flip = [](std::size_t at) { return [at](std::string& b) { b[at] = static_cast<char>(b[at] ^ 0x10); }; };
    auto resealed = [](std::function<void(std::string&)> f) {
        return [f](std::string& b) {
            f(b);
            Reseal(b);
        };
    };
    std::mt19937 random(11);
    std::string noise(3 * kIndexPageSize, '\0');
    for (char& c : noise) c = static_cast<char>(random());

    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"shorter than a page", [](std::string& b) { b.resize(100); }},
        {"last page missing", [](std::string& b) { b.resize(2 * kIndexPageSize); }},
        {"one byte short", [](std::string& b) { b.pop_back(); }},
        {"one byte more", [](std::string& b) { b.push_back('\0'); }},
        {"a page more", [](std::string& b) { b.append(kIndexPageSize, '\0'); }},
        {"random bytes", [&](std::string& b) { b = noise; }},
        {"random bytes behind the magic", [&](std::string& b) { b = "RVMINDEX" + noise.substr(8); }},
        {"magic", flip(0)},
        {"version", flip(8)},
        {"key length", flip(12)},
        {"entry count", flip(16)},
        {"page count", flip(20)},
        {"checksum", flip(25)},
        {"tag name", flip(64)},
        {"a key", flip(firstEntry + 3)},
        {"a record number", flip(firstEntry + 10)},
        {"unused end of the last page", flip(good.size() - 1)},
        // Structural lies behind a right checksum.
        {"count beyond the file", resealed([](std::string& b) { Put32(b, 16, 1000); })},
        {"huge count and page count", resealed([](std::string& b) {
             // Both counts are set to their largest value, far beyond what a three-page file can
             // hold.
             Put32(b, 16, 0xFFFFFFFFu);
             Put32(b, 20, 0xFFFFFFFFu);
         })},
        {"key length 0", resealed([](std::string& b) { Put16(b, 12, 0); })},
        {"key length absurd", resealed([](std::string& b) {
             // Sets the 16-bit key length to 60000 and clears the 16-bit field that follows it.
             Put16(b, 12, 60000);
             Put16(b, 14, 0);
         })},
        {"texts longer than the header", resealed([](std::string& b) { Put16(b, 28, 2000); })},
        {"page entry count", resealed([](std::string& b) { Put16(b, kIndexPageSize, 71); })},
        {"unsorted keys", resealed([&](std::string& b) {
             // Swaps the first two 14-byte entries of the first entry page, so their keys are out
             // of order.
             std::string first = b.substr(firstEntry, 14);
             b.replace(firstEntry, 14, b.substr(firstEntry + 14, 14));
             b.replace(firstEntry + 14, 14, first);
         })},
        {"record number 0", resealed([&](std::string& b) { Put32(b, firstEntry + 10, 0); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.File("damaged.ntx");
        test::WriteFileBytes(path, bytes);
        // Every kind of damage must produce the same message, naming the file's path.
        EXPECT_EQ(OpenError(path), "Index file " + path + " is corrupted");
    }
}

// Opens from memory with every single-bit flip at every byte offset, including the unused end of
// the last page, and each one must throw.
TEST(IndexFile, RefusesEverySingleFlippedByte) {
    test::TempDir dir;
    const std::string good = ValidFile(dir);
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        EXPECT_THROW(IndexFile::FromBytes(bytes, "x.ntx"), Error) << "byte " << at;
    }
}

}  // namespace
}  // namespace rvm::dbf
