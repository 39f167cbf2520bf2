// What both entry windows show alike: the record counter and the answers
// before a record is deleted, each window with its own wording.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/notifications/entry_shell.h"

namespace rvm {
namespace {

using dbf::DataSetState;

TEST(EntryShell, RecordCounter) {
    // The browse word is spelled with a Latin "e" as its sixth letter.
    const std::string browse = " прегл" "\x65" "д";
    struct Case {
        DataSetState state;
        std::uint32_t recNo, count;
        std::string text;
    };
    const Case cases[] = {
        {DataSetState::Browse, 3, 10, "3 of 10" + browse},
        {DataSetState::Edit, 10, 10, "10 of 10 редактиране"},
        {DataSetState::Insert, 11, 10, " нов эапис"},
        {DataSetState::Insert, 11, 11, " нов эапис"},
        {DataSetState::Insert, 0, 0, " нов эапис"},
        {DataSetState::Browse, 0, 0, browse},
        {DataSetState::Inactive, 0, 0, "друг режим"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordCounterText(c.state, c.recNo, c.count), c.text)
            << int(c.state) << " " << c.recNo;
}

TEST(EntryShell, DeleteVerdicts) {
    using enum DeleteVerdict;
    constexpr NotificationKind k62 = NotificationKind::Art62;
    constexpr NotificationKind k123 = NotificationKind::Art123;
    const std::string sent = "Не може да изтривате изпратени данни!";
    const std::string notification = "Изтриване на РВМ";
    const std::string record = "Изтриване на запис";
    const std::string question = "Сигурни ли сте ?   ";
    struct Case {
        NotificationKind kind;
        DeleteAsked asked;
        std::string exported;
        bool tableEmpty;
        DeleteVerdict verdict;
        std::string message, caption;
    };
    const Case cases[] = {
        // Only EXPORTED "1" is a sent record; the empty table is told so.
        {k62, DeleteAsked::Key, "1", false, RefuseExported, sent, notification},
        {k62, DeleteAsked::Key, " ", false, Ask, question, notification},
        {k62, DeleteAsked::Key, "", false, Ask, question, notification},
        {k62, DeleteAsked::Key, " ", true, RefuseEmpty, "        Няма данни !", notification},
        {k62, DeleteAsked::Key, "0", false, Ask, question, notification},
        // The Art. 62 bar refuses a sent record in words of its own.
        {k62, DeleteAsked::Bar, "1", false, RefuseExported,
         "Не може да изтривате изпратени данни !     ", notification},
        {k62, DeleteAsked::Bar, " ", false, Ask, question, notification},
        // The Art. 123 window names its boxes after the record, but for the
        // bar's refusal of a sent row.
        {k123, DeleteAsked::Bar, "1", false, RefuseExported, sent, notification},
        {k123, DeleteAsked::Key, "1", false, RefuseExported, sent, record},
        {k123, DeleteAsked::Bar, "", true, RefuseEmpty, "        Няма данни !", record},
        {k123, DeleteAsked::Bar, " ", false, Ask, question, record},
    };
    for (const Case& c : cases) {
        const DeleteCheck check = CheckDelete(c.kind, c.asked, c.exported, c.tableEmpty);
        const std::string what = (c.kind == k62 ? "Art. 62 " : "Art. 123 ") +
                                 std::string(c.asked == DeleteAsked::Bar ? "bar" : "key") +
                                 " \"" + c.exported + "\"";
        EXPECT_EQ(check.verdict, c.verdict) << what;
        EXPECT_EQ(check.message, c.message) << what;
        EXPECT_EQ(check.caption, c.caption) << what;
    }
}

}  // namespace
}  // namespace rvm
