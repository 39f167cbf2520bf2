/*
 * Exercises CheckNotificationFile, KindOfFile and the rvmtool check command against notification
 * XML files that are either built in memory or taken from fixtures. The helpers hold each record
 * as ordered (element, value) pairs, edit single elements, and wrap records into Art. 62 or Art.
 * 123 documents encoded in Windows-1251. FileCheckTest writes each document into its own temporary
 * directory and checks it with the schema for the chosen kind and a shared classifier database.
 * The tests then compare the outcome, the entry lines, the verdict and the record count text.
 * HostileFileTest adds a time limit and requires that damaged or entity-laden files end in a
 * non-passing outcome with two entries.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/base/globals.h"
#include "core/art62/art62_file.h"
#include "core/error.h"
#include "core/filecheck/file_check.h"
#include "core/text/cp1251.h"
#include "core/validation/classifier_db.h"
#include "core/validation/error_catalogue.h"
#include "core/validation/record_validator.h"
#include "core/xml/notification_document.h"
#include "support/notification_files.h"
#include "support/peer.h"
#include "support/tempdir.h"

namespace rvm {
namespace {

// "rvmtool check ARGS", started without a shell so that the same call
// serves the Windows build.
int RunCheckTool(const std::string& args, std::string& out) {
    // Returns the tool's exit code and leaves its output in out; the tool tests below expect 0 for
    // a correct file, 1 for a faulty one and 2 when the file, the schemas or the arguments cannot
    // be used.
    return test::RunProgram(RVM_TOOL, "check " + args, out);
}

using Elements = std::vector<std::pair<std::string, std::string>>;

// A conclusion notice that passes every rule, as child elements in order.
Elements Conclusion() {
    // The order is part of the contract, because the schema fixes the sequence of elements.
    // Swapping indexes 4 and 5 (egntype and firstname), as two tests do, is therefore a document
    // fault and not a record fault.
    return {{"employtype", "01"},     {"codecorrection", "0"},  {"documenttype", "1"},
            {"egn", "7501020018"},    {"egntype", "0"},         {"firstname", "ИВАН"},
            {"secondname", "ПЕТРОВ"}, {"thirdname", "ИВАНОВ"},  {"contractdate", "2025-02-01"},
            {"contracttype", "01"},   {"begindate", "2025-02-03"}, {"salary", "1500"},
            {"codenkpd", "24116004"}, {"codekid", "6920"},      {"codeekatte", "68134"},
            {"codehours", "1"},       {"workinghours", "8"},    {"vacationdays", "20"},
            {"commcode", "0"}};
}

// A termination notice (its settlement code must be empty in the window).
Elements Termination() {
    // Has no salary and no settlement code. RecordRules inserts codeekatte at index 9, directly
    // after contracttype, to show that a valid code is tolerated in a file.
    return {{"employtype", "01"},      {"codecorrection", "0"},   {"documenttype", "3"},
            {"egn", "7501020018"},     {"egntype", "0"},          {"firstname", "ИВАН"},
            {"thirdname", "ИВАНОВ"},   {"contractdate", "2020-02-01"}, {"contracttype", "01"},
            {"usedvacation", "10"},    {"enddate", "2025-03-31"}, {"endreason", "064"},
            {"experience", "050102"},  {"commcode", "0"}};
}

// Returns a copy of e in which the first element called name gets value, or is removed when value
// is empty. The loop returns right after erase, so the invalidated iterator is never advanced. A
// name that is not in the list fails the test and returns e unchanged; for example,
// With(Termination(), "salary", "1") fails because terminations carry no salary.
Elements With(Elements e, const std::string& name, std::optional<std::string> value) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        if (it->first != name) continue;
        if (value) it->second = *value;
        else e.erase(it);
        return e;
    }
    ADD_FAILURE() << name;
    return e;
}

// Values are inserted raw, without escaping, so tests can place comments, CDATA or character
// references inside a value.
std::string Body(const Elements& e) {
    std::string s = "<rowenum>";
    for (const auto& [name, value] : e) s += "<" + name + ">" + value + "</" + name + ">\n";
    return s + "</rowenum>\n";
}

// A whole file in Windows-1251 from UTF-8 text.
std::string File62(const std::vector<Elements>& rows) {
    std::string s = "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvmemploy>\n"
                    "<eik>121759222</eik>\n<contract>\n";
    for (const auto& r : rows) s += Body(r);
    // The whole text is converted in one step, so the declared encoding and the bytes agree; tests
    // that need them to disagree edit the declaration afterwards.
    return Utf8ToCp1251(s + "</contract>\n</rvmemploy>\n");
}

// A change-of-employer record with correctiontype 1 as its base; RecordRules varies correctiontype
// and egn from here.
Elements Art123Row() {
    return {{"employtype", "01"},   {"codecorrection", "0"},      {"correctiontype", "1"},
            {"egn", "7501020018"},  {"egntype", "0"},             {"firstname", "ИВАН"},
            {"thirdname", "ИВАНОВ"}, {"contractdate", "2019-01-05"}, {"contracttype", "01"},
            {"changedate", "2025-02-01"}, {"codeekatte", "68134"}};
}

std::string File123(const std::vector<Elements>& rows) {
    std::string s = "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n<rvm123employer>\n"
                    "<formereik>121759222</formereik><eik>831826256</eik>\n<contract>\n";
    for (const auto& r : rows) s += Body(r);
    return Utf8ToCp1251(s + "</contract>\n</rvm123employer>\n");
}

// Expected entries take their text from the catalogue, so they follow its wording rather than
// copying it.
std::string Message(int code) { return std::string(ErrorCatalogue(code).message); }

// Each test gets a fresh temporary directory. dist points at the built distribution, where schemas
// are resolved, and classifiers opens the classifier database from the distribution data.
class FileCheckTest : public ::testing::Test {
protected:
    // Every call rewrites the same check.xml, so checks inside one loop overwrite each other's
    // file; the kind defaults to Art. 62.
    FileCheckResult Check(const std::string& bytes, NotificationKind kind = NotificationKind::Art62,
                          const FileCheckOptions& options = {}) {
        const std::string path = dir.File("check.xml");
        test::WriteFileBytes(path, bytes);
        return CheckPath(path, kind, options);
    }
    FileCheckResult CheckPath(const std::string& path, NotificationKind kind,
                              const FileCheckOptions& options = {}) {
        // The schema is chosen by the kind that is passed in, not by the file. Checking a file as
        // the wrong kind therefore validates it against the other kind's schema.
        return CheckNotificationFile(path, kind, SchemaPath(kind, dist), classifiers, options);
    }

    test::TempDir dir;
    AppFolders dist{std::string(RVM_DIST)};
    ClassifierDb classifiers{test::DistData("NKPD2006.db")};
};

// A file of the other kind is not told in the parser's words about an
// undeclared root: the user reads what the file holds and which kind to
// choose, and no record is examined.
TEST_F(FileCheckTest, FileOfTheOtherKindSaysWhichKindToChoose) {
    // An empty line means the exact text is not compared. The third case also has elements out of
    // order, yet it must still report the kind mismatch and not the order fault.
    const struct {
        const char* what;
        std::string file;
        NotificationKind chosen;
        std::string line;
    } cases[] = {
        {"Art. 123 file checked as Art. 62", File123({Art123Row()}), NotificationKind::Art62,
         "Файлът съдържа РВМ по чл.123 (промяна на работодател), а е избран вид РВМ по чл.62. "
         "Изберете вида \"РВМ за промяна на работодател по чл.123\" и проверете файла отново."},
        {"Art. 62 file checked as Art. 123", File62({Conclusion()}), NotificationKind::Art123,
         "Файлът съдържа РВМ по чл.62 (сключване, изменение и прекратяване на ТД), а е избран вид "
         "РВМ по чл.123. Изберете вида \"РВМ за сключване, изменение и прекратяване на ТД\" и "
         "проверете файла отново."},
        {"a faulty Art. 62 file checked as Art. 123: its kind first",
         [] {
             Elements e = Conclusion();
             std::swap(e[4], e[5]);
             return File62({e});
         }(),
         NotificationKind::Art123, ""},
    };
    // Every case stops at the root: the result is the hint plus the closing line, and no record is
    // counted.
    for (const auto& c : cases) {
        const FileCheckResult r = Check(c.file, c.chosen);
        EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError) << c.what;
        ASSERT_EQ(r.entries.size(), 2u) << c.what;
        if (!c.line.empty()) {
            EXPECT_EQ(r.entries[0], c.line) << c.what;
        }
        // The parser's own wording for an undeclared root must not reach the user.
        EXPECT_EQ(r.entries[0].find("No matching"), std::string::npos) << c.what;
        EXPECT_NE(r.entries[0].find("Изберете вида"), std::string::npos) << c.what;
        EXPECT_EQ(r.entries[1], "  Край на проверката !");
        EXPECT_EQ(r.verdict, "Файлът е от другия вид РВМ") << c.what;
        EXPECT_TRUE(r.verdictIsError);
        EXPECT_EQ(r.RecordCountText(), "неопределен");
    }
}

// The count texts 3 and 2 are the numbers of records in the two fixtures.
TEST_F(FileCheckTest, CorrectFilesWeWrote) {
    for (const auto& [file, kind] :
         {std::pair{"RVM121759222_00008.xml", NotificationKind::Art62},
          {"RVM123_831826256-00042.xml", NotificationKind::Art123}}) {
        // A correct file yields exactly the correct-format line and the closing line.
        const FileCheckResult r = CheckPath(test::XmlFixture(file), kind);
        EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << file;
        EXPECT_EQ(r.entries, (std::vector<std::string>{"Файлът е с коректен формат.",
                                                       "  Край на проверката !"}))
            << file;
        EXPECT_EQ(r.verdict, "Коректен формат на файла");
        EXPECT_FALSE(r.verdictIsError);
        EXPECT_EQ(r.RecordCountText(), kind == NotificationKind::Art62 ? "3" : "2");
    }
}

TEST_F(FileCheckTest, SecondOfThreeLacksTheFamilyName) {
    // Only the faulty record gets an entry. It is numbered by its position (2 of 3) and named by
    // its egn, and the line ends in two spaces and a carriage return.
    const auto r = Check(File62({Conclusion(), With(Conclusion(), "thirdname", std::nullopt),
                                 Conclusion()}));
    EXPECT_EQ(r.outcome, FileCheckOutcome::FaultyRecords);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0], "РВМ 2 за ЕГН 7501020018: " + Message(40) + "  \r");
    EXPECT_EQ(r.entries[1], "  Край на проверката !");
    EXPECT_EQ(r.verdict, "Файлът съдържа некоректно попълнени данни");
    EXPECT_TRUE(r.verdictIsError);
    EXPECT_EQ(r.RecordCountText(), "3");
}

// Values read from the file reach the validator as the window would give
// them, and what is missing or unreadable reaches it as empty.
TEST_F(FileCheckTest, RecordRules) {
    struct Case {
        const char* what;
        std::string file;
        NotificationKind kind;
        std::string entry;  // empty: the file is correct
    };
    // The accepted cases show that values are normalised before the rules see them: "1500.000" and
    // "020" pass as numbers, and blanks and a newline around the egn are trimmed. Two faults in
    // one record give a single entry holding two "\r"-terminated lines.
    const Case cases[] = {
        {"absent salary where required", File62({With(Conclusion(), "salary", std::nullopt)}),
         NotificationKind::Art62, "РВМ 1 за ЕГН 7501020018: " + Message(44) + "  \r"},
        {"trailing zeros of the salary", File62({With(Conclusion(), "salary", "1500.000")}),
         NotificationKind::Art62, ""},
        {"a salary of 16 digits, read as the export would write it",
         File62({With(Conclusion(), "salary", "1234567890123456")}), NotificationKind::Art62,
         "РВМ 1 за ЕГН 7501020018: " + Message(13) + "  \r"},
        {"two errors in one record",
         File62({With(With(Conclusion(), "firstname", std::nullopt), "vacationdays", "400")}),
         NotificationKind::Art62,
         "РВМ 1 за ЕГН 7501020018: " + Message(38) + "  \rРВМ 1 за ЕГН 7501020018: " +
             Message(89) + "  \r"},
        {"leading zeros of an integer", File62({With(Conclusion(), "vacationdays", "020")}),
         NotificationKind::Art62, ""},
        {"blanks around values", File62({With(Conclusion(), "egn", " 7501020018\n")}),
         NotificationKind::Art62, ""},
        {"a termination", File62({Termination()}), NotificationKind::Art62, ""},
        {"work abroad: basis 17 with the settlement 00000",
         File62({With(With(Conclusion(), "contracttype", "17"), "codeekatte", "00000")}),
         NotificationKind::Art62, ""},
        {"basis 17 with a settlement at home", File62({With(Conclusion(), "contracttype", "17")}),
         NotificationKind::Art62, "РВМ 1 за ЕГН 7501020018: " + Message(74) + "  \r"},
        {"valid settlement code in a termination: relaxed while checking files",
         [] {
             Elements t = Termination();
             // The test expects Correct, so the schema must accept codeekatte at this position
             // right after contracttype, and the file check must relax the empty-settlement rule.
             t.insert(t.begin() + 9, {"codeekatte", "68134"});
             return File62({t});
         }(),
         NotificationKind::Art62, ""},
        {"correctiontype 10", File123({With(Art123Row(), "correctiontype", "10")}),
         NotificationKind::Art123, ""},
        {"correctiontype 11", File123({With(Art123Row(), "correctiontype", "11")}),
         NotificationKind::Art123, ""},
        {"correctiontype 12", File123({With(Art123Row(), "correctiontype", "12")}),
         NotificationKind::Art123, "РВМ 1 за ЕГН 7501020018: " + Message(22) + "  \r"},
        {"correctiontype 0", File123({With(Art123Row(), "correctiontype", "0")}),
         NotificationKind::Art123, "РВМ 1 за ЕГН 7501020018: " + Message(22) + "  \r"},
        {"Art. 123 named by egn", File123({With(Art123Row(), "egn", "7501020017")}),
         NotificationKind::Art123, "РВМ 1 за ЕГН 7501020017: " + Message(28) + "  \r"},
    };
    // Correct cases print the first entry when they fail, to show what was reported. Faulty cases
    // need exactly one entry before the closing line.
    for (const Case& c : cases) {
        const auto r = Check(c.file, c.kind);
        if (c.entry.empty()) {
            EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << c.what << ": " << r.entries[0];
        } else {
            EXPECT_EQ(r.outcome, FileCheckOutcome::FaultyRecords) << c.what;
            ASSERT_EQ(r.entries.size(), 2u) << c.what;
            EXPECT_EQ(r.entries[0], c.entry) << c.what;
        }
    }
}

// Software elsewhere writes other Cyrillic encodings than WINDOWS-1251; a
// file is read in the encoding it declares, on every system the same way,
// and a byte its encoding lacks is a fault of the document.
TEST_F(FileCheckTest, FilesInOtherEncodingsReadAsDeclared) {
    struct Case {
        const char* encoding;
        std::string first, second, third;  // ИВАН, ПЕТРОВ, ИВАНОВ in that encoding
    };
    const Case cases[] = {
        {"KOI8-R", "\xE9\xF7\xE1\xEE", "\xF0\xE5\xF4\xF2\xEF\xF7", "\xE9\xF7\xE1\xEE\xEF\xF7"},
        {"cp866", "\x88\x82\x80\x8D", "\x8F\x85\x92\x90\x8E\x82", "\x88\x82\x80\x8D\x8E\x82"},
        {"ISO-8859-5", "\xB8\xB2\xB0\xBD", "\xBF\xB5\xC2\xC0\xBE\xB2", "\xB8\xB2\xB0\xBD\xBE\xB2"},
        {"UTF-7", "+BBgEEgQQBB0-", "+BB8EFQQiBCAEHgQS-", "+BBgEEgQQBB0EHgQS-"},
    };
    // The name bytes are placed as they are, bypassing File62's conversion, so only the
    // declaration tells the reader how to decode them. Each file holds two identical records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const Elements names =
            With(With(With(Conclusion(), "firstname", c.first), "secondname", c.second),
                 "thirdname", c.third);
        const std::string file = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                                 "\"?>\n<rvmemploy>\n<eik>121759222</eik>\n<contract>\n" +
                                 Body(names) + Body(names) + "</contract>\n</rvmemploy>\n";
        // Correct here means the decoded names passed the record rules exactly as the Windows-1251
        // names do.
        const auto r = Check(file);
        EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << r.entries[0];
        EXPECT_EQ(r.RecordCountText(), "2");

    }
}

// Whatever is wrong with the document itself gives one line with a negative
// code and the reason naming the line; no record is examined.
TEST_F(FileCheckTest, DocumentFaultsGiveOneSchemaLine) {
    const std::string good = File62({Conclusion()});
    // Edits only the first occurrence of from in the good file.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string file;
        NotificationKind kind = NotificationKind::Art62;
    };
    // The cases include an empty contract, a file cut in half, Windows-1251 bytes declared as
    // UTF-8, an unknown encoding name and an inline DTD. Each must be refused as a document before
    // any record is validated.
    const Case cases[] = {
        {"misspelt element", replace("<firstname>", "<firstnam>")},
        {"unknown element", replace("<salary>", "<bonus>1</bonus><salary>")},
        {"elements out of order",
         [] {
             Elements e = Conclusion();
             std::swap(e[4], e[5]);
             return File62({e});
         }()},
        {"text in an integer element", replace("<codehours>1<", "<codehours>x1<")},
        {"number with a comma", replace("<salary>1500<", "<salary>1500,50<")},
        {"no employer", replace("<eik>121759222</eik>", "")},
        {"no notification", File62({})},
        {"element inside a value", replace("<egn>7501020018<", "<egn><b>7501020018</b><")},
        {"namespace", replace("<rvmemploy>", "<rvmemploy xmlns=\"urn:x\">")},
        {"not XML", "РВМ 1;7501020018;ИВАН\n"},
        {"empty file", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"declared UTF-8, written in Windows-1251",
         replace("encoding=\"WINDOWS-1251\"", "encoding=\"UTF-8\"")},
        {"unknown encoding", replace("WINDOWS-1251", "X-NO-SUCH-ENCODING")},
        {"document type declaration",
         replace("<rvmemploy>", "<!DOCTYPE rvmemploy [<!ELEMENT rvmemploy ANY>]>\n<rvmemploy>")},
    };
    // The pattern is a negative code, " - ", an optional "Ред N: " prefix, and a reason on one
    // line with no CR or LF. For example, "-111 - Ред 2: ..." matches.
    const std::regex line("^-[0-9]+ - (Ред [0-9]+: )?[^\r\n]+$");
    for (const Case& c : cases) {
        const auto r = Check(c.file, c.kind);
        EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError) << c.what;
        ASSERT_EQ(r.entries.size(), 2u) << c.what;
        EXPECT_TRUE(std::regex_match(r.entries[0], line)) << c.what << ": " << r.entries[0];
        EXPECT_EQ(r.entries[1], "  Край на проверката !");
        EXPECT_EQ(r.verdict, "Некоректен формат съгласно утвърдена XSD схема.");
        EXPECT_TRUE(r.verdictIsError);
        EXPECT_EQ(r.RecordCountText(), "неопределен");
    }
    // The reason names the line of the fault.
    EXPECT_NE(Check(replace("<firstname>", "<firstnam>")).entries[0].find("Ред 10: "),
              std::string::npos);
}

// The check reads the file piece by piece; a file of several pieces, with
// values split by comments, CDATA and character references, gives the
// entries that reading the whole document and validating its records gives.
TEST_F(FileCheckTest, StreamedCheckMatchesTheWholeDocument) {
    // Faults recur with different periods so that they mix across pieces. Some egns get a comment
    // in the middle and a varying last digit, some names are split by CDATA, and some salaries
    // start with a character reference. Rows where i % 23 == 10 are replaced by a whole
    // termination, which undoes the earlier edits.
    std::vector<Elements> rows;
    for (int i = 0; i < 4000; ++i) {
        Elements e = Conclusion();
        if (i % 7 == 3) e = With(e, "thirdname", std::nullopt);
        if (i % 11 == 5) e = With(e, "vacationdays", "400");
        if (i % 13 == 6) e = With(e, "egn", "7501<!-- a comment -->02001" + std::to_string(i % 10));
        if (i % 17 == 8) e = With(e, "firstname", "<![CDATA[ИВ]]>АН");
        if (i % 19 == 9) e = With(e, "salary", "&#x31;500");
        if (i % 23 == 10) e = Termination();
        rows.push_back(e);
    }
    const std::string path = dir.File("big.xml");
    test::WriteFileBytes(path, File62(rows));
    // More than 1 MiB, so the check must read the file in several pieces rather than at once.
    ASSERT_GT(std::filesystem::file_size(path), 1024u * 1024u);

    // The expected entries come from reading every record first and then validating each with
    // checkingFile set, which is the whole-document path the streamed check must reproduce. Field
    // 5 is passed as the value the entry names the record by.
    std::vector<std::string> expected;
    std::string codes;
    int number = 0;
    for (const RecordValues& values : ReadNotificationFile(Art62Format(), path)) {
        ++number;
        if (!ValidateRecord(NotificationKind::Art62, values, classifiers, {.checkingFile = true},
                            codes))
            expected.push_back(FileCheckLines(number, values[5], codes));
    }
    ASSERT_EQ(number, 4000);
    // Guards against a pattern that produces too few faults to compare meaningfully.
    ASSERT_GT(expected.size(), 500u);
    expected.emplace_back("  Край на проверката !");

    const auto r = CheckPath(path, NotificationKind::Art62);
    EXPECT_EQ(r.outcome, FileCheckOutcome::FaultyRecords);
    EXPECT_EQ(r.RecordCountText(), "4000");
    EXPECT_EQ(r.entries, expected);

    // Handed over as they are read, the faulty records' entries are the
    // same, and the result keeps only the closing line.
    std::vector<std::string> handed;
    FileCheckOptions options;
    // With faultyRecord set, each entry goes to the callback as soon as its record is validated,
    // instead of into the result.
    options.faultyRecord = [&](const std::string& entry) { handed.push_back(entry); };
    const auto streamed = CheckPath(path, NotificationKind::Art62, options);
    EXPECT_EQ(streamed.outcome, FileCheckOutcome::FaultyRecords);
    EXPECT_EQ(streamed.RecordCountText(), "4000");
    EXPECT_EQ(handed, std::vector<std::string>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(streamed.entries, std::vector<std::string>{"  Край на проверката !"});
}

// Faulty records handed over before a fault against the schema further on
// do not count: the result is the schema line alone, and the tool prints
// none of them.
TEST_F(FileCheckTest, SchemaFaultAfterFaultyRecordsVoidsThem) {
    // 3000 faulty records come first and a non-numeric salary in the last record is a schema
    // fault. The file exceeds 1 MiB, so early pieces are validated and reported before the fault
    // is read.
    std::vector<Elements> rows(3000, With(Conclusion(), "thirdname", std::nullopt));
    rows.push_back(With(Conclusion(), "salary", "много"));
    const std::string path = dir.File("late.xml");
    test::WriteFileBytes(path, File62(rows));
    ASSERT_GT(std::filesystem::file_size(path), 1024u * 1024u);

    std::size_t handed = 0;
    FileCheckOptions options;
    options.faultyRecord = [&](const std::string&) { ++handed; };
    const auto r = CheckPath(path, NotificationKind::Art62, options);
    EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError);
    EXPECT_GT(handed, 0u) << "the records before the fault were examined as they were read";
    ASSERT_EQ(r.entries.size(), 2u);
    // The schema-line result is the same with and without the callback, so the handed-over entries
    // leave no trace in it.
    EXPECT_EQ(r.entries, CheckPath(path, NotificationKind::Art62).entries);

    std::string out;
    // The tool exits with 1, prints none of the record entries and reports the count as
    // undetermined.
    EXPECT_EQ(RunCheckTool(path + " --kind 62 --app-dir " + RVM_DIST, out), 1);
    EXPECT_EQ(out.find("РВМ "), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("Брой записи: неопределен\n"), std::string::npos) << out.substr(0, 400);
}

// The line a document fault names is the one the whole document gives: a
// fault in an element's content names its start tag, and a document that is
// not well-formed answers for itself even after a fault against the schema.
TEST_F(FileCheckTest, DocumentFaultLines) {
    const std::string good = File62({Conclusion()});
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Checking the same file twice is needed because the second call only supplies the failure
    // message.
    const std::string empty = File62({});  // <contract> on line 4, its end on line 5
    EXPECT_NE(Check(empty).entries[0].find("Ред 4: "), std::string::npos) << Check(empty).entries[0];

    const std::string truncated = good.substr(0, good.size() - 20);
    const std::string alone = Check(truncated).entries[0];
    const std::string misspelt =
        replace(replace(truncated, "<firstname>", "<firstnam>"), "</firstname>", "</firstnam>");
    EXPECT_NE(Check(misspelt + good.substr(truncated.size())).entries[0].find(
                  "Ред 10: "),
              std::string::npos);
    EXPECT_EQ(Check(misspelt).entries[0], alone);
    EXPECT_EQ(alone.find("Ред 10: "), std::string::npos) << alone;
}

// A classifier database that cannot be read stops the check with its error,
// but only when the document passes the schema: one that fails it reaches
// no classifier as far as the user can tell, though its records are read
// before its fault is.
TEST_F(FileCheckTest, UnreadableClassifiersAnswerAfterTheSchema) {
    // Constructing the database on a missing path does not throw; the failure only surfaces when
    // the check needs a classifier and throws Error.
    ClassifierDb missing(dir.File("none.db"));
    const std::string path = dir.File("c.xml");
    const std::string schema = SchemaPath(NotificationKind::Art62, dist);
    test::WriteFileBytes(path, File62({Conclusion(), Conclusion()}));
    EXPECT_THROW(CheckNotificationFile(path, NotificationKind::Art62, schema, missing), Error);

    std::string late = File62({Conclusion(), Conclusion()});
    // <bonus/> after the records is a schema fault. The check returns SchemaError naming it
    // instead of throwing, even though the records before it were read.
    late.insert(late.find("</contract>"), "<bonus/>");
    test::WriteFileBytes(path, late);
    const auto r = CheckNotificationFile(path, NotificationKind::Art62, schema, missing);
    EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError);
    EXPECT_NE(r.entries[0].find("bonus"), std::string::npos) << r.entries[0];
}

// The check tells how far it has read, ends at the whole size, and stops
// when told to, examining no record.
TEST_F(FileCheckTest, ProgressAndStopping) {
    const std::string path = dir.File("progress.xml");
    test::WriteFileBytes(path, File62(std::vector<Elements>(3000, Conclusion())));
    const std::uint64_t size = std::filesystem::file_size(path);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    FileCheckOptions options;
    // The callback returns true to go on. done must never decrease, total must equal the file
    // size, the first report must be below the size and the last must equal it.
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    };
    EXPECT_EQ(CheckPath(path, NotificationKind::Art62, options).outcome, FileCheckOutcome::Correct);
    ASSERT_GT(calls.size(), 2u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, size);
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_LT(calls.front().first, size);
    EXPECT_EQ(calls.back().first, size);

    int asked = 0;
    // The first call sets asked to 1 and returns true, and the second sets it to 2 and returns
    // false. The check must stop at exactly that second call and report Cancelled with an
    // undetermined count.
    options.progress = [&](std::uint64_t, std::uint64_t) { return ++asked < 2; };
    const auto r = CheckPath(path, NotificationKind::Art62, options);
    EXPECT_EQ(r.outcome, FileCheckOutcome::Cancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(r.entries, (std::vector<std::string>{"Проверката е прекъсната.", "  Край на проверката !"}));
    EXPECT_EQ(r.RecordCountText(), "неопределен");
    EXPECT_TRUE(r.verdictIsError);
}

TEST_F(FileCheckTest, MissingOrBrokenSchemaExaminesNoRecord) {
    const std::string file = test::XmlFixture("RVM121759222_00008.xml");
    const std::string broken = dir.File("broken.xsd");
    // An unclosed schema document with a nameless element. Together with a missing file and a
    // directory, these are the three schema paths that must give NoSchema.
    test::WriteFileBytes(broken, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/>");
    for (const std::string& schema : {dir.File("none.xsd"), broken, dir.Path().string()}) {
        const auto r = CheckNotificationFile(file, NotificationKind::Art62, schema, classifiers);
        EXPECT_EQ(r.outcome, FileCheckOutcome::NoSchema) << schema;
        ASSERT_EQ(r.entries.size(), 2u);
        // The first entry must name the schema path that failed.
        EXPECT_NE(r.entries[0].find(schema), std::string::npos) << r.entries[0];
        EXPECT_EQ(r.RecordCountText(), "неопределен");
        EXPECT_TRUE(r.verdictIsError);
    }
}

TEST_F(FileCheckTest, UnreadableFiles) {
    // A missing file and a directory both count as unreadable, and the entry names the path.
    for (const std::string& path : {dir.File("missing.xml"), dir.Path().string()}) {
        const auto r = CheckPath(path, NotificationKind::Art62);
        EXPECT_EQ(r.outcome, FileCheckOutcome::Unreadable) << path;
        ASSERT_EQ(r.entries.size(), 2u);
        EXPECT_NE(r.entries[0].find(path), std::string::npos);
        EXPECT_EQ(r.RecordCountText(), "неопределен");
    }
}

TEST_F(FileCheckTest, KindFromTheRootElement) {
    EXPECT_EQ(KindOfFile(test::XmlFixture("RVM121759222_00008.xml")), NotificationKind::Art62);
    EXPECT_EQ(KindOfFile(test::XmlFixture("RVM123_831826256-00042.xml")), NotificationKind::Art123);
    // Only the root element decides the kind. An unknown root after a comment, non-XML bytes and a
    // missing file all give nullopt.
    test::WriteFileBytes(dir.File("x.xml"), "<?xml version=\"1.0\"?><!-- c --><other/>");
    EXPECT_EQ(KindOfFile(dir.File("x.xml")), std::nullopt);
    test::WriteFileBytes(dir.File("y.xml"), "\x89PNG");
    EXPECT_EQ(KindOfFile(dir.File("y.xml")), std::nullopt);
    EXPECT_EQ(KindOfFile(dir.File("missing.xml")), std::nullopt);
}

// Files from other software: each ends with a message, quickly, without
// reading local files or opening connections.
class HostileFileTest : public FileCheckTest {
protected:
    // Five seconds is the limit for any hostile file. Such a file may neither pass nor yield
    // record faults, and must end with exactly two entries.
    FileCheckResult Timed(const std::function<FileCheckResult()>& check) {
        const auto start = std::chrono::steady_clock::now();
        FileCheckResult r = check();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(r.outcome, FileCheckOutcome::Correct);
        EXPECT_NE(r.outcome, FileCheckOutcome::FaultyRecords);
        EXPECT_EQ(r.entries.size(), 2u);
        return r;
    }
};

// The listener is a POSIX socket; the guard it checks is the same code on
// every system.
#ifndef _WIN32
TEST_F(HostileFileTest, ExternalEntitiesReadNothingAndConnectNowhere) {
    // A listening socket that nothing should connect to.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Binding to port 0 lets the system pick a free port; getsockname reads it back to build the
    // URL. The socket is non-blocking, so accept returns at once.
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    // The cases are an external entity on a local file, an external DTD and an external entity on
    // the listener, an XInclude of a local file, and a schema location on the listener.
    const std::string files[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rvmemploy [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
        "<rvmemploy><eik>&x;</eik><contract><rowenum><egn>&x;</egn></rowenum></contract></rvmemploy>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rvmemploy SYSTEM \"" + url + "/a.dtd\">\n"
        "<rvmemploy><eik>1</eik><contract><rowenum/></contract></rvmemploy>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rvmemploy [<!ENTITY x SYSTEM \"" + url + "/e\">]>\n"
        "<rvmemploy><eik>&x;</eik><contract><rowenum/></contract></rvmemploy>",
        "<?xml version=\"1.0\"?>\n<rvmemploy xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
        "<eik><xi:include href=\"/etc/passwd\" parse=\"text\"/></eik><contract><rowenum/>"
        "</contract></rvmemploy>",
        "<?xml version=\"1.0\"?>\n<rvmemploy xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xsi:noNamespaceSchemaLocation=\"" + url + "/s.xsd\"><eik>1</eik><contract><rowenum>"
        "<egn>&#x26;</egn></rowenum><bad/></contract></rvmemploy>",
    };
    for (const std::string& file : files) {
        const auto r = Timed([&] { return Check(file); });
        // "root:" would appear only if the local password file had been read into an entry or a
        // value.
        for (const auto& e : r.entries) EXPECT_EQ(e.find("root:"), std::string::npos) << e;
        test::WriteFileBytes(dir.File("r.xml"), file);
        // ReadNotificationFile may refuse these files with Error, which is acceptable; only leaked
        // content fails the test.
        try {
            for (const auto& values : ReadNotificationFile(Art62Format(), dir.File("r.xml")))
                for (const auto& v : values) EXPECT_EQ(v.find("root:"), std::string::npos);
        } catch (const Error&) {
        }
    }
    // A pending connection would make accept succeed, so a negative result means nothing
    // connected.
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "a connection was opened";
    close(listener);
}
#endif

TEST_F(HostileFileTest, BombsHugeAndRandomFiles) {
    // Ten levels, each holding ten references to the level below, so l9 would expand to 10^9
    // copies of "ha", about 2 GB. The check must refuse it without expanding it.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE rvmemploy [\n<!ENTITY l0 \"ha\">\n";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string s;
            for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
            return s;
        }() + "\">\n";
    laughs += "]>\n<rvmemploy><eik>&l9;</eik><contract><rowenum/></contract></rvmemploy>\n";
    Timed([&] { return Check(laughs); });

    std::string deep = "<rvmemploy>";
    // 200,000 nested open elements with no end tags test depth handling.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    Timed([&] { return Check(deep); });

    // A fixed seed keeps the 1 MiB of random bytes the same on every run. The noise is checked
    // both alone and after a valid-looking prolog and root.
    std::mt19937 random(62);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = char(random());
    Timed([&] { return Check(noise); });
    Timed([&] { return Check("<?xml version=\"1.0\"?>\n<rvmemploy>" + noise); });

    // Past the size limit: an element start and then a sparse run of zero
    // bytes.
    const std::string huge = dir.File("huge.xml");
    test::WriteFileBytes(huge, "<?xml version=\"1.0\"?>\n<rvmemploy><eik>");
    // resize_file pads the file with zero bytes up to one byte past the limit. The check must
    // refuse it as Unreadable before parsing, and KindOfFile must refuse it as well.
    std::filesystem::resize_file(huge, kMaxCheckedFileBytes + 1);
    const auto r = Timed([&] { return CheckPath(huge, NotificationKind::Art62); });
    EXPECT_EQ(r.outcome, FileCheckOutcome::Unreadable);
    EXPECT_EQ(KindOfFile(huge), std::nullopt);

    // Below the size limit a large damaged file is parsed and refused.
    FileCheckOptions generous;
    // Raising the limit by 100 MiB lets the same file be parsed; the zero bytes after <eik> then
    // make it fail as a document.
    generous.maxFileBytes = kMaxCheckedFileBytes + 100u * 1024 * 1024;
    Timed([&] { return CheckPath(huge, NotificationKind::Art62, generous); });
    // At 200 MiB with default options, Timed only requires a non-passing outcome within the limit.
    std::filesystem::resize_file(huge, 200u * 1024 * 1024);
    Timed([&] { return CheckPath(huge, NotificationKind::Art62); });
}

// libxml2 compares the attributes of an element pair by pair: 50,000 of them
// kept a check busy for half a minute. They are counted before it parses;
// the few a root from other software may carry still pass.
TEST_F(HostileFileTest, ElementsWithManyAttributes) {
    const std::string good = File62({Conclusion()});
    const std::string root = "<rvmemploy>";
    auto withRoot = [&](const std::string& attributes) {
        std::string s = good;
        s.replace(s.find(root), root.size(), "<rvmemploy" + attributes + ">");
        return s;
    };
    // declarations(n) yields n namespace declarations. xsi adds two more attributes, so 14 + 2 =
    // 16 is accepted and 15 + 2 = 17 is refused.
    auto declarations = [](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
        return s;
    };
    const std::string xsi =
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xsi:noNamespaceSchemaLocation=\"rvm.xsd\"";
    std::string many;
    for (int i = 0; i < 50000; ++i) many += " a" + std::to_string(i) + "=\"1\"";
    // Attribute-like text where no attribute is: a comment, CDATA, a
    // processing instruction and '=' inside quoted values.
    const std::string lookalikes = "<!-- " + declarations(40) + " --><?pi " + declarations(40) +
                                   " ?>";
    // A single attribute whose quoted value holds 40 '=' signs; the count must still be one.
    std::string quoted = " xmlns:q=\"http://q.example/?";
    for (int i = 0; i < 40; ++i) quoted += "a" + std::to_string(i) + "=1;";
    quoted += "\"";

    struct Case {
        const char* what;
        std::string file;
        int refusedAtLine;  // 0: not refused for its attributes
    } cases[] = {
        {"xsi attributes on the root", withRoot(xsi), 0},
        {"sixteen namespace declarations", withRoot(declarations(14) + xsi), 0},
        {"seventeen", withRoot(declarations(15) + xsi), 2},
        {"fifty thousand", withRoot(many), 2},
        {"fifty thousand on an inner element",
         [&] {
             std::string s = good;
             s.replace(s.find("<eik>"), 5, "<eik" + many + ">");
             return s;
         }(),
         3},
        {"look-alikes outside tags", [&] {
             std::string s = good;
             s.insert(s.find(root), lookalikes);
             s.replace(s.find("<eik>"), 0, "<![CDATA[" + declarations(40) + "]]>");
             return s;
         }(), 0},
        {"'=' inside a quoted value", withRoot(quoted), 0},
    };
    const std::string reason = "Елемент с повече от 16 атрибута; файловете с уведомления нямат атрибути";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Check(c.file);
        if (c.refusedAtLine) {
            EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError);
            // A refused file gives code -111 and the line of the offending start tag, before the
            // parser runs.
            EXPECT_EQ(r.entries, (std::vector<std::string>{
                                     "-111 - Ред " + std::to_string(c.refusedAtLine) + ": " + reason,
                                     "  Край на проверката !"}));
            EXPECT_EQ(r.verdict, "Некоректен формат съгласно утвърдена XSD схема.");
        } else if (c.file.find("<![CDATA[") != std::string::npos) {
            // CDATA is not allowed between the elements: the schema says so,
            // not the count.
            EXPECT_EQ(r.outcome, FileCheckOutcome::SchemaError);
            EXPECT_EQ(r.entries[0].find(reason), std::string::npos) << r.entries[0];
        } else {
            EXPECT_EQ(r.outcome, FileCheckOutcome::Correct) << r.entries[0];
        }
    }

    // The same in UTF-16, whose units libxml2 reads after its byte order mark.
    std::string utf16 = "\xFF\xFE";
    for (char ch : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<rvmemploy" + many + ">") {
        if (ch == '\0') break;
        utf16 += ch;
        utf16 += '\0';
    }
    const auto r = Timed([&] { return Check(utf16); });
    // The refusal must come from the count, which has to decode UTF-16 first.
    EXPECT_EQ(r.entries[0], "-111 - Ред 2: " + reason);

    // Encodings in which the markup characters are other bytes: UTF-7 writes
    // '=' as "+AD0-", EBCDIC every character.
    std::string utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<rvmemploy";
    // Each '=' is written as "+AD0-", so the count must read UTF-7 and not scan raw bytes for '='.
    for (int i = 0; i < 50000; ++i) utf7 += " a" + std::to_string(i) + "+AD0-\"1\"";
    EXPECT_EQ(Timed([&] { return Check(utf7 + ">"); }).entries[0], "-111 - Ред 2: " + reason);
    const std::string ebcdic = [&] {
        // IBM037 for the printable ASCII characters and the line feed.
        static const unsigned char printable[] = {
            0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60,
            0x4B, 0x61, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E,
            0x4C, 0x7E, 0x6E, 0x6F, 0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
            0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
            0xE7, 0xE8, 0xE9, 0xBA, 0xE0, 0xBB, 0xB0, 0x6D, 0x79, 0x81, 0x82, 0x83, 0x84, 0x85,
            0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0xA2,
            0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1};
        std::string out;
        for (char c : "<?xml version=\"1.0\" encoding=\"IBM037\"?>\n<rvmemploy" + many + ">")
            out += c == '\n' ? '\x25' : char(printable[c - ' ']);
        return out;
    }();
    EXPECT_EQ(Timed([&] { return Check(ebcdic); }).entries[0], "-111 - Ред 2: " + reason);
}

// ---- rvmtool check -----------------------------------------------------------

int RunCheck(const std::string& args, std::string& out) { return RunCheckTool(args, out); }

TEST_F(FileCheckTest, ToolPrintsTheLinesAndExitCodes) {
    // Correct output is the entry lines, then the record count and the verdict, each on its own
    // line.
    const std::string app = std::string(" --app-dir ") + RVM_DIST;
    std::string out;
    EXPECT_EQ(RunCheck(test::XmlFixture("RVM121759222_00008.xml") + app, out), 0) << out;
    EXPECT_NE(out.find("Файлът е с коректен формат.\n  Край на проверката !\nБрой записи: 3\n"
                       "Резултат от проверката: Коректен формат на файла\n"),
              std::string::npos)
        << out;

    // The kind comes from the root when it is not given.
    EXPECT_EQ(RunCheck(test::XmlFixture("RVM123_831826256-00042.xml") + app, out), 0) << out;
    // When the kind is omitted it is taken from the root. Forcing the wrong kind turns the same
    // file into exit code 1.
    EXPECT_EQ(RunCheck(test::XmlFixture("RVM123_831826256-00042.xml") + " --kind 62" + app, out), 1);

    test::WriteFileBytes(dir.File("f.xml"), File62({Conclusion(), With(Conclusion(), "thirdname", std::nullopt)}));
    EXPECT_EQ(RunCheck(dir.File("f.xml") + " --kind 62" + app, out), 1);
    // The tool prints "\n" where the result entry ends in "\r", so each entry keeps its two
    // trailing spaces before the newline.
    EXPECT_NE(out.find("РВМ 2 за ЕГН 7501020018: " + Message(40) + "  \n  Край на проверката !\n"
                       "Брой записи: 2\n"),
              std::string::npos)
        << out;

    // A bare root with no end tag is a document fault, so the tool exits with 1 and reports an
    // undetermined count.
    test::WriteFileBytes(dir.File("s.xml"), "<rvmemploy>");
    EXPECT_EQ(RunCheck(dir.File("s.xml") + app, out), 1);
    EXPECT_NE(out.find("Брой записи: неопределен\n"), std::string::npos) << out;

    // Exit code 2 covers a missing file, an app directory without schemas, an unknown kind and no
    // arguments at all.
    EXPECT_EQ(RunCheck(dir.File("missing.xml") + app, out), 2);
    EXPECT_EQ(RunCheck(test::XmlFixture("RVM121759222_00008.xml") + " --app-dir " +
                           dir.Path().string(),
                       out),
              2)
        << out;
    EXPECT_EQ(RunCheck(dir.File("s.xml") + " --kind 99", out), 2);
    EXPECT_EQ(RunCheck("", out), 2);
}

}  // namespace
}  // namespace rvm
