#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/reports/report_document.h"

// The report project file "qm.rav" beside the program: a few named
// components, database connections and reports, each a page layout of texts,
// paragraphs, lines and pictures in which {Name} stands for a parameter the
// program hands over before the run. The format is plain UTF-8 text with one
// statement a line, so that a user can reword the cover letter in any text
// editor; report_project.cpp describes it in full.

namespace rvm::report {

// A named text handed to a report ("OwnerName" -> the employer's name).
struct Parameter {
    std::string name;
    std::string value;  // UTF-8
};

class ReportProject {
public:
    // Reads and checks the file. A missing, unreadable or damaged file is an
    // rvm::Error whose message names the file (and the line at fault).
    static ReportProject Open(const std::string& path);
    // The same from text already read; `path` only names it in messages.
    static ReportProject Parse(std::string_view text, const std::string& path);

    const std::string& Path() const { return path_; }

    bool HasReport(std::string_view name) const;
    std::vector<std::string> ReportNames() const;

    // A parameter set again replaces its value and keeps its place.
    void SetParameter(std::string_view name, std::string value);
    const std::vector<Parameter>& Parameters() const { return parameters_; }

    // Lays the report out with the parameters set so far. An rvm::Error when
    // the project has no such report or the layout names a parameter that
    // was not set.
    Document Run(std::string_view report) const;

private:
    // One line of a report's layout, as read; its text still holds the
    // {Name} marks.
    struct Statement {
        enum class Kind { Text, Line, Picture, NewPage };
        Kind kind = Kind::Text;
        int lineNo = 0;
        TextItem text;
        LineItem line;
        PictureItem picture;
    };
    struct Report {
        std::string name;
        std::string title;
        bool landscape = false;
        double pageWidth = 0, pageHeight = 0;  // inches, as printed
        std::map<std::string, Font, std::less<>> fonts;
        std::vector<Statement> statements;
        int newPages = 0;
    };
    friend class ProjectReader;

    std::string path_;
    std::vector<std::string> connections_;  // names
    std::vector<Report> reports_;
    std::vector<Parameter> parameters_;
};

}  // namespace rvm::report
