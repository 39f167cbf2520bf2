#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/globals.h"
#include "core/base/user_message.h"
#include "core/text/cp1251.h"

namespace rvm {

namespace dbf {
class DbfDataSet;
}

// One row of the employer register "firms.dbf". An employer is identified by
// the pair (ono, onoflag).
struct EmployerRow {
    Cp1251 intcnt, oname, ono, onoflag, city, postcode, address, phone, fax, td;
    Cp1251 name1, name2, name3, egn, flagegn, idcdno, idcddate;
    Cp1251 bossname, addressk, address8;
};

std::string EmployerRegisterPath(const AppFolders& folders);

// The live rows in file order, for the employer selection. Columns a register
// of an older layout lacks read as empty.
std::vector<EmployerRow> ListEmployers(const AppFolders& folders);

// Opens `view` over the register as the employer selection lists it: shared,
// read-only, without character translation.
void OpenEmployerRegisterView(const AppFolders& folders, dbf::DbfDataSet& view);
// The row `view` stands on; columns a register of an older layout lacks read
// as empty.
EmployerRow CurrentEmployerRow(const dbf::DbfDataSet& view);

// The row whose ONO and ONOFLAG equal the values exactly (as the columns would
// hold them: cut to the column's width, trailing blanks dropped).
std::optional<EmployerRow> FindEmployer(const AppFolders& folders, const Cp1251& ono,
                                        const Cp1251& onoFlag);

// Marks the employer's row deleted; false when there is none.
bool DeleteEmployer(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag);

// Writes every column but INTCNT into the employer's row, appending a row
// when the employer is not registered yet.
void WriteEmployer(const AppFolders& folders, const EmployerRow& row);

// ---- export counters --------------------------------------------------------
//
// The active employer's counter lives in the settings file; the counter of an
// employer that is not active lives in its register row's INTCNT as text.
// Register rows are always found by the exact pair (identifier, kind), never by
// a part of the identifier and never by the identifier alone, so a counter is
// never written into another employer's row.

// Stores `counter`, five digits, in INTCNT of the employer's row. Nothing when
// the register has no rows; when the employer is not in it, `sink` is told and
// nothing is written.
void StoreCounterTextToRegister(const AppFolders& folders, const Cp1251& ono,
                                const Cp1251& onoFlag, const std::string& counter,
                                const MessageSink& sink);

// The INTCNT of the employer's row as a counter (0 when empty); nullopt, with
// `sink` told, when the employer is not in the register.
std::optional<int> RegisterCounter(const AppFolders& folders, const Cp1251& ono,
                                   const Cp1251& onoFlag, const MessageSink& sink);

// Stores `value` in INTCNT of the employer's row; `sink` is told when there
// is no such row.
void SetFirmsMaxNo(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag,
                   const std::string& value, const MessageSink& sink);

// The `column` of the last exported row (Exported "1") of DataDir + tableName
// + ".DBF", trailing blanks removed; "00000" when no row is exported.
std::string LastExportedId(const AppFolders& folders, const std::string& tableName,
                           const std::string& column);

// Whether the employer's counters agree with its highest exported file number.
bool CounterInStep(const AppFolders& folders, const Cp1251& ono, const Cp1251& onoFlag);

// The start-up agreement of the active employer's counters. Returns true when
// it had to change them. A file number that is not a number raises an error.
bool AgreeCounters(const AppFolders& folders, const MessageSink& sink);

}  // namespace rvm
