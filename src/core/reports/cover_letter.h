#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/globals.h"
#include "core/reports/report_document.h"
#include "core/reports/report_project.h"

// The cover letter that goes with a file for the agency: the parameters the
// program hands to the report "Letter62" of the project "qm.rav" beside the
// program, and the run that lays it out.

namespace rvm::report {

inline constexpr const char* kProjectFileName = "qm.rav";
inline constexpr const char* kLetterReport = "Letter62";
inline constexpr const char* kLetterTitle = "Преглед на придружително писмо";

// What the caller of the letter gives: three counts and two texts, UTF-8.
// An Art. 62 file passes its notifications as `r` and "0" for `k` and `z`;
// an Art. 123 file "0", its notifications, "0".
struct LetterCounts {
    std::string r, k, z, p5, persons;
};

// Every character followed by two blanks, the whole then trimmed: the
// digits of an identifier stand two blanks apart, to be read at a glance on
// paper ("121759222" -> "1  2  1  7  5  9  2  2  2"). Bytes are characters,
// as in the Windows-1251 values of the settings file.
std::string SpacedCharacters(std::string_view text);

// The twelve parameters of the letter, in the order they are handed over,
// from the active employer's settings and the caller's counts; UTF-8.
std::vector<Parameter> LetterParameters(const AppFolders& folders, const LetterCounts& counts);

// Opens AppDir + "qm.rav", hands over the parameters and lays out
// "Letter62", titled for the preview. rvm::Error naming the file when it is
// missing, unreadable or damaged, or lacks the report.
Document RenderLetter(const AppFolders& folders, const LetterCounts& counts);

}  // namespace rvm::report
