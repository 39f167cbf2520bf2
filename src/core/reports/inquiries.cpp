/*
 * Lays out the two Art. 62 inquiries on a landscape Canvas. StartPage draws the shared logo, title
 * and footer. Each inquiry then prints its heading, the employer line and the column header, and
 * walks the table that OpenTable opens. For each chosen row it prints DataLine and then detail
 * lines in a smaller font, and EndBlock closes the block. A new page starts when too few lines
 * remain, and Finished makes the result printable but not savable.
 */
#include "core/reports/inquiries.h"

#include <cstdint>
#include <filesystem>

#include "core/base/data_files.h"
#include "core/dbf/dbf_table.h"
#include "core/dbf/os_file.h"
#include "core/file_path.h"
#include "core/records/layouts.h"
#include "core/reports/canvas.h"

namespace rvm::report {
namespace {

const char* const kBodyFont = "Courier New Cyr";
constexpr double kBodyPoints = 9;
const char* const kDetailFont = "Arial";
constexpr double kDetailPoints = 7;

const char* const kTitle = "                                          С п р а в к а";
const char* const kHistoryHeading =
    "                                             за всички РВМ(включени и невключени във "
    "файл) за ЕГН";
const char* const kUnsentHeading =
    "                                            за всички РВМ, които не са включени във файл "
    "за ЗЕФ";
const char* const kEmployerLead = "                      Работодател: (";
const char* const kPersonLead = "                      Служител:    (";

const char* const kHeader1 =
    "Код  Тип  Дата на     Осн.   Дата на     Дата на    Дата на         Дни угов. Дни изп. "
    "Дата на    Осн-е    Признат Непризнат          Заплата";
const char* const kHeader2 =
    "кор. док. сключване   дог.   изп-ие      промяна    влизане в сила  отпуск    отпуск   "
    "прекрат.   прекрат.  стаж   стаж";

// With fewer body lines than these left after a row's block, the next block
// goes on a new page.
constexpr int kHistoryLinesNeeded = 5;
constexpr int kUnsentLinesNeeded = 2;

// Raw gives the field's stored Windows-1251 bytes, which DataLine and the pending test use as they
// are; Utf8Of converts a field for printing directly.
std::string Raw(const dbf::DbfTable& table, const char* column) {
    return table.GetFieldRaw(column);
}

std::string Utf8Of(const dbf::DbfTable& table, const char* column) {
    return Cp1251ToUtf8(table.GetFieldString(column));
}

// Only a mark of exactly "1" means exported; an empty or any other value counts as pending.
bool Pending(const dbf::DbfTable& table) { return Raw(table, control::Exported) != "1"; }

// Pads on the left up to `width`, so "7" in width 4 gives "   7". A value as long as the width or
// longer is appended whole and pushes every later column to the right.
void AppendRight(Cp1251& line, const Cp1251& value, std::size_t width) {
    if (value.size() < width) line.append(width - value.size(), ' ');
    line += value;
}

// Both inquiries start alike: margins, logo, the spaced title and the page
// footer. The font before the title stays in slot 1 for the history.
Canvas StartPage() {
    Canvas canvas(kLandscapeA4);
    canvas.SetMargins(0.3, 0.5, 1.0);
    canvas.DrawPicture("ZefLogo", 0.5, 0.24, 1.0, 0.54);
    canvas.SetYPos(0.5);
    canvas.NewLine();
    canvas.SaveFont(1);
    canvas.SetFont("Arial Black", 10);
    canvas.PrintXY(3.2, canvas.YPos(), kTitle);
    canvas.SetFooter([](Canvas& c) {
        c.MoveTo(1.0, c.PageHeight() - 0.2);
        c.PrintLeft("ЗЕФ РВМ", 0.5);
        c.PrintRight("стр." + std::to_string(c.PageNumber()) + " от " + Canvas::TotalPages(), 7.0);
        c.NewLine();
    });
    return canvas;
}

void PrintLine(Canvas& canvas, const std::string& text) {
    canvas.Print(text);
    canvas.NewLine();
}

void NewLines(Canvas& canvas, int count) {
    for (int i = 0; i < count; ++i) canvas.NewLine();
}

void PrintHeader(Canvas& canvas) {
    PrintLine(canvas, kHeader1);
    PrintLine(canvas, kHeader2);
    PrintLine(canvas, std::string(148, '-'));
}

std::string EmployerLine(const InquirySource& source) {
    // The label's kind after its digit and hyphen, counted in letters.
    const Cp1251 label = Utf8ToCp1251(source.employerKindLabel);
    // The label is converted first so that offsets count letters: "1-Булстат" gives "Булстат". At
    // most ten letters are kept, and a label of two letters or fewer gives an empty kind.
    const Cp1251 kind = label.size() > 2 ? label.substr(2, 10) : Cp1251();
    return kEmployerLead + Cp1251ToUtf8(kind) + ") " + Cp1251ToUtf8(source.employerId) + ", " +
           Cp1251ToUtf8(source.employerName);
}

// A blank line closes each row's block, in the body font.
void EndBlock(Canvas& canvas) {
    // Each block switches to the detail font, and the loop prints the next DataLine without
    // setting a font, so restoring the body font here keeps every data line in it.
    canvas.SetFont(kBodyFont, kBodyPoints);
    PrintLine(canvas, " ");
}

dbf::DbfTable OpenTable(const InquirySource& source) {
    const std::filesystem::path path =
        PathOf(source.dataDir) / ActiveTableName(NotificationKind::Art62);
    return dbf::DbfTable(dbf::ResolveFileName(TextOf(path)), dbf::TableAccess::Read);
}

Document Finished(Canvas& canvas, const std::string& title) {
    Document document = canvas.Finish();
    document.title = title;
    document.mayPrint = true;
    document.maySave = false;
    return document;
}

}  // namespace

// Column widths follow kHeader1 and kHeader2. When every value fits its width, the pieces and
// their separators add up to 142 characters, inside the 148-dash rule; for example, 4 + 1 + 3 + 2
// + 10 covers the first three columns and their gaps.
Cp1251 DataLine(const dbf::DbfTable& t) {
    using namespace art62;
    // The three parts of a period are joined with no separator, so stored parts "05", "03" and
    // "12" print as "050312".
    const auto joined = [&](const char* a, const char* b, const char* c) {
        return Raw(t, a) + Raw(t, b) + Raw(t, c);
    };
    Cp1251 line;
    AppendRight(line, Raw(t, CorrectionCode), 4);
    line += ' ';
    AppendRight(line, Raw(t, DocumentType), 3);
    line += "  ";
    AppendRight(line, Raw(t, ContractDate), 10);
    line += ' ';
    AppendRight(line, Raw(t, BasisCode), 4);
    line += "   ";
    AppendRight(line, Raw(t, StartDate), 10);
    line += "   ";
    AppendRight(line, Raw(t, AgreementDate), 10);
    line += ' ';
    AppendRight(line, Raw(t, ChangeEffectiveDate), 14);
    line += ' ';
    AppendRight(line, Raw(t, LeaveDaysAgreed), 10);
    line += ' ';
    AppendRight(line, Raw(t, LeaveDaysUsed), 6);
    line += ' ';
    AppendRight(line, Raw(t, TerminationDate), 10);
    line += ' ';
    AppendRight(line, Raw(t, TerminationBasis), 8);
    line += ' ';
    AppendRight(line, joined(ServiceYears, ServiceMonths, ServiceDays), 8);
    line += ' ';
    AppendRight(line, joined(NonServiceYears, NonServiceMonths, NonServiceDays), 9);
    line += "    ";
    AppendRight(line, t.GetFieldString(Salary), 15);
    return line;
}

Document PersonHistory(const InquirySource& source, const PersonShown& person) {
    Canvas canvas = StartPage();
    canvas.RestoreFont(1);
    canvas.NewLine();
    canvas.SetFont(kBodyFont, kBodyPoints);
    canvas.Print(kHistoryHeading);
    NewLines(canvas, 3);
    PrintLine(canvas, EmployerLine(source));
    canvas.Print(kPersonLead + person.idKindEntry + ") " + person.id + ", " + person.firstName +
                 " " + person.middleName + " " + person.familyName);
    NewLines(canvas, 2);
    PrintHeader(canvas);

    dbf::DbfTable table = OpenTable(source);
    table.ShowDeleted(false);
    table.SetReadAhead(true);
    const int idField = table.FieldNumber(art62::EmployeeId);
    const Cp1251 wanted = Utf8ToCp1251(person.id);
    // The loop has no step of its own. The search call is its only progress, with `at` carried
    // from one call to the next, and the loop ends when the call finds no further row.
    for (std::uint32_t at = 0; table.SearchField(wanted, idField, 0, at);) {
        PrintLine(canvas, Cp1251ToUtf8(DataLine(table)));
        canvas.SaveFont(1);
        canvas.SetFont(kDetailFont, kDetailPoints);
        PrintLine(canvas, "Длъжност,професия: " + Utf8Of(table, art62::OccupationName));
        PrintLine(canvas, "КИД: " + Utf8Of(table, art62::ActivityName));
        PrintLine(canvas, "ЕКАТТЕ: " + Utf8Of(table, art62::SettlementName));
        PrintLine(canvas, "XML: " + Utf8Of(table, control::FileName));
        EndBlock(canvas);
        // Checked after each block: with 4 lines left, the history goes on a new page with the
        // header repeated; with 5, the next block starts on this page.
        if (canvas.LinesLeft() < kHistoryLinesNeeded) {
            canvas.NewPage();
            canvas.NewLine();
            PrintHeader(canvas);
        }
    }
    return Finished(canvas, "История за " + person.id);
}

Document UnsentList(const InquirySource& source) {
    Canvas canvas = StartPage();
    canvas.SetFont(kBodyFont, kBodyPoints);
    canvas.NewLine();
    canvas.Print(kUnsentHeading);
    NewLines(canvas, 2);
    canvas.Print(EmployerLine(source));
    NewLines(canvas, 2);
    PrintHeader(canvas);

    dbf::DbfTable table = OpenTable(source);
    table.ShowDeleted(false);
    // The walk runs backwards from the last row. With export marks 1, 1, 0, 0, 1 in rows 1 to 5,
    // row 5 is skipped, rows 4 and 3 are printed, and stepping back to exported row 2 stops it.
    table.GotoBottom();
    while (!table.Bof()) {
        if (Pending(table)) {
            PrintLine(canvas, Cp1251ToUtf8(DataLine(table)));
            canvas.SaveFont(1);
            canvas.SetFont(kDetailFont, kDetailPoints);
            PrintLine(canvas, Cp1251ToUtf8(Raw(table, art62::EmployeeId) + "  " +
                                           table.GetFieldString(art62::FirstName) + "  " +
                                           table.GetFieldString(art62::MiddleName) + "  " +
                                           table.GetFieldString(art62::FamilyName)));
            PrintLine(canvas, "Длъжност,професия: " + Utf8Of(table, art62::OccupationName));
            PrintLine(canvas, "КИД: " + Utf8Of(table, art62::ActivityName));
            PrintLine(canvas, "ЕКАТТЕ: " + Utf8Of(table, art62::SettlementName));
            EndBlock(canvas);
            // Unlike the history, a new page here gets no column header.
            if (canvas.LinesLeft() < kUnsentLinesNeeded) {
                canvas.NewPage();
                canvas.NewLine();
            }
        }
        table.Prior();
        // Only a row reached by stepping back ends the walk; at the first row
        // Prior stays put and the loop ends on Bof instead.
        if (!table.Bof() && !Pending(table)) break;
    }
    return Finished(canvas, "Справка неизпратени");
}

}  // namespace rvm::report
