/*
 * Stands in for the program's prompter during GUI tests: while the object lives it is the
 * installed prompter, and each prompt is recorded in `shown` and answered from the queue scripted
 * for its kind. A prompt with nothing left in its queue, or answers still unused at destruction,
 * fails the test through Unexpected, unless the test has already failed. Message boxes and
 * questions share the `answers` queue; help requests are only recorded.
 */
#include "support/gui/scripted_prompter.h"

#include <QPrinter>
#include <QTest>

namespace rvm::gui::test {
namespace {

// The next scripted entry, or nullopt when the queue is empty.
template <typename T>
std::optional<T> Take(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

}  // namespace

ScriptedPrompter::ScriptedPrompter() { SetPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() {
    SetPrompter(nullptr);
    // Counts what every queue still holds after the prompter is uninstalled: two unused answers
    // and one unused file give "3 scripted answer(s) that no prompt took".
    const std::size_t left = answers.size() + lines.size() + files.size() + folders.size() +
                             saveFiles.size() + printTo.size();
    if (left > 0)
        Unexpected(QStringLiteral("%1 scripted answer(s) that no prompt took").arg(left));
}

void ScriptedPrompter::Unexpected(const QString& what) {
    // A test that has already failed says why; a second failure would hide it.
    if (QTest::currentTestFailed()) return;
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

void ScriptedPrompter::Record(const Prompted& p) {
    shown.push_back(p);
    // Recorded before any answer is taken, so onPrompt and `shown` see a prompt even when it is
    // unscripted.
    if (onPrompt) onPrompt(p);
}

std::vector<Prompted> ScriptedPrompter::Messages() const {
    std::vector<Prompted> out;
    for (const auto& p : shown)
        if (p.kind == Prompted::Kind::Message) out.push_back(p);
    return out;
}

QStringList ScriptedPrompter::MessageTexts() const {
    QStringList out;
    for (const auto& p : Messages()) out << p.text;
    return out;
}

Answer ScriptedPrompter::Message(QWidget*, const QString& caption, const QString& text,
                                 MessageIcon icon, MessageButtons buttons, Answer defaultButton) {
    return Answered({Prompted::Kind::Message, caption, text, icon, buttons, defaultButton, {}, 0});
}

Answer ScriptedPrompter::Question(QWidget*, const QString& caption, const QString& text,
                                  MessageIcon icon, Answer defaultButton,
                                  const ButtonLabels& labels) {
    // A question is recorded as a Message with YesNo buttons, so Messages() and MessageTexts()
    // include questions, and it draws from the same answers queue.
    Prompted p{Prompted::Kind::Message, caption, text, icon, MessageButtons::YesNo,
               defaultButton, {}, 0};
    p.labels = labels;
    return Answered(p);
}

Answer ScriptedPrompter::Answered(const Prompted& p) {
    Record(p);
    if (std::optional<Answer> answer = Take(answers)) return *answer;
    Unexpected(QStringLiteral("unscripted message \"%1\": %2").arg(p.caption, p.text));
    // Unscripted, it answers No for YesNo, Ok for Ok, and Cancel for any other buttons.
    return p.buttons == MessageButtons::YesNo ? Answer::No
           : p.buttons == MessageButtons::Ok  ? Answer::Ok
                                              : Answer::Cancel;
}

std::optional<QString> ScriptedPrompter::InputLine(QWidget*, const QString& caption,
                                                   const QString& prompt, const QString&) {
    Record({Prompted::Kind::InputLine, caption, prompt, {}, {}, {}, {}, 0});
    // The outer optional tells whether a line was scripted; an inner nullopt scripts a cancelled
    // input.
    if (std::optional<std::optional<QString>> line = Take(lines)) return *line;
    Unexpected(QStringLiteral("unscripted line \"%1\": %2").arg(caption, prompt));
    return std::nullopt;
}

QString ScriptedPrompter::OpenFileName(QWidget*, const QString& title, const QString&,
                                       const QString& filter) {
    Record({Prompted::Kind::OpenFile, title, {}, {}, {}, {}, filter, 0});
    if (std::optional<QString> file = Take(files)) return *file;
    Unexpected(QStringLiteral("unscripted file choice \"%1\"").arg(title));
    return {};
}

QString ScriptedPrompter::FolderName(QWidget*, const QString& title, const QString&) {
    Record({Prompted::Kind::Folder, title, {}, {}, {}, {}, {}, 0});
    if (std::optional<QString> folder = Take(folders)) return *folder;
    Unexpected(QStringLiteral("unscripted folder choice \"%1\"").arg(title));
    return {};
}

QString ScriptedPrompter::SaveFileName(QWidget*, const QString& title, const QString& path,
                                       const QString& filter) {
    Record({Prompted::Kind::SaveFile, title, path, {}, {}, {}, filter, 0});
    if (std::optional<QString> file = Take(saveFiles)) return *file;
    Unexpected(QStringLiteral("unscripted file to save \"%1\"").arg(title));
    return {};
}

bool ScriptedPrompter::PrintSetup(QWidget*, QPrinter& printer) {
    // The printer's copy count is recorded as it stands when the dialog would open.
    Prompted p{Prompted::Kind::Print, {}, {}, {}, {}, {}, {}, 0};
    p.copies = printer.copyCount();
    Record(p);
    std::optional<QString> file = Take(printTo);
    if (!file) Unexpected(QStringLiteral("unscripted print dialog"));
    // A scripted empty name cancels printing without failing the test; any other name prints to
    // that file as PDF.
    if (!file || file->isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*file);
    return true;
}

void ScriptedPrompter::OpenHelp(const QString& file, int context) {
    // Only recorded: no queue is read, so help needs no script.
    Record({Prompted::Kind::Help, {}, file, {}, {}, {}, {}, context});
}

}  // namespace rvm::gui::test
