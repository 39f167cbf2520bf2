/*
 * Rules of the Art. 123 entry window around the header fields: list items and their captions, the
 * new employer and name shown, the header a new row inherits, and the batch. A batch is the run of
 * live pending rows after the last live exported row. BatchRows reads it, and SpreadOverBatch
 * writes one header value into each of its records directly in the file while all rows are held.
 * HeaderColumn and HeaderValue pair each header field with its column and its member, so code can
 * loop over the six fields.
 */
#include "core/art123/entry_rules.h"

#include "core/base/data_files.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/notifications/export_commit.h"
#include "core/records/layouts.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

std::string TablePath(const AppFolders& folders) {
    return dbf::ResolveFileName(folders.DataDir() + ActiveTableName(NotificationKind::Art123));
}

// The pending rows after the last exported one among records 1 to `last`.
std::vector<std::uint32_t> BatchOf(dbf::TableFile& file, std::uint32_t last) {
    const dbf::FieldDef& exported = file.Field(control::Exported);
    std::string record(file.RecordLength(), ' ');
    std::vector<std::uint32_t> rows;
    // Walks back from `last`: deleted records are skipped, and the first live exported record or a
    // failed read ends the walk; with `last` 0 nothing is read. For example, record 1 exported, 2
    // deleted, 3 and 4 pending: the walk takes 4 and 3, skips 2 and stops at 1.
    for (std::uint32_t n = last; n >= 1; --n) {
        if (!file.ReadRecord(n, record.data())) break;
        if (record[0] != dbf::kLiveFlag) continue;
        if (!IsPending(dbf::RawField(record.data(), exported))) break;
        rows.push_back(n);
    }
    // Reversed into ascending order, so the example gives {3, 4}.
    return {rows.rbegin(), rows.rend()};
}

}  // namespace

// ChangeBasis, and any value the switch does not list, gets the bases list.
const std::vector<std::string>& Art123ListItems(Art123List list) {
    static const std::vector<std::string> kinds{"01"};
    static const std::vector<std::string> corrections{"0", "1", "2"};
    static const std::vector<std::string> bases{"1", "2", "3", "4",  "5", "6",
                                                "7", "8", "9", "10", "11"};
    switch (list) {
        case Art123List::Kind: return kinds;
        case Art123List::Correction: return corrections;
        case Art123List::ChangeBasis: break;
    }
    return bases;
}

// The caption is found by the item's position, so each text list must keep the order of
// Art123ListItems; for example ChangeBasis "10" is at index 9 and gets the tenth text. An unknown
// item gives an empty text.
std::string Art123CodeCaption(Art123List list, std::string_view item) {
    static const std::vector<std::string> kinds{"Трудово правоотношение"};
    static const std::vector<std::string> corrections{"Редовни данни", "Коригиране", "Заличаване"};
    static const std::vector<std::string> bases{
        "Сливане на предприятия",
        "Вливане на едно предприятие в друго",
        "Разпределяне на дейността на едно предприятие между две или повече предприятия",
        "Преминаване на обособена част от едно предприятие към друго",
        "Смяна на собственика на предприятието или на обособена част от него",
        "Сключване или прекратяване на договор за отдаване на предприятието или на обособена "
        "част от него под наем/аренда, при възлагане на концесия",
        "Промяна на правноорганизационната форма на предприятието",
        "Промяна на ЕИК по регистър БУЛСТАТ/ЕИК по ЗТРРЮЛНЦ, служебен номер, издаден от ЗЕФ, без "
        "да се променя работодателят",
        "Преотстъпване или прехвърляне на дейност от едно предприятие на друго, включително "
        "прехвърляне на материални активи",
        "Преобразуване на администрация, преминаване на дейност от една администрация в друга "
        "или преминаване на дейност от закрита администрация в друга",
        "Фактическа промяна на работодателя или органа по назначаване",
    };
    const std::vector<std::string>& items = Art123ListItems(list);
    const std::vector<std::string>& texts =
        list == Art123List::Kind ? kinds : list == Art123List::Correction ? corrections : bases;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return texts[i];
    return {};
}

// Only "0" and "2" have a flag; any other F7 gives an empty text.
Cp1251 PersonIdKindFlag(std::string_view f7) {
    if (f7 == "0") return Utf8ToCp1251("ЕГН");
    if (f7 == "2") return Utf8ToCp1251("ЛНЧ");
    return {};
}

bool IsPersonIdKindKey(char key) { return key == '0' || key == '2'; }

const std::vector<std::string>& PersonIdKindPickList() {
    static const std::vector<std::string> items{"0-ЕГН", "2-ЛНЧ"};
    return items;
}

Cp1251 ShownNewEmployer(bool exported, const Cp1251& rowF5, const Cp1251& activeId) {
    // An exported row shows its own stored F5; a pending row shows the active employer.
    return exported ? rowF5 : activeId;
}

std::optional<Cp1251> ShownEmployerName(const Cp1251& activeName) {
    // An empty name gives no label text at all rather than a blank one; otherwise one space pads
    // each side.
    if (activeName.empty()) return std::nullopt;
    return " " + activeName + " ";
}

const char* HeaderColumn(Art123HeaderField field) {
    switch (field) {
        case Art123HeaderField::F1: return art123::RelationshipKind;
        case Art123HeaderField::F2: return art123::CorrectionCode;
        case Art123HeaderField::F3: return art123::ChangeBasis;
        case Art123HeaderField::F4: return art123::PreviousEmployer;
        case Art123HeaderField::F5: return art123::NewEmployer;
        case Art123HeaderField::F13: break;
    }
    // F13, and any value the switch does not list, maps to the change date column.
    return art123::ChangeDate;
}

Cp1251& HeaderValue(Art123Header& header, Art123HeaderField field) {
    switch (field) {
        case Art123HeaderField::F1: return header.relationshipKind;
        case Art123HeaderField::F2: return header.correctionCode;
        case Art123HeaderField::F3: return header.changeBasis;
        case Art123HeaderField::F4: return header.previousEmployer;
        case Art123HeaderField::F5: return header.newEmployer;
        case Art123HeaderField::F13: break;
    }
    return header.changeDate;
}

Art123Header HeaderOfLastRow(const AppFolders& folders) {
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    table.GotoBottom();
    Art123Header header;
    // An empty table, or one left at Eof, gives an all-empty header.
    if (table.RecNo() == 0 || table.Eof()) return header;
    for (Art123HeaderField f : {Art123HeaderField::F1, Art123HeaderField::F2, Art123HeaderField::F3,
                                Art123HeaderField::F4, Art123HeaderField::F5, Art123HeaderField::F13})
        HeaderValue(header, f) = table.GetFieldString(HeaderColumn(f));
    return header;
}

void StartBatchIfExported(Art123Header& header, bool lastRowExported) {
    // After an export, F1, F2, F3 and F5 are cleared for a new batch, while F4 (previous employer)
    // and F13 (change date) carry over.
    if (!lastRowExported) return;
    header.relationshipKind.clear();
    header.correctionCode.clear();
    header.changeBasis.clear();
    header.newEmployer.clear();
}

std::vector<std::pair<std::string, Cp1251>> NewRowValues(const Art123Header& header,
                                                         const Cp1251& activeId,
                                                         bool tableHasRows) {
    // The first row of an empty table gets no values; otherwise F5 is the active employer, not the
    // header's new employer.
    if (!tableHasRows) return {};
    return {{art123::RelationshipKind, header.relationshipKind},
            {art123::CorrectionCode, header.correctionCode},
            {art123::ChangeBasis, header.changeBasis},
            {art123::PreviousEmployer, header.previousEmployer},
            {art123::ChangeDate, header.changeDate},
            {art123::NewEmployer, activeId}};
}

std::vector<std::uint32_t> BatchRows(const AppFolders& folders) {
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    // The walk starts at the table's last record.
    return BatchOf(table.File(), table.RecordCount());
}

std::vector<std::uint32_t> SpreadOverBatch(const AppFolders& folders, Art123HeaderField field,
                                           const Cp1251& value) {
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::ReadWrite);
    dbf::TableFile& file = table.File();
    // All rows are held while the batch is found and written, so that no
    // other copy changes one of them half-way and no row of the batch is
    // left with the old value.
    HeldRows held(file);
    // Failing to hold every row throws before anything is read or written.
    if (!held.Held()) throw Error("Record is locked by another user");
    // The held count is the last record, so the batch is found among the held rows only.
    const std::vector<std::uint32_t> rows = BatchOf(file, held.Count());
    const dbf::FieldDef& column = file.Field(HeaderColumn(field));
    std::string record(file.RecordLength(), ' ');
    for (const std::uint32_t n : rows) {
        file.ReadRecord(n, record.data());
        // Only the bytes of the one column change; the rest of the record is written back as it
        // was read.
        dbf::PutRawField(record.data(), column, value);
        file.RewriteRecord(n, record.data(), false);
    }
    file.Flush();
    // The numbers returned are the records written, in ascending order.
    return rows;
}

}  // namespace rvm
