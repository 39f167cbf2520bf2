#pragma once

#include <string>
#include <vector>

namespace rvm {

// The two kinds of notification, each with its own table.
enum class NotificationKind { Art62, Art123 };

// Column lists ("NAME;T;width;decimals") from which the program's tables
// are created, in file order.
const std::vector<std::string>& EmployerFieldSpecs();  // "firms.dbf", 20 columns
const std::vector<std::string>& Art62FieldSpecs();     // 53 columns
const std::vector<std::string>& Art123FieldSpecs();    // 22 columns

// The register before the three address columns were added.
const std::vector<std::string>& OldEmployerFieldSpecs();  // 17 columns

// Columns of the 2017 notification tables that are still read when they are
// carried over into the current layout.
namespace old62 {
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

// The control columns both generations share, by the same names.
const std::vector<std::string>& OldControlColumns();  // ERRFLAG ... DATETIME

}  // namespace rvm
