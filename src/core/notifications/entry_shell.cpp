#include "core/notifications/entry_shell.h"

namespace rvm {

std::string StateWord(dbf::DataSetState state) {
    switch (state) {
        case dbf::DataSetState::Browse: return " прегл" "e" "д";  // the "e" is Latin
        case dbf::DataSetState::Edit: return " редактиране";
        case dbf::DataSetState::Insert: return " нов эапис";
        case dbf::DataSetState::Inactive: break;
    }
    return "друг режим";
}

std::string RecordCounterText(dbf::DataSetState state, std::uint32_t recNo, std::uint32_t count) {
    const std::string word = StateWord(state);
    if (recNo == 0 || state == dbf::DataSetState::Insert) return word;
    return std::to_string(recNo) + " of " + std::to_string(count) + word;
}

std::string ExportedMarker(bool exported) { return exported ? "включен във файл" : ""; }

bool MayRecreateFile(std::string_view fileName, std::string_view kindText) {
    return !fileName.empty() && !kindText.empty();
}

DeleteCheck CheckDelete(NotificationKind kind, DeleteAsked asked, std::string_view exportedRaw,
                        bool tableEmpty) {
    // The Art. 62 window names every box after the notification; the
    // Art. 123 window only the refusal of a sent row from the bar.
    const bool art62 = kind == NotificationKind::Art62;
    const char* const notification = "Изтриване на РВМ";
    const char* const caption = art62 ? notification : "Изтриване на запис";
    if (exportedRaw == "1") {
        // The Art. 62 bar keeps the wording it always had.
        return {DeleteVerdict::RefuseExported,
                art62 && asked == DeleteAsked::Bar ? "Не може да изтривате изпратени данни !     "
                                                   : "Не може да изтривате изпратени данни!",
                asked == DeleteAsked::Bar ? notification : caption};
    }
    if (tableEmpty) return {DeleteVerdict::RefuseEmpty, "        Няма данни !", caption};
    return {DeleteVerdict::Ask, "Сигурни ли сте ?   ", caption};
}

}  // namespace rvm
