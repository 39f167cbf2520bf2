// The report project file.
//
// A UTF-8 text file (a byte-order mark is allowed), read line by line. Blank
// lines and lines whose first non-blank character is ';' or '#' are comments.
// The first statement says what the file is:
//
//     rvm-report-project 1
//
// Then come components, each opened by a header in brackets naming its kind
// and its name:
//
//     [connection DataBase1]
//     connect | Data Source=data/NKPD2006.db;Mode=Read
//
//     [report Letter62]
//     title   | Придружително писмо
//     page    A4 portrait
//     font    body 12 | Times New Roman
//     font    head 12 bold | Times New Roman
//     text    25 40 head left | До {Addressee}
//     para    25 60 160 body justify | A paragraph that the painter breaks
//             | into lines; a line that starts with the bar goes on with the
//             | text of the line before, joined by one blank.
//     line    25 250 85 250 0.5
//     picture 25 10 70 36 ZefLogo
//     newpage
//
// A statement is a keyword, blank-separated values and, for those that carry
// a text, a bar followed by the text (one blank after the bar is dropped,
// blanks at the end of the line are not kept). Positions and sizes are in
// millimetres from the top left corner of the page as printed; a text's y is
// its baseline; line widths and font sizes are in points.
//
//   connect | TEXT              the connection text of a connection (checked;
//                               no report reads a database)
//   title | TEXT                the report's title (the preview's caption)
//   page SIZE ORIENTATION       SIZE: A4, A5, Letter or WIDTH HEIGHT in mm
//                               (portrait measures); portrait or landscape
//   font ROLE POINTS [bold] [italic] | FAMILY
//                               a named font for the items below
//   text X Y ROLE [left|right|centre] | TEXT
//                               one line; X is its left edge, right edge or
//                               centre
//   para X Y WIDTH ROLE [left|right|centre|justify] | TEXT
//                               a paragraph broken into lines within WIDTH
//   line X1 Y1 X2 Y2 [WIDTH]    a straight line, 0.5 pt unless given
//   picture LEFT TOP RIGHT BOTTOM NAME
//                               one of the program's pictures (ZefLogo,
//                               ZefLogoSmall)
//   newpage                     the items below go on a new page
//
// In texts {Name} is replaced by the value of the parameter Name
// when the report runs, {Pages} by the number of pages, and {{ and }} stand
// for the braces themselves. A report must say its page before its items and
// declare a font before an item uses it.

#include "core/reports/report_project.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "core/dbf/os_file.h"
#include "core/error.h"
#include "core/text/trim.h"

namespace rvm::report {

namespace {

constexpr double kMmPerInch = 25.4;

// Bounds that keep a damaged or hostile project from having the preview
// allocate gigabytes for a page or the painter break one endless word for
// ever; real reports stay far inside them.
constexpr double kLargestMm = 1200;  // a page side or a position; A0 is 1189 mm
constexpr double kLargestFontPoints = 200;
constexpr double kWidestLinePoints = 20;
constexpr int kMostPages = 100;
constexpr std::size_t kLongestWord = 200;  // characters

std::string FileName(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void Damaged(const std::string& path, int lineNo, const std::string& what) {
    throw Error(Format("Файлът с шаблоните на справките %s е повреден: ред %d: %s.",
                       FileName(path), lineNo, what));
}

// The blanks between the words of a statement and around it.
constexpr Blanks kBlanks = Blanks::SpaceTabOrCr;

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i], kBlanks)) ++i;
        const std::size_t start = i;
        while (i < s.size() && !IsBlank(s[i], kBlanks)) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The number of characters of the longest run of non-blanks in UTF-8 `s`.
std::size_t LongestWord(std::string_view s) {
    std::size_t longest = 0, run = 0;
    for (char c : s) {
        if (IsBlank(c, kBlanks) || c == '\n') {
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            longest = std::max(longest, ++run);
        }
    }
    return longest;
}

std::string TooLongWord() {
    return "дума от над " + std::to_string(kLongestWord) + " знака";
}

// True when every byte sequence of `s` is well-formed UTF-8: a file saved in
// another encoding, or a binary file under this name, is refused as damaged
// rather than printed as garbage.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (s.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

// Reads the statements of one file into a project; every complaint names the
// file and the line.
class ProjectReader {
public:
    ProjectReader(ReportProject& project, const std::string& path)
        : project_(project), path_(path) {}

    void Read(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        bool signed_ = false;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            const std::string_view line = text.substr(0, end);
            text.remove_prefix(std::min(end + 1, text.size()));
            ++lineNo_;
            if (line.find('\0') != std::string_view::npos || !IsUtf8(line))
                Fail("текстът не е в UTF-8");
            const std::string_view t = Trim(line, kBlanks);
            if (t.empty() || t.front() == ';' || t.front() == '#') continue;
            if (!signed_) {
                if (Words(t) != std::vector<std::string_view>{"rvm-report-project", "1"})
                    Fail("очаква се \"rvm-report-project 1\"");
                signed_ = true;
                continue;
            }
            ReadStatement(t);
        }
        if (!signed_) {
            lineNo_ = std::max(lineNo_, 1);
            Fail("файлът е празен");
        }
        FinishReport();
    }

private:
    using Statement = ReportProject::Statement;
    using Kind = Statement::Kind;

    [[noreturn]] void Fail(const std::string& what) const { Damaged(path_, lineNo_, what); }

    void ReadStatement(std::string_view t) {
        if (t.front() == '[') return Header(t);
        if (t.front() == '|') return Continuation(t);

        std::string_view values = t;
        std::string text;
        bool hasText = false;
        if (const std::size_t bar = t.find('|'); bar != std::string_view::npos) {
            values = t.substr(0, bar);
            std::string_view rest = t.substr(bar + 1);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            text = std::string(TrimRight(rest, kBlanks));
            hasText = true;
        }
        std::vector<std::string_view> words = Words(values);
        const std::string keyword(words.front());
        words.erase(words.begin());

        if (kind_ == Component::None) Fail("\"" + keyword + "\" преди първия компонент");
        if (kind_ == Component::Connection) {
            if (keyword != "connect") Fail("непознат ред на връзка \"" + keyword + "\"");
            NeedText(hasText, keyword);
            Count(words, 0, 0, keyword);
            return;
        }

        ReportProject::Report& report = project_.reports_.back();
        if (keyword == "title") {
            NeedText(hasText, keyword);
            Count(words, 0, 0, keyword);
            report.title = text;
        } else if (keyword == "page") {
            NoText(hasText, keyword);
            Page(report, words);
        } else if (keyword == "font") {
            NeedText(hasText, keyword);
            FontStatement(report, words, text);
        } else if (keyword == "text" || keyword == "para") {
            NeedText(hasText, keyword);
            NeedPage(report, keyword);
            TextStatement(report, words, std::move(text), keyword == "para");
        } else if (keyword == "line") {
            NoText(hasText, keyword);
            NeedPage(report, keyword);
            Count(words, 4, 5, keyword);
            Statement s{Kind::Line, lineNo_, {}, {}, {}};
            s.line = {Inches(words[0]), Inches(words[1]), Inches(words[2]), Inches(words[3]),
                      words.size() > 4 ? Number(words[4]) : 0.5};
            if (s.line.width < 0 || s.line.width > kWidestLinePoints)
                Fail("дебелината на линията е извън 0 до " + Whole(kWidestLinePoints) + " pt");
            report.statements.push_back(s);
        } else if (keyword == "picture") {
            NoText(hasText, keyword);
            NeedPage(report, keyword);
            Count(words, 5, 5, keyword);
            Statement s{Kind::Picture, lineNo_, {}, {}, {}};
            s.picture = {Inches(words[0]), Inches(words[1]), Inches(words[2]), Inches(words[3]),
                         std::string(words[4])};
            if (s.picture.right <= s.picture.left || s.picture.bottom <= s.picture.top)
                Fail("картината няма площ");
            report.statements.push_back(s);
        } else if (keyword == "newpage") {
            NoText(hasText, keyword);
            NeedPage(report, keyword);
            Count(words, 0, 0, keyword);
            if (++report.newPages >= kMostPages)
                Fail("справката има над " + std::to_string(kMostPages) + " страници");
            report.statements.push_back({Kind::NewPage, lineNo_, {}, {}, {}});
        } else {
            Fail("непознат ред \"" + keyword + "\"");
        }
        lastWasText_ = keyword == "text" || keyword == "para";
    }

    void Header(std::string_view t) {
        if (t.back() != ']') Fail("заглавието на компонент не завършва с \"]\"");
        const std::vector<std::string_view> words = Words(t.substr(1, t.size() - 2));
        if (words.size() != 2) Fail("компонентът се пише [вид име]");
        FinishReport();
        const std::string name(words[1]);
        const auto taken = [&](const auto& list, auto key) {
            return std::any_of(list.begin(), list.end(),
                               [&](const auto& item) { return key(item) == name; });
        };
        if (taken(project_.connections_, [](const auto& c) { return c; }) ||
            taken(project_.reports_, [](const auto& r) { return r.name; }))
            Fail("компонентът \"" + name + "\" е описан втори път");
        if (words[0] == "connection") {
            kind_ = Component::Connection;
            project_.connections_.push_back(name);
        } else if (words[0] == "report") {
            kind_ = Component::Report;
            ReportProject::Report report;
            report.name = name;
            project_.reports_.push_back(std::move(report));
        } else {
            Fail("непознат вид компонент \"" + std::string(words[0]) + "\"");
        }
        lastWasText_ = false;
    }

    void Continuation(std::string_view t) {
        if (!lastWasText_) Fail("продължение без текст преди него");
        std::string_view rest = t.substr(1);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        std::string& text = project_.reports_.back().statements.back().text.text;
        if (!text.empty() && !rest.empty()) text += ' ';
        text += rest;
        if (LongestWord(text) > kLongestWord) Fail(TooLongWord());
    }

    void FinishReport() {
        if (kind_ == Component::Report && project_.reports_.back().pageWidth == 0)
            Fail("справката \"" + project_.reports_.back().name + "\" няма ред page");
    }

    void Page(ReportProject::Report& report, const std::vector<std::string_view>& words) {
        Count(words, 2, 3, "page");
        double w = 0, h = 0;
        if (words.size() == 3) {
            w = Number(words[0]);
            h = Number(words[1]);
            if (w <= 0 || h <= 0) Fail("размерът на страницата трябва да е положителен");
            if (w > kLargestMm || h > kLargestMm)
                Fail("страницата е по-голяма от " + Whole(kLargestMm) + " mm");
        } else if (words[0] == "A4") {
            w = 210, h = 297;
        } else if (words[0] == "A5") {
            w = 148, h = 210;
        } else if (words[0] == "Letter") {
            w = 215.9, h = 279.4;
        } else {
            Fail("непознат размер на страница \"" + std::string(words[0]) + "\"");
        }
        const std::string_view orientation = words.back();
        if (orientation != "portrait" && orientation != "landscape")
            Fail("страницата е portrait или landscape");
        report.landscape = orientation == "landscape";
        if (report.landscape) std::swap(w, h);
        report.pageWidth = w / kMmPerInch;
        report.pageHeight = h / kMmPerInch;
    }

    void FontStatement(ReportProject::Report& report, const std::vector<std::string_view>& words,
                       const std::string& family) {
        Count(words, 2, 4, "font");
        if (family.empty()) Fail("шрифтът няма име");
        Font font{family, Number(words[1]), false, false};
        if (font.points <= 0) Fail("размерът на шрифта трябва да е положителен");
        if (font.points > kLargestFontPoints)
            Fail("шрифтът е по-голям от " + Whole(kLargestFontPoints) + " pt");
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "bold") font.bold = true;
            else if (words[i] == "italic") font.italic = true;
            else Fail("непознато свойство на шрифт \"" + std::string(words[i]) + "\"");
        }
        report.fonts[std::string(words[0])] = font;
    }

    void TextStatement(ReportProject::Report& report, const std::vector<std::string_view>& words,
                       std::string text, bool paragraph) {
        const char* keyword = paragraph ? "para" : "text";
        const std::size_t fixed = paragraph ? 4 : 3;
        Count(words, fixed, fixed + 1, keyword);
        Statement s{Kind::Text, lineNo_, {}, {}, {}};
        s.text.x = Inches(words[0]);
        s.text.y = Inches(words[1]);
        if (paragraph) {
            s.text.width = Inches(words[2]);
            if (s.text.width <= 0) Fail("ширината на абзаца трябва да е положителна");
        }
        const std::string_view role = words[fixed - 1];
        const auto font = report.fonts.find(role);
        if (font == report.fonts.end()) Fail("шрифтът \"" + std::string(role) + "\" не е описан");
        s.text.font = font->second;
        if (words.size() > fixed) {
            const std::string_view align = words[fixed];
            if (align == "left") s.text.align = Align::Left;
            else if (align == "right") s.text.align = Align::Right;
            else if (align == "centre" || align == "center") s.text.align = Align::Centre;
            else if (align == "justify" && paragraph) s.text.justify = true;
            else Fail("непознато подравняване \"" + std::string(align) + "\"");
        }
        if (LongestWord(text) > kLongestWord) Fail(TooLongWord());
        s.text.text = std::move(text);
        report.statements.push_back(std::move(s));
    }

    void NeedPage(const ReportProject::Report& report, const std::string& keyword) const {
        if (report.pageWidth == 0) Fail("\"" + keyword + "\" преди реда page");
    }
    void NeedText(bool hasText, const std::string& keyword) const {
        if (!hasText) Fail("\"" + keyword + "\" без текст след \"|\"");
    }
    void NoText(bool hasText, const std::string& keyword) const {
        if (hasText) Fail("\"" + keyword + "\" не приема текст след \"|\"");
    }
    void Count(const std::vector<std::string_view>& words, std::size_t least, std::size_t most,
               const std::string& keyword) const {
        if (words.size() < least || words.size() > most)
            Fail("\"" + keyword + "\" с " + std::to_string(words.size()) + " стойности");
    }
    double Number(std::string_view word) const {
        double value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size())
            Fail("\"" + std::string(word) + "\" не е число");
        return value;
    }
    double Inches(std::string_view mm) const {
        const double value = Number(mm);
        if (value < -kLargestMm || value > kLargestMm)
            Fail("\"" + std::string(mm) + "\" е извън ±" + Whole(kLargestMm) + " mm");
        return value / kMmPerInch;
    }
    static std::string Whole(double value) { return std::to_string(static_cast<int>(value)); }

    enum class Component { None, Connection, Report };

    ReportProject& project_;
    const std::string& path_;
    int lineNo_ = 0;
    Component kind_ = Component::None;
    bool lastWasText_ = false;
};

ReportProject ReportProject::Open(const std::string& path) {
    std::string bytes;
    switch (dbf::ReadRegularFile(path, bytes)) {
        case dbf::FileRead::Read: return Parse(bytes, path);
        case dbf::FileRead::Missing:
            throw Error(Format("Не е намерен файлът с шаблоните на справките %s.", FileName(path)));
        case dbf::FileRead::NotAFile:
            throw Error(Format("Файлът с шаблоните на справките %s не може да бъде прочетен: "
                               "това не е обикновен файл.",
                               FileName(path)));
        case dbf::FileRead::Unreadable: break;
    }
    throw Error(Format("Файлът с шаблоните на справките %s не може да бъде прочетен.",
                       FileName(path)));
}

ReportProject ReportProject::Parse(std::string_view text, const std::string& path) {
    ReportProject project;
    project.path_ = path;
    ProjectReader(project, path).Read(text);
    return project;
}

bool ReportProject::HasReport(std::string_view name) const {
    return std::any_of(reports_.begin(), reports_.end(),
                       [&](const Report& r) { return r.name == name; });
}

std::vector<std::string> ReportProject::ReportNames() const {
    std::vector<std::string> names;
    for (const Report& r : reports_) names.push_back(r.name);
    return names;
}

void ReportProject::SetParameter(std::string_view name, std::string value) {
    for (Parameter& p : parameters_)
        if (p.name == name) {
            p.value = std::move(value);
            return;
        }
    parameters_.push_back({std::string(name), std::move(value)});
}

namespace {

// The text with its {Name} marks replaced.
std::string Substitute(const std::string& text, const std::vector<Parameter>& parameters,
                       const std::string& path, int lineNo) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const std::size_t close = text.find('}', i);
        if (close == std::string::npos) Damaged(path, lineNo, "\"{\" без \"}\"");
        const std::string name = text.substr(i + 1, close - i - 1);
        if (name == "Pages") {
            out += kTotalPages;
        } else {
            const auto p = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const Parameter& q) { return q.name == name; });
            if (p == parameters.end())
                Damaged(path, lineNo, "непознат параметър {" + name + "}");
            out += p->value;
        }
        i = close;
    }
    return out;
}

}  // namespace

Document ReportProject::Run(std::string_view name) const {
    const auto report = std::find_if(reports_.begin(), reports_.end(),
                                     [&](const Report& r) { return r.name == name; });
    if (report == reports_.end())
        throw Error(Format("Във файла с шаблоните на справките %s няма справка \"%s\".",
                           FileName(path_), name));
    Document doc;
    doc.title = report->title;
    doc.landscape = report->landscape;
    doc.pageWidth = report->pageWidth;
    doc.pageHeight = report->pageHeight;
    doc.pages.emplace_back();
    for (const Statement& s : report->statements) {
        switch (s.kind) {
            case Statement::Kind::Text: {
                TextItem item = s.text;
                item.text = Substitute(s.text.text, parameters_, path_, s.lineNo);
                if (LongestWord(item.text) > kLongestWord)
                    Damaged(path_, s.lineNo, TooLongWord() + " след попълването на параметрите");
                doc.pages.back().texts.push_back(std::move(item));
                break;
            }
            case Statement::Kind::Line: doc.pages.back().lines.push_back(s.line); break;
            case Statement::Kind::Picture: doc.pages.back().pictures.push_back(s.picture); break;
            case Statement::Kind::NewPage: doc.pages.emplace_back(); break;
        }
    }
    return doc;
}

}  // namespace rvm::report
