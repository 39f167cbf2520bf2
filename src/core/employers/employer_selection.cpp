/*
 * Turns a row picked from the employer list into an EmployerChoice. The active employer and rows
 * whose identifier or kind hold non-digits are refused with a warning. A row no longer found by
 * its exact (ono, onoflag) pair keeps the default NotFound outcome. A found row fills the
 * parameters and the firm name from the register's freshly read copy rather than from the picked
 * row.
 */
#include "core/employers/employer_selection.h"

#include "core/employers/active_employer.h"
#include "core/validation/value_checks.h"

namespace rvm {

EmployerChoice ChooseEmployer(const AppFolders& folders, const EmployerRow& row,
                              const MessageSink& sink) {
    EmployerChoice choice;
    if (row.ono == ActiveEmployerId(folders)) {
        Tell(sink, {"Грешка", "Не може да избирате текущата фирма", UserMessage::Icon::Warning});
        choice.outcome = EmployerChoice::Outcome::Refused;
        return choice;
    }
    // Its identifier and kind would name the table files to activate.
    if (HasNonDigit(row.ono) || HasNonDigit(row.onoflag)) {
        Tell(sink, {"Грешка",
                    "Булстат/ЕГН/ЛНЧ \"" + Cp1251ToUtf8(row.ono) + "\" (инд. \"" +
                        Cp1251ToUtf8(row.onoflag) +
                        "\") в списъка на работодателите съдържа знаци, които не са цифри. "
                        "Този работодател не може да бъде избран.",
                    UserMessage::Icon::Warning});
        choice.outcome = EmployerChoice::Outcome::Refused;
        return choice;
    }
    std::optional<EmployerRow> found = FindEmployer(folders, row.ono, row.onoflag);
    // The choice still carries its default outcome NotFound, with empty values and name.
    if (!found) return choice;
    choice.outcome = EmployerChoice::Outcome::Filled;
    // Values come from the row just read, so changes made to the register since the list was read
    // are used.
    choice.values = ParametersFromRow(*found);
    choice.firmName = found->oname;
    return choice;
}

}  // namespace rvm
