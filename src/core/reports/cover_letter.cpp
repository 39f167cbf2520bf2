/*
 * Fills in the cover-letter report. LetterParameters gathers the active employer's settings and
 * the caller's counts as named parameters, converting the settings from Windows-1251 to UTF-8.
 * RenderLetter opens the project file in the program folder, sets those parameters and runs the
 * letter report.
 */
#include "core/reports/cover_letter.h"

#include "core/employers/active_employer.h"
#include "core/text/cp1251.h"
#include "core/text/trim.h"

namespace rvm::report {

std::string SpacedCharacters(std::string_view text) {
    std::string spaced;
    for (char c : text) {
        spaced += c;
        spaced += "  ";
    }
    // Trim drops the two blanks left after the last character: "12" becomes "1  2  " and then "1
    // 2".
    return std::string(Trim(spaced));
}

std::vector<Parameter> LetterParameters(const AppFolders& folders, const LetterCounts& counts) {
    const AuthorisedPerson person = AuthorisedPersonForReports(folders);
    return {
        {"BossName", Cp1251ToUtf8(Representative(folders))},
        {"OwnerName", Cp1251ToUtf8(ActiveEmployerName(folders))},
        {"OwnerNo", Cp1251ToUtf8(SpacedCharacters(ActiveEmployerId(folders)))},
        {"AddressK", Cp1251ToUtf8(CorrespondenceAddress(folders))},
        {"Address8", Cp1251ToUtf8(Art8Address(folders))},
        {"r", counts.r},
        {"k", counts.k},
        {"z", counts.z},
        {"p5", counts.p5},
        {"persons", counts.persons},
        {"EmployeeName", Cp1251ToUtf8(person.fullName)},
        {"EmployeeEgn", Cp1251ToUtf8(SpacedCharacters(person.egn))},
    };
}

Document RenderLetter(const AppFolders& folders, const LetterCounts& counts) {
    ReportProject project = ReportProject::Open(folders.AppDir() + kProjectFileName);
    for (Parameter& p : LetterParameters(folders, counts))
        project.SetParameter(p.name, std::move(p.value));
    Document letter = project.Run(kLetterReport);
    letter.title = kLetterTitle;
    // Saving proposes this name instead of the title.
    letter.fileName = "Придружително писмо";
    return letter;
}

}  // namespace rvm::report
