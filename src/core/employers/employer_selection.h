#pragma once

#include <optional>

#include "core/base/globals.h"
#include "core/base/user_message.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"

namespace rvm {

// The employer selection: the register listed for picking (ListEmployers) and
// what a pick puts into the parameters dialog.
struct EmployerChoice {
    enum class Outcome {
        Refused,   // the active employer, or a row whose identifier or kind is
                   // not digits, was picked; the selection stays open
        NotFound,  // the row is no longer in the register; nothing is filled
        Filled,    // `values` go into the dialog, Edit13 and ComboBox1 are
                   // disabled and LabelFirmName shows `firmName`
    };
    Outcome outcome = Outcome::NotFound;
    EmployerParameters values;
    Cp1251 firmName;
};

// Picking `row` from the list. Only the identifier is compared with the active
// employer's, not its kind. A row whose identifier or kind holds anything but
// digits is refused with a message: they would name its table files.
EmployerChoice ChooseEmployer(const AppFolders& folders, const EmployerRow& row,
                              const MessageSink& sink);

}  // namespace rvm
