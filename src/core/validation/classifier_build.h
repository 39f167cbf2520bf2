#pragma once

#include <string>
#include <vector>

// Makes the classifier database from the CSV files kept with the sources, so
// that the shipped file is always reproducible and a user can rebuild it from
// newer lists:
//
//   ekatte.csv             -> ekatte1         (ekatte, type, name, obstina, oblast)
//   nkpd.csv               -> nkpd2006        (code, name)
//   kid2008.csv            -> Contracts_nkid  (code, name)
//   contract_basis.csv     -> reason62        (code, name)
//   termination_basis.csv  -> reason62x       (code, name)
//
// A CSV column may also carry the database column's own name (nkpd_id,
// naimenovanie, Name1, ...), compared without regard to case.

namespace rvm {

struct ClassifierTableCount {
    std::string table;
    int rows;
};

// Writes `outPath` anew (through a temporary file beside it, so a failed
// build leaves any earlier database in place) and returns the rows written
// per table. Throws rvm::Error naming the file at fault.
std::vector<ClassifierTableCount> BuildClassifierDb(const std::string& outPath,
                                                    const std::string& csvFolder);

}  // namespace rvm
