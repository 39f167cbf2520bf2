/*
 * Answers the program's prompts from queues a test fills beforehand and keeps a log of every
 * prompt shown. The constructor installs the object through SetPrompter and the destructor clears
 * it again with nullptr. Each prompt method first logs a Prompted entry through Record, then takes
 * the front of its own queue. An empty queue yields the default button, no line, or an empty
 * string.
 */
#include "gui/support/scripted_prompter.h"

namespace rvm::gui::test {

ScriptedPrompter::ScriptedPrompter() { SetPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { SetPrompter(nullptr); }

// The entry is logged before any queue is read, so onPrompt sees every prompt, including those
// with nothing queued.
void ScriptedPrompter::Record(const Prompted& p) {
    shown.push_back(p);
    if (onPrompt) onPrompt(p);
}

// Copies only the message entries, keeping the order in which they were shown.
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
    Record({Prompted::Kind::Message, caption, text, icon, buttons, defaultButton, {}, 0});
    // With no answers left and a default of Yes, the result is Yes.
    if (answers.empty()) return defaultButton;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompter::InputLine(QWidget*, const QString& caption,
                                                   const QString& prompt, const QString&) {
    Record({Prompted::Kind::InputLine, caption, prompt, {}, {}, {}, {}, 0});
    std::optional<QString> line;
    if (!lines.empty()) {
        line = lines.front();
        lines.pop_front();
    }
    return line;
}

QString ScriptedPrompter::OpenFileName(QWidget*, const QString& title, const QString&,
                                       const QString& filter) {
    Record({Prompted::Kind::OpenFile, title, {}, {}, {}, {}, filter, 0});
    if (files.empty()) return {};
    QString file = files.front();
    files.pop_front();
    return file;
}

QString ScriptedPrompter::FolderName(QWidget*, const QString& title, const QString&) {
    Record({Prompted::Kind::Folder, title, {}, {}, {}, {}, {}, 0});
    if (folders.empty()) return {};
    QString folder = folders.front();
    folders.pop_front();
    return folder;
}

void ScriptedPrompter::OpenHelp(const QString& file, int context) {
    // Help takes nothing from any queue; the file goes in the text slot and the context in the
    // last one.
    Record({Prompted::Kind::Help, {}, file, {}, {}, {}, {}, context});
}

}  // namespace rvm::gui::test
