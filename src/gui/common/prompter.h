#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "core/base/user_message.h"
#include "core/error.h"

class QMessageBox;
class QPrinter;
class QWidget;

namespace rvm::gui {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// The captions of a question's Yes and No buttons, for a question whose text
// names its buttons otherwise than "Да" and "Не"; empty ones keep those.
struct ButtonLabels {
    QString yes, no;
};

// Everything the program says to the user or asks of them goes through one
// Prompter: message boxes, questions, a line of text, a file to open, a
// folder, the help page. The program shows Qt dialogs; the window tests put a
// scripted prompter in its place that records what was shown and answers from
// a queue.
class Prompter {
public:
    virtual ~Prompter() = default;

    // The answer is the button pressed; closing the box counts as Cancel, or
    // as No for a Yes/No question.
    virtual Answer Message(QWidget* parent, const QString& caption, const QString& text,
                           MessageIcon icon, MessageButtons buttons, Answer defaultButton) = 0;
    // A Yes/No question whose buttons read `labels`; a prompter that cannot
    // label its buttons asks it as a plain Yes/No message.
    virtual Answer Question(QWidget* parent, const QString& caption, const QString& text,
                            MessageIcon icon, Answer defaultButton, const ButtonLabels& labels) {
        (void)labels;
        return Message(parent, caption, text, icon, MessageButtons::YesNo, defaultButton);
    }
    // nullopt when the user cancels.
    virtual std::optional<QString> InputLine(QWidget* parent, const QString& caption,
                                             const QString& prompt, const QString& text) = 0;
    // `filter` in Qt's form ("(*.xml)"); empty when the user cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // Empty when the user cancels.
    virtual QString FolderName(QWidget* parent, const QString& title, const QString& folder) = 0;
    // A file to write, proposed as `path`; `filter` as above; empty when the
    // user cancels.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& path,
                                 const QString& filter) = 0;
    // The print dialog over `printer`, whose copy count and pages are the
    // offer; false when the user cancels.
    virtual bool PrintSetup(QWidget* parent, QPrinter& printer) = 0;
    // Opens the help page `file`, at the topic of `context` (0: its start).
    virtual void OpenHelp(const QString& file, int context) = 0;
};

// The prompter in use; the Qt one unless another has been installed.
Prompter& Prompt();
// Installs `prompter` (not owned) in place of the Qt one; nullptr goes back.
void SetPrompter(Prompter* prompter);

// The Qt dialogs.
class QtPrompter : public Prompter {
public:
    Answer Message(QWidget* parent, const QString& caption, const QString& text,
                   MessageIcon icon, MessageButtons buttons, Answer defaultButton) override;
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
};

// The message box QtPrompter shows, built but not shown (the screenshot tool
// photographs it). Button texts are set here rather than left to the
// translation, so that they read in Bulgarian on any system; `labels`
// replace those of Yes and No.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& caption,
                                             const QString& text, MessageIcon icon,
                                             MessageButtons buttons, Answer defaultButton,
                                             const ButtonLabels& labels = {});

// Shows the busy cursor over every window of the program while it lives, for
// work that keeps the user waiting. The Qt prompter still shows its boxes and
// dialogs with the arrow.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// ---- the common shapes -------------------------------------------------------

// A message with an OK button.
void Tell(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon);
// A Yes/No question; true for Yes.
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
              MessageIcon icon = MessageIcon::Question, Answer defaultButton = Answer::Yes);
// An error of the core, in an error box.
void ShowError(QWidget* parent, const QString& text);
// A message of the core.
void ShowUserMessage(QWidget* parent, const UserMessage& message);
// A sink that shows the core's messages over `parent`.
MessageSink MessagesTo(QWidget* parent);

// Runs an event handler's work: an error is shown with its message, a silent
// abort ends the work without a word. True when the work ran to its end.
template <typename Work>
bool Guarded(QWidget* parent, Work&& work) {
    try {
        work();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        ShowError(parent, QString::fromUtf8(e.what()));
    }
    return false;
}

// UTF-8 literal or std::string to QString and back.
inline QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
// Windows-1251 bytes of the core to QString and back.
QString FromCp1251(std::string_view cp1251);
std::string ToCp1251(const QString& text);

}  // namespace rvm::gui
