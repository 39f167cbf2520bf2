// The export and the re-creation of the Art. 62 file.
//
// The marks and the file are kept in agreement as
// core/notifications/export_commit.h describes; the journal carries the
// file number, the time stamp, the two identifiers and the rows to mark.
//
// The re-creation from a row takes the run of rows with its file number
// around it. A pending row between rows of one file (a row brought over from
// an old table, without a kind of notification, which no export takes) does
// not end the run: it belongs to no file, and the export's rows on both
// sides of it went into the same file. The re-creation from a file number
// takes every row that carries the number, wherever it lies, so that it
// yields exactly the rows the export marked also in a table whose pending
// rows stood before exported ones.

#include "core/art62/export.h"

#include <array>
#include <optional>
#include <vector>

#include "core/art62/art62_file.h"
#include "core/art62/entry_rules.h"
#include "core/base/data_files.h"
#include "core/base/folder_lock.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/field_codec.h"
#include "core/dbf/format.h"
#include "core/employers/active_employer.h"
#include "core/notifications/export_check.h"
#include "core/notifications/export_commit.h"
#include "core/notifications/export_run.h"
#include "core/records/layouts.h"
#include "core/xml/export_marks.h"

namespace rvm {
namespace {

constexpr std::string_view kNothingToExport = "Няма РВМ за включване в XML!    ";
constexpr std::string_view kNoSubmitter = "не е въведено";

std::string TablePath(const AppFolders& folders) { return folders.DataDir() + Art62TableName; }

ExportTable Table(const AppFolders& folders) {
    return {NotificationKind::Art62, TablePath(folders), Art62ExportOperation, FinishArt62Export};
}

// What an export writes into its rows, kept in the journal until the rows
// carry it.
struct ExportRecord : ExportStamp {
    Cp1251 employerId;
    Cp1251 rememberedId;
};

// Writes the marks of the rows into the table, whose rows this opener holds.
// Every row must be pending with a kind of notification, or carry this
// file's number already (an earlier attempt got that far); they are all
// looked at before the first is written.
void WriteMarks(const AppFolders& folders, dbf::TableFile& file, const ExportRecord& r,
                const ExportProgress& progress = {}) {
    const dbf::FieldDef& exported = file.Field(control::Exported);
    const dbf::FieldDef& f1 = file.Field(art62::RelationshipKind);
    const dbf::FieldDef& intId = file.Field(control::IntId);
    CheckMarkable(folders, Table(folders), file, r, [&](std::size_t, const char* record) {
        const std::string kind = dbf::FieldString(record, f1);
        const std::string_view exportedRaw = dbf::RawField(record, exported);
        const bool pending = IsArt62Exportable(exportedRaw, kind);
        const bool markedHere = !IsPending(exportedRaw) && kind.size() == 2 &&
                                dbf::FieldString(record, intId) == r.fileNumber;
        return pending || markedHere;
    });

    std::vector<const dbf::FieldDef*> markFields;
    for (const auto& [column, value] : Art62ExportMarks(r.fileNumber, r.timeStamp, r.employerId,
                                                        r.rememberedId, 1))
        markFields.push_back(&file.Field(column));
    MarkRows(
        file, r,
        [&](std::size_t i, char* record) {
            const ExportMarks marks = Art62ExportMarks(r.fileNumber, r.timeStamp, r.employerId,
                                                       r.rememberedId, int(i) + 1);
            for (std::size_t m = 0; m < marks.size(); ++m)
                dbf::PutRawField(record, *markFields[m], marks[m].second);
        },
        progress);
}

void FinishUnfinishedExport(const AppFolders& folders) {
    FinishEarlierExport(folders, Table(folders));
}

// The values the window's check before storing takes from a record on
// screen, taken from a row of the table: its boxes show the row's columns,
// the employer block the identifier the file names. The columns the window
// has no box for, which the file carries when they are filled, are judged
// too.
class RowValues {
public:
    explicit RowValues(const dbf::DbfTable& table) {
        for (const auto& [field, column] : kBoxes)
            boxes_.push_back({field, table.FieldNumber(column)});
        for (std::size_t i = 0; i < 3; ++i) {
            service_[i] = table.FieldNumber(kService[i]);
            nonService_[i] = table.FieldNumber(kNonService[i]);
            civilService_[i] = table.FieldNumber(kCivilService[i]);
        }
        idKind_ = table.FieldNumber(art62::EmployeeIdKind);
        for (const auto& [field, column] : kUnboxed)
            unboxed_.push_back({field, table.FieldNumber(column)});
    }

    RecordValues Of(const dbf::DbfTable& table, const Cp1251& employerId) const {
        Art62Screen screen;
        for (const auto& [field, number] : boxes_)
            screen.fields[std::size_t(field)] = table.GetFieldString(number);
        screen.fields[4] = employerId;
        for (std::size_t i = 0; i < 3; ++i) {
            screen.service[i] = table.GetFieldString(service_[i]);
            screen.nonService[i] = table.GetFieldString(nonService_[i]);
        }
        // The file carries the years as they stand and pads months and days.
        RecordValues values = CollectRecordValues(screen, PeriodPadding::MonthsAndDays);
        values[6] = table.GetFieldString(idKind_);
        for (const auto& [field, number] : unboxed_)
            values[std::size_t(field)] = table.GetFieldString(number);
        std::array<Cp1251, 3> civil;
        for (std::size_t i = 0; i < 3; ++i) civil[i] = table.GetFieldString(civilService_[i]);
        PadPeriod(civil, PeriodPadding::MonthsAndDays);
        values[32] = civil[0] + civil[1] + civil[2];
        return values;
    }

private:
    static constexpr std::pair<int, const char*> kBoxes[] = {
        {1, art62::RelationshipKind}, {2, art62::CorrectionCode}, {3, art62::DocumentType},
        {5, art62::EmployeeId},       {7, art62::FirstName},      {8, art62::MiddleName},
        {9, art62::FamilyName},       {10, art62::ContractDate},  {12, art62::BasisCode},
        {14, art62::StartDate},       {15, art62::Term},          {16, art62::AgreementDate},
        {18, art62::Salary},          {19, art62::OccupationCode}, {21, art62::ActivityCode},
        {22, art62::SettlementCode},  {23, art62::WorkingTimeCode}, {24, art62::LeaveDaysAgreed},
        {25, art62::LeaveDaysUsed},   {26, art62::TerminationDate}, {27, art62::TerminationBasis},
        {28, art62::CompensationDate222Para2}, {29, art62::CompensationDate222Para3},
        {33, art62::Garnishment},     {Art62Field23A, art62::WorkingTimeLength},
        {Art62Field16A, art62::ChangeEffectiveDate}};
    static constexpr std::pair<int, const char*> kUnboxed[] = {
        {11, art62::AppointmentActNo}, {13, art62::RankCode}, {17, art62::ChangeActNo},
        {20, art62::PositionCode}};
    static constexpr const char* kService[] = {art62::ServiceYears, art62::ServiceMonths,
                                               art62::ServiceDays};
    static constexpr const char* kNonService[] = {art62::NonServiceYears, art62::NonServiceMonths,
                                                  art62::NonServiceDays};
    static constexpr const char* kCivilService[] = {
        art62::CivilServiceYears, art62::CivilServiceMonths, art62::CivilServiceDays};

    std::vector<std::pair<int, int>> boxes_, unboxed_;
    std::array<int, 3> service_{}, nonService_{}, civilService_{};
    int idKind_ = 0;
};

// The rows of a new file among records 1 to `last`, in table order; none
// when the last of them is exported or has no kind of notification. Each is
// added to `doc` when given, and checked by `check` when given.
std::vector<std::uint32_t> SelectRows(dbf::DbfTable& table, std::uint32_t last,
                                      NotificationDocument* doc,
                                      const ExportProgress& progress = {},
                                      ExportRowCheck* check = nullptr,
                                      const Cp1251& employerId = {}) {
    const int exported = table.FieldNumber(control::Exported);
    const int f1 = table.FieldNumber(art62::RelationshipKind);
    std::optional<RowValues> rowValues;
    if (check) rowValues.emplace(table);
    return SelectExportRows(
        table, last, progress,
        [&](dbf::DbfTable& t) {
            return IsArt62Exportable(t.GetFieldRawView(exported), t.GetFieldString(f1));
        },
        [&](dbf::DbfTable& t) {
            if (doc) doc->AddRow(t);
            if (check) {
                const RecordValues values = rowValues->Of(t, employerId);
                check->Check(t.RecNo(), values, values[5], DuplicateSearchText(values));
            }
        });
}

// ---- re-creation

class RunRules {
public:
    RunRules(const dbf::DbfTable& table, std::string fileNumber)
        : intId_(table.FieldNumber(control::IntId)),
          f1_(table.FieldNumber(art62::RelationshipKind)),
          exported_(table.FieldNumber(control::Exported)),
          fileNumber_(std::move(fileNumber)) {}

    // The current row was written into the file.
    bool Member(const dbf::DbfTable& t) const {
        return t.GetFieldString(intId_) == fileNumber_ && !t.GetFieldString(f1_).empty();
    }
    // The current row is in no file and does not end the run.
    bool PassOver(const dbf::DbfTable& t) const {
        return IsPending(t.GetFieldRawView(exported_)) && !Member(t);
    }

private:
    int intId_, f1_, exported_;
    std::string fileNumber_;
};

WrittenFile SaveArt62(const AppFolders& folders, const Cp1251& employerId,
                     const std::string& fileNumber, const NotificationDocument& doc) {
    return SaveRecreated(folders, fileNumber, Art62FileName(employerId, fileNumber),
                         doc.RowCount(), [&] { return doc.Bytes(); });
}

// Writes the file of the run the current row (a member) belongs to.
WrittenFile WriteRun(const AppFolders& folders, const Cp1251& employerId, dbf::DbfTable& table,
                     const std::string& fileNumber) {
    const RunRules rules(table, fileNumber);
    table.SetReadAhead(false);
    std::uint32_t first = table.RecNo();
    for (;;) {
        table.Prior();
        if (table.Bof()) break;
        if (rules.Member(table)) first = table.RecNo();
        else if (!rules.PassOver(table)) break;
    }
    table.SetReadAhead(true);
    Art62Document doc(employerId);
    for (table.Go(first); !table.Eof(); table.Next()) {
        if (rules.Member(table)) doc.AddRow(table);
        else if (!rules.PassOver(table)) break;
    }

    return SaveArt62(folders, employerId, fileNumber, doc);
}

}  // namespace

ExportPreview PreviewArt62Export(const AppFolders& folders) {
    FinishUnfinishedExport(folders);
    ExportPreview preview;
    {
        dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
        preview.count = int(SelectRows(table, table.RecordCount(), nullptr).size());
    }
    const Cp1251 submitter = SubmitterName(folders);
    preview.submitterEntered = !submitter.empty();
    preview.submitter = submitter.empty() ? std::string(kNoSubmitter) : Cp1251ToUtf8(submitter);
    return preview;
}

std::string Art62ExportQuestion(const ExportPreview& preview) {
    std::string text = "       Потвърдете създаване на файл за ЗЕФ     \n                        с " +
                       std::to_string(preview.count) + " РВМ !\n\n Име на упълномощеното лице: [" +
                       preview.submitter + "]\n\n";
    if (preview.submitterEntered)
        return text +
               "       Ако данните ще се подават от упълномощено лице и\n"
               "       искате да промените името на упълномощеното лице\n"
               "       натиснете бутон No, излезте на главното меню и\n"
               "       изберете Параметри";
    // The last letter of "бутонa" is a Latin "a".
    return text +
           "       Ако данните ще се подават от упълномощено лице\n"
           "       и не сте въвели името на упълномощеното лице\n"
           "       натиснете бутонa [No], излезте на главното меню\n"
           "       и изберете Параметри";
}

void CheckArt62ExportRows(const AppFolders& folders, const Cp1251& employerId,
                          CodeLookups& lookups) {
    CheckExportRows(folders, Table(folders), lookups,
                    [&](dbf::DbfTable& table, std::uint32_t last, ExportRowCheck* check) {
                        return SelectRows(table, last, nullptr, {}, check,
                                          TrimmedText(employerId));
                    });
}

WrittenFile ExportArt62(const AppFolders& folders, const Cp1251& employerId,
                        const Cp1251& rememberedEmployerId, const ExportProgress& progress,
                        CodeLookups* rowCheck) {
    ExportRecord r;
    r.employerId = TrimmedText(employerId);
    r.rememberedId = rememberedEmployerId;
    Art62Document doc(r.employerId);
    ExportHooks hooks;
    hooks.journalValues = {r.employerId, r.rememberedId};
    // The identifiers are checked as given, before their blanks are trimmed.
    hooks.checkedValues = {employerId, rememberedEmployerId};
    hooks.unfitValues = "Идентификаторът на работодателя съдържа непозволени знаци.";
    hooks.fileName = [&](const std::string& number) { return Art62FileName(r.employerId, number); };
    hooks.readRows = [&](dbf::DbfTable& table, std::uint32_t last, ExportRowCheck* check) {
        return SelectRows(table, last, &doc, progress, check, r.employerId);
    };
    hooks.nothingToWrite = kNothingToExport;
    hooks.bytes = [&] { return doc.Bytes(); };
    hooks.writeMarks = [&](dbf::TableFile& file) { WriteMarks(folders, file, r, progress); };
    return RunExport(folders, Table(folders), ExportNumberingOf(folders), hooks, r, progress,
                     rowCheck);
}

bool FinishArt62Export(const AppFolders& folders, const Journal& journal) {
    FolderLock lock(folders);
    const auto& a = journal.arguments;
    const ExportRecord r{StampOfJournal(folders, Table(folders), journal, 2), a[2], a[3]};
    return FinishExportJournal(folders, journal, TablePath(folders),
                               Art62FileName(r.employerId, r.fileNumber),
                               [&](dbf::TableFile& file) { WriteMarks(folders, file, r); });
}

WrittenFile RecreateArt62(const AppFolders& folders, const Cp1251& employerId,
                          std::uint32_t recNo) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    table.Go(recNo);
    if (table.Eof() || table.RecNo() != recNo)
        throw Error(Format("Записът %d не съществува в %s.", recNo, TablePath(folders)));
    const std::string fileNumber = table.GetFieldString(control::IntId);
    if (fileNumber.empty())
        throw Error("Записът не е включван във файл за ЗЕФ: няма файл за повторно създаване.");
    if (table.GetFieldString(art62::RelationshipKind).empty())
        throw Error(Format("Записът е пренесен от стара таблица без вид на документа и не е във "
                           "файл за ЗЕФ No. %s; файл не е създаден.",
                           Cp1251ToUtf8(fileNumber)));
    return WriteRun(folders, TrimmedText(employerId), table, fileNumber);
}

WrittenFile RecreateArt62File(const AppFolders& folders, const Cp1251& employerId,
                              const std::string& fileNumber) {
    FolderLock lock(folders);
    FinishUnfinishedExport(folders);
    dbf::DbfTable table(TablePath(folders), dbf::TableAccess::Read);
    const RunRules rules(table, fileNumber);
    table.SetReadAhead(true);
    Art62Document doc(TrimmedText(employerId));
    for (table.GotoTop(); !table.Eof(); table.Next())
        if (rules.Member(table)) doc.AddRow(table);
    if (doc.RowCount() == 0)
        throw NothingToWrite(Format("Няма записи от файл за ЗЕФ No. %s в %s; файл не е създаден.",
                                    fileNumber, TablePath(folders)));
    return SaveArt62(folders, TrimmedText(employerId), fileNumber, doc);
}

}  // namespace rvm
