/*
 * Turns the Art. 62 window's choices and box contents into results fixed by rule: captions looked
 * up by list position or by the item's number, the employer shown, which field groups a document
 * type shows, padded codes and periods, and the values the checks read. CollectRecordValues pads
 * the screen's period boxes in place before joining them, so the window keeps exactly what was
 * checked. BadYearFields and DuplicateSearchText then read the vector it returns. The only state
 * is the function-local static tables.
 */
#include "core/art62/entry_rules.h"

#include <cctype>

#include "core/records/layouts.h"
#include "core/validation/value_checks.h"

namespace rvm {
namespace {

std::string ByPosition(int position, std::initializer_list<const char*> texts) {
    // A position outside the list gives an empty caption, and that includes -1 for no selection.
    if (position < 0 || position >= int(texts.size())) return {};
    return *(texts.begin() + position);
}

std::string ByNumber(std::string_view item, std::initializer_list<const char*> texts) {
    // The item text, read as an integer, picks the 1-based entry: text that parses as 2 gives the
    // second caption. Text that does not parse gives an empty caption.
    const std::optional<std::int32_t> n = ParseInteger(item);
    if (!n) return {};
    return ByPosition(*n - 1, texts);
}

}  // namespace

std::string CodeNameCaption(Art62List list, int position, std::string_view item) {
    switch (list) {
        case Art62List::Kind:
            return ByNumber(item, {"Трудово правоотношение", "Служебно правоотношение"});
        case Art62List::Correction:
            return ByPosition(position, {"Редовни данни", "Коригиране", "Заличаване"});
        case Art62List::DocumentType:
            return ByNumber(
                item,
                {"При сключване на трудов договор или при издаване\r\n на акт за назначаване "
                 "след 31.05.2025 г.",
                 "При изменение на трудовото или служебното правоотношение",
                 "При прекратяване на регистриран трудов договор\r\n или на служебно "
                 "правоотношение"});
        case Art62List::WorkingTime:
            return ByPosition(position, {"", "дневна продължителност на раб. време",
                                         "седмична продължителност на раб. време"});
        case Art62List::Garnishment:
            return ByPosition(position, {"", "Не", "Да"});
    }
    // Reached only for a value outside the enumerators, which then gets no caption.
    return {};
}

std::string EmployerKindText(std::string_view kind) {
    if (kind == "0") return "0-ЕГН";
    if (kind == "1") return "1-Булстат";
    if (kind == "2") return "2-ЛНЧ";
    // Any other kind is shown as stored, converted from Windows-1251.
    return Cp1251ToUtf8(kind);
}

ColumnValues NewRecordValues(const Cp1251& activeId, const Cp1251& activeKind) {
    return {{art62::EmployerId, activeId}, {art62::EmployerIdKind, activeKind}};
}

const std::vector<const char*>& CopyClearedColumns() {
    static const std::vector<const char*> columns{control::ErrLine,  control::ErrFlag,
                                                  control::ErrCodes, control::IntId,
                                                  control::Exported, control::DateTime,
                                                  control::FileName};
    return columns;
}

std::vector<const char*> ColumnsClearedByCorrection(std::string_view code) {
    if (code != "2") return {};
    return {art62::OccupationCode, art62::OccupationName, art62::ActivityCode,
            art62::ActivityName,   art62::SettlementCode, art62::SettlementName};
}

std::optional<int> PersonKindPlace(std::string_view kind) {
    if (kind == "0") return 0;
    if (kind == "2") return 1;
    return std::nullopt;
}

const char* PersonKindOfPlace(int place) { return place == 0 ? "0" : "2"; }

ShownEmployer EmployerOfRecord(bool exported, const Cp1251& recordId, const Cp1251& recordKind,
                               const Cp1251& activeId, const Cp1251& activeKind) {
    if (!exported) return {activeId, activeKind};
    // An exported record keeps the identifier it was sent with, so "12345678901" is shown as
    // "1234567890". A pending record always shows the active employer.
    return {recordId.size() == 11 ? recordId.substr(0, 10) : recordId, recordKind};
}

std::optional<Art62Arrangement> ArrangeFields(std::string_view documentType) {
    using enum GroupShown;
    using G = Art62Group;
    int column;
    // The column picks which entry of each row's shown array applies.
    if (documentType == "1") column = 0;
    else if (documentType == "2") column = 1;
    else if (documentType == "3") column = 2;
    else if (documentType.empty()) column = 3;
    else return std::nullopt;

    struct Row {
        std::initializer_list<G> groups;
        GroupShown shown[4];  // "1", "2", "3", empty
    };
    // Every group appears in exactly one row, so the loop below sets each entry of the
    // arrangement. For document type "2", F16 and F16A are shown and F17 is left as it is.
    static const Row kRows[] = {
        {{G::F11, G::F13, G::F20, G::F32}, {Hide, Hide, Hide, Hide}},
        {{G::F15, G::F18}, {Show, Show, Hide, Hide}},
        {{G::F16, G::F16A}, {Hide, Show, Hide, Hide}},
        // Never shown: it belongs to the civil-service form.
        {{G::F17}, {Hide, Unchanged, Hide, Hide}},
        {{G::F19, G::F21, G::F22, G::F23, G::F23A, G::F24}, {Show, Show, Hide, Hide}},
        {{G::F25, G::F26, G::F27, G::F28, G::F29, G::F30, G::F31}, {Hide, Hide, Show, Hide}},
        {{G::F33}, {Show, Show, Show, Hide}},
    };
    Art62Arrangement arrangement{};
    for (const Row& row : kRows)
        for (G g : row.groups) arrangement[std::size_t(g)] = row.shown[column];
    return arrangement;
}

std::optional<PaddedCode> PadContractBasis(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A single character gets a leading zero, so "5" becomes "05". Longer text is kept as typed,
    // and the padded text is then range-checked against 1 to 21.
    PaddedCode code{Cp1251(text.size() == 1 ? "0" : "") + Cp1251(text), false};
    code.inRange = !IsOutOfRange(code.text, 1, kLastContractBasis);
    return code;
}

std::optional<PaddedCode> PadTerminationBasis(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Cp1251 padded(text);
    // "7" becomes "007". Text of three or more characters is left untouched but still
    // range-checked.
    if (padded.size() < 3) padded.insert(0, 3 - padded.size(), '0');
    return PaddedCode{padded, !IsOutOfRange(padded, 1, 64)};
}

Cp1251 NameForBox(std::string_view name) { return Cp1251(name.substr(0, 60)); }

void PadPeriod(std::array<Cp1251, 3>& boxes, PeriodPadding padding) {
    // An untouched period stays blank and does not become "000000".
    if (boxes[0].empty() && boxes[1].empty() && boxes[2].empty()) return;
    // With MonthsAndDays the loop starts at index 1, so the years stay as typed: {"3", "", "5"}
    // becomes {"3", "00", "05"}. With All the years become "03" as well.
    for (std::size_t i = padding == PeriodPadding::All ? 0 : 1; i < boxes.size(); ++i) {
        if (boxes[i].empty()) boxes[i] = "00";
        else if (boxes[i].size() == 1) boxes[i].insert(0, 1, '0');
    }
}

RecordValues CollectRecordValues(Art62Screen& screen, PeriodPadding padding) {
    PadPeriod(screen.service, padding);
    PadPeriod(screen.nonService, padding);
    RecordValues values = screen.fields;
    // The resize guarantees every fixed index used below exists, even for a short screen vector.
    values.resize(std::size_t(Art62ValueCount));
    values[0].clear();
    // The lists hold their whole texts. Only the leading code characters are kept: two for field
    // 1, and one for fields 2, 3 and 33.
    values[1] = values[1].substr(0, 2);
    for (int i : {2, 3, 33}) values[std::size_t(i)] = values[std::size_t(i)].substr(0, 1);
    const Cp1251& kind = values[6];
    // The list text is mapped to its stored code, and anything else, such as no selection, becomes
    // empty.
    values[6] = kind == Utf8ToCp1251("ЕГН") ? "0" : kind == Utf8ToCp1251("ЛНЧ") ? "2" : "";
    // These fields are always passed empty from this window.
    for (int i : {11, 13, 17, 20, 32}) values[std::size_t(i)].clear();
    // The padded boxes are joined, so "03", "00" and "05" give "030005".
    values[30] = screen.service[0] + screen.service[1] + screen.service[2];
    values[31] = screen.nonService[0] + screen.nonService[1] + screen.nonService[2];
    return values;
}

std::vector<int> BadYearFields(const RecordValues& values, int currentYear) {
    std::vector<int> bad;
    for (int field : {10, 15, 26, 16}) {
        const Cp1251& date = std::size_t(field) < values.size() ? values[std::size_t(field)]
                                                                : Cp1251();
        // A date of six characters or fewer has no year part and is skipped. Otherwise characters
        // 7 to 10 are taken.
        if (date.size() <= 6) continue;
        const std::string_view year = std::string_view(date).substr(6, 4);
        const bool digits = year.size() == 4 && !HasNonDigit(year);
        // A year part shorter than four characters, one holding a non-digit, or one earlier than
        // currentYear minus 40 marks the field.
        if (!digits || std::stoi(std::string(year)) < currentYear - 40) bad.push_back(field);
    }
    return bad;
}

Cp1251 DuplicateSearchText(const RecordValues& values) {
    Cp1251 text;
    for (int field : {1, 2, 3, 5, 12})
        if (std::size_t(field) < values.size()) text += values[std::size_t(field)];
    return text;
}

}  // namespace rvm
