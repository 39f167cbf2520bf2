#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "gui/common/prompter.h"

namespace rvm::gui::test {

// What the program showed or asked.
struct Prompted {
    enum class Kind { Message, InputLine, OpenFile, Folder, Help, SaveFile, Print };
    Kind kind;
    QString caption;  // the caption or title
    QString text;     // the message, prompt or help file
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    Answer defaultButton = Answer::Ok;
    QString filter;   // file dialogs
    int helpContext = 0;
    int copies = 0;   // the copy count the print dialog offered
    ButtonLabels labels = {};  // a question's own button captions; empty: "Да"/"Не"
};

// The prompter of the window tests: records everything and answers from
// queues, one entry per prompt the test expects. A prompt with nothing left
// in its queue fails the test (and is answered as if its box were closed);
// so does an entry that no prompt took. Opening the help page asks nothing
// and is only recorded. Installed for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> lines;  // nullopt: cancelled
    std::deque<QString> files;                 // empty: cancelled
    std::deque<QString> folders;               // empty: cancelled
    std::deque<QString> saveFiles;             // empty: cancelled
    // A print dialog is answered by printing into this PDF file (the copy
    // count as offered); empty: cancelled.
    std::deque<QString> printTo;
    // Runs while a prompt is "on screen", to look at the windows then.
    std::function<void(const Prompted&)> onPrompt;

    std::vector<Prompted> shown;
    std::vector<Prompted> Messages() const;
    // The texts of the messages, in order.
    QStringList MessageTexts() const;

    Answer Message(QWidget* parent, const QString& caption, const QString& text,
                   MessageIcon icon, MessageButtons buttons, Answer defaultButton) override;
    // Recorded as a Yes/No message with its labels.
    Answer Question(QWidget* parent, const QString& caption, const QString& text,
                    MessageIcon icon, Answer defaultButton, const ButtonLabels& labels) override;
    std::optional<QString> InputLine(QWidget* parent, const QString& caption,
                                     const QString& prompt, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString FolderName(QWidget* parent, const QString& title, const QString& folder) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& path,
                         const QString& filter) override;
    bool PrintSetup(QWidget* parent, QPrinter& printer) override;
    void OpenHelp(const QString& file, int context) override;

private:
    void Record(const Prompted& p);
    Answer Answered(const Prompted& p);
    // Fails the running test once, naming what was not expected.
    void Unexpected(const QString& what);
};

}  // namespace rvm::gui::test
