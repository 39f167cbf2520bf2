/*
 * Names the columns of the notification tables: the current Art. 62 and Art. 123 layouts, the
 * control columns both end with, and the old layouts' columns still read by migration. It also
 * declares the column lists tables are created from. Each name matches an entry of those lists in
 * layouts.cpp, so a column renamed in one place must be renamed in the other.
 */
#pragma once

#include <string>
#include <vector>

namespace rvm {

// The two kinds of notification, each with its own table.
enum class NotificationKind { Art62, Art123 };

// Column lists ("NAME;T;width;decimals") from which the program's tables
// are created, in file order.
const std::vector<std::string>& EmployerFieldSpecs();  // "firms.dbf", 20 columns
// Of these 53, the 46 before ErrFlag are article columns and the last 7 are control columns.
const std::vector<std::string>& Art62FieldSpecs();     // 53 columns
// 15 article columns, then the same 7 control columns.
const std::vector<std::string>& Art123FieldSpecs();    // 22 columns

// The register before the three address columns were added.
const std::vector<std::string>& OldEmployerFieldSpecs();  // 17 columns

// Columns of the current Art. 62 table by what they hold; the printed field
// number is the number in the column name.
namespace art62 {
// Current F1 has no old counterpart; the old numbering starts one lower, so old F1 feeds current
// F2.
inline constexpr const char* RelationshipKind = "F1";
inline constexpr const char* CorrectionCode = "F2";
inline constexpr const char* DocumentType = "F3";
inline constexpr const char* EmployerId = "F4";
// Filled from old F3FLAG during migration.
inline constexpr const char* EmployerIdKind = "F4A";
inline constexpr const char* EmployeeId = "F5";
inline constexpr const char* EmployeeIdKind = "F6";
inline constexpr const char* FirstName = "F7";
inline constexpr const char* MiddleName = "F8";
inline constexpr const char* FamilyName = "F9";
inline constexpr const char* ContractDate = "F10";
// F11, F13, F13A, F14, F16A, F17, F20, F23 to F25 and F28 to F33, like F1, get no value from an
// old table.
inline constexpr const char* AppointmentActNo = "F11";
inline constexpr const char* BasisCode = "F12";
inline constexpr const char* RankCode = "F13";
inline constexpr const char* RankName = "F13A";
inline constexpr const char* StartDate = "F14";
inline constexpr const char* Term = "F15";
inline constexpr const char* AgreementDate = "F16";
inline constexpr const char* ChangeEffectiveDate = "F16A";
inline constexpr const char* ChangeActNo = "F17";
inline constexpr const char* Salary = "F18";
// The code column F19 comes before its name F19A here, while in the old layout the name (F18)
// precedes the code (F19).
inline constexpr const char* OccupationCode = "F19";
inline constexpr const char* OccupationName = "F19A";
inline constexpr const char* PositionCode = "F20";
inline constexpr const char* ActivityCode = "F21";
inline constexpr const char* ActivityName = "F21A";
inline constexpr const char* SettlementCode = "F22";
inline constexpr const char* SettlementName = "F22A";
inline constexpr const char* WorkingTimeCode = "F23";
inline constexpr const char* WorkingTimeLength = "F23A";
inline constexpr const char* LeaveDaysAgreed = "F24";
inline constexpr const char* LeaveDaysUsed = "F25";
inline constexpr const char* TerminationDate = "F26";
inline constexpr const char* TerminationBasis = "F27";
inline constexpr const char* CompensationDate222Para2 = "F28";
inline constexpr const char* CompensationDate222Para3 = "F29";
// Each service length takes three two-character columns, for years, months and days; F31 and F32
// follow the same pattern.
inline constexpr const char* ServiceYears = "F30";
inline constexpr const char* ServiceMonths = "F30M";
inline constexpr const char* ServiceDays = "F30D";
inline constexpr const char* NonServiceYears = "F31";
inline constexpr const char* NonServiceMonths = "F31M";
inline constexpr const char* NonServiceDays = "F31D";
inline constexpr const char* CivilServiceYears = "F32";
inline constexpr const char* CivilServiceMonths = "F32M";
inline constexpr const char* CivilServiceDays = "F32D";
inline constexpr const char* Garnishment = "F33";
}  // namespace art62

// Columns of the current Art. 123 table.
namespace art123 {
// Current Art. 123 F1 has no old counterpart; migration fills F2 to F10, F13, F14 and F14A.
inline constexpr const char* RelationshipKind = "F1";
inline constexpr const char* CorrectionCode = "F2";
inline constexpr const char* ChangeBasis = "F3";
inline constexpr const char* PreviousEmployer = "F4";
inline constexpr const char* NewEmployer = "F5";
inline constexpr const char* PersonId = "F6";
inline constexpr const char* PersonIdKind = "F7";
inline constexpr const char* FirstName = "F8";
inline constexpr const char* MiddleName = "F9";
inline constexpr const char* FamilyName = "F10";
inline constexpr const char* ContractDate = "F11";
inline constexpr const char* BasisCode = "F12";
inline constexpr const char* ChangeDate = "F13";
inline constexpr const char* SettlementCode = "F14";
inline constexpr const char* SettlementName = "F14A";
}  // namespace art123

// The control columns at the end of both current tables.
namespace control {
// The same names occur in old and current tables: migration maps each of the first six onto itself
// and throws if the old table lacks one.
inline constexpr const char* ErrFlag = "ErrFlag";
inline constexpr const char* ErrLine = "ErrLine";
inline constexpr const char* ErrCodes = "ErrCodes";
inline constexpr const char* IntId = "IntID";
inline constexpr const char* Exported = "Exported";
inline constexpr const char* DateTime = "DateTime";
// Not mapped by migration; the rows it carries over get MigratedRowsFileName here.
inline constexpr const char* FileName = "Filename";
}  // namespace control

// Columns of the 2017 notification tables that are still read when they are
// carried over into the current layout.
namespace old62 {
// Old names paired with current ones in the migration maps; the numbers differ, so a value moves
// columns, e.g. old F1 to current F2 and old F14 to F18.
inline constexpr const char* CorrectionCode = "F1";
inline constexpr const char* DocumentType = "F2";
inline constexpr const char* EmployerId = "F3";
inline constexpr const char* EmployerIdKind = "F3FLAG";
inline constexpr const char* EmployeeId = "F4";
inline constexpr const char* EmployeeIdKind = "F5";
inline constexpr const char* FirstName = "F6";
inline constexpr const char* MiddleName = "F7";
inline constexpr const char* FamilyName = "F8";
inline constexpr const char* BasisCode = "F9";
inline constexpr const char* SettlementCode = "F10";
inline constexpr const char* ContractDate = "F11";
inline constexpr const char* Salary = "F14";
inline constexpr const char* Term = "F15";
inline constexpr const char* OccupationName = "F18";
inline constexpr const char* OccupationCode = "F19";
inline constexpr const char* ActivityName = "F20";
inline constexpr const char* ActivityCode = "F21";
inline constexpr const char* TerminationDate = "F22";
inline constexpr const char* SettlementName = "F26";
inline constexpr const char* AgreementDate = "F27";
inline constexpr const char* TerminationBasis = "F28";
}  // namespace old62

namespace old123 {
// Old F6, F7 and F13 are not read, and old F8 to F12 feed current F6 to F10, two lower.
inline constexpr const char* CorrectionCode = "F1";
inline constexpr const char* ChangeBasis = "F2";
inline constexpr const char* PreviousEmployer = "F3";
inline constexpr const char* NewEmployer = "F4";
inline constexpr const char* ChangeDate = "F5";
inline constexpr const char* PersonId = "F8";
inline constexpr const char* PersonIdKind = "F9";
inline constexpr const char* FirstName = "F10";
inline constexpr const char* MiddleName = "F11";
inline constexpr const char* FamilyName = "F12";
inline constexpr const char* SettlementCode = "F14";
inline constexpr const char* SettlementName = "F15";
}  // namespace old123

}  // namespace rvm
