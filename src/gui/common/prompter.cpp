/*
 * Routes every box and dialog through one Prompter, the Qt one unless another has been installed,
 * and builds the Qt message boxes with Bulgarian button texts. BuildMessageBox maps the icon and
 * button set to Qt's, relabels each button present from kButtons or the caller's labels, and sets
 * the default and Escape buttons. Ask then runs the box and maps the pressed standard button back
 * to an Answer. Each dialog runs under ArrowWhileAsking, so a box raised under a BusyCursor shows
 * the arrow until it closes. Tell, AskYesNo, ShowError and ShowUserMessage all go through
 * Prompt(), so an installed prompter sees them too.
 */
#include "gui/common/prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

#include "core/text/cp1251.h"
#include "gui/common/help.h"
#include "gui/common/window_title.h"

namespace rvm::gui {
namespace {

// Not owned; while it is null, Prompt() falls back to the function-local QtPrompter, which is
// built on its first use.
Prompter* installed = nullptr;

QtPrompter& QtOne() {
    static QtPrompter prompter;
    return prompter;
}

// A box that appears during busy work (a message of the work itself) is
// answered with the arrow, not the busy cursor.
class ArrowWhileAsking {
public:
    // Pushes the arrow only when some override cursor, such as a BusyCursor's, is already active,
    // and remembers that. The destructor then pops exactly the cursor it pushed and leaves the
    // busy one in place.
    ArrowWhileAsking() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
        if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (pushed_) QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

private:
    bool pushed_;
};

// MessageIcon::None, and any value outside the listed cases, falls through to QMessageBox::NoIcon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonText {
    QMessageBox::StandardButton button;
    Answer answer;
    const char* text;
};

// Both building and reading a box walk this table. A button added to Standard() without a row here
// keeps Qt's text, and pressing it reads as the set's negative answer.
const ButtonText kButtons[] = {
    {QMessageBox::Ok, Answer::Ok, "OK"},
    {QMessageBox::Cancel, Answer::Cancel, "Отказ"},
    {QMessageBox::Yes, Answer::Yes, "Да"},
    {QMessageBox::No, Answer::No, "Не"},
};

// MessageButtons::Ok, and any value outside the listed cases, gives a single OK button.
QMessageBox::StandardButtons Standard(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

}  // namespace

Prompter& Prompt() { return installed ? *installed : QtOne(); }

void SetPrompter(Prompter* prompter) { installed = prompter; }

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& caption,
                                             const QString& text, MessageIcon icon,
                                             MessageButtons buttons, Answer defaultButton,
                                             const ButtonLabels& labels) {
    auto box = std::make_unique<QMessageBox>(BoxIcon(icon), caption, text, Standard(buttons),
                                             parent);
    SetWindowCaption(box.get(), caption);
    for (const ButtonText& b : kButtons) {
        // button() returns null for buttons outside the set, so only the buttons present are
        // relabelled. An empty label keeps the table's text: for example, ButtonLabels with only
        // `yes` set leaves No reading "Не".
        if (QAbstractButton* button = box->button(b.button)) {
            const QString& label = b.answer == Answer::Yes  ? labels.yes
                                   : b.answer == Answer::No ? labels.no
                                                            : QString();
            button->setText(label.isEmpty() ? QString::fromUtf8(b.text) : label);
            // A defaultButton outside the set, such as Answer::Yes with MessageButtons::Ok,
            // matches no present button, so no default is set here.
            if (b.answer == defaultButton) box->setDefaultButton(static_cast<QPushButton*>(button));
        }
    }
    // Closing the box by its title bar or Esc answers like the negative button.
    box->setEscapeButton(box->button(buttons == MessageButtons::YesNo ? QMessageBox::No
                                     : buttons == MessageButtons::OkCancel ? QMessageBox::Cancel
                                                                           : QMessageBox::Ok));
    return box;
}

namespace {

// A pressed button that matches no row of kButtons falls back to the set's negative answer, the
// same one the escape button gives.
Answer Ask(QMessageBox& box, MessageButtons buttons) {
    ArrowWhileAsking arrow;
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const ButtonText& b : kButtons)
        if (b.button == pressed) return b.answer;
    return buttons == MessageButtons::YesNo ? Answer::No
           : buttons == MessageButtons::OkCancel ? Answer::Cancel
                                                 : Answer::Ok;
}

}  // namespace

Answer QtPrompter::Message(QWidget* parent, const QString& caption, const QString& text,
                           MessageIcon icon, MessageButtons buttons, Answer defaultButton) {
    // The box lives only until Ask returns, because the unique_ptr temporary is destroyed at the
    // end of the full expression.
    return Ask(*BuildMessageBox(parent, caption, text, icon, buttons, defaultButton), buttons);
}

Answer QtPrompter::Question(QWidget* parent, const QString& caption, const QString& text,
                            MessageIcon icon, Answer defaultButton, const ButtonLabels& labels) {
    return Ask(*BuildMessageBox(parent, caption, text, icon, MessageButtons::YesNo, defaultButton,
                                labels),
               MessageButtons::YesNo);
}

std::optional<QString> QtPrompter::InputLine(QWidget* parent, const QString& caption,
                                             const QString& prompt, const QString& text) {
    // Its buttons get explicit texts, like those of the message boxes. Any way of closing other
    // than OK gives nullopt, whatever text was typed.
    QInputDialog dialog(parent);
    SetWindowCaption(&dialog, caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QString::fromUtf8("Отказ"));
    ArrowWhileAsking arrow;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

QString QtPrompter::OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) {
    ArrowWhileAsking arrow;
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtPrompter::FolderName(QWidget* parent, const QString& title, const QString& folder) {
    ArrowWhileAsking arrow;
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

QString QtPrompter::SaveFileName(QWidget* parent, const QString& title, const QString& path,
                                 const QString& filter) {
    ArrowWhileAsking arrow;
    return QFileDialog::getSaveFileName(parent, title, path, filter);
}

// On acceptance the dialog leaves the user's choices in `printer`, where the caller reads them.
bool QtPrompter::PrintSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    ArrowWhileAsking arrow;
    return dialog.exec() == QDialog::Accepted;
}

void QtPrompter::OpenHelp(const QString& file, int context) {
    // The page opens in whatever the desktop uses for HTML; when that cannot
    // be done the user is told, rather than the key seeming to do nothing.
    const QString shown = QDir::toNativeSeparators(file);
    // The caller gives no parent, so the warnings go over whichever window is active. That may be
    // null, and the box then has no parent.
    QWidget* over = QApplication::activeWindow();
    if (!QFileInfo::exists(file)) {
        Message(over, QString::fromUtf8("Помощ"), QString::fromUtf8("Липсва файлът с помощта:\n") + shown,
                MessageIcon::Warning, MessageButtons::Ok, Answer::Ok);
        return;
    }
    QUrl url = QUrl::fromLocalFile(file);
    // A context of 0 or below opens the page at its start; otherwise HelpAnchor turns the number
    // into the URL fragment.
    if (context > 0) url.setFragment(HelpAnchor(context));
    if (!QDesktopServices::openUrl(url))
        Message(over, QString::fromUtf8("Помощ"),
                QString::fromUtf8("Помощта не може да бъде показана: няма програма за "
                                  "преглед на HTML страници.\nФайлът с помощта е ") +
                    shown,
                MessageIcon::Warning, MessageButtons::Ok, Answer::Ok);
}

// Override cursors stack, so nested BusyCursors and the arrow pushed by ArrowWhileAsking each pop
// only their own cursor.
BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

// The box has only an OK button, so the Answer is discarded.
void Tell(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    Prompt().Message(parent, caption, text, icon, MessageButtons::Ok, Answer::Ok);
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
              Answer defaultButton) {
    return Prompt().Message(parent, caption, text, icon, MessageButtons::YesNo, defaultButton) ==
           Answer::Yes;
}

void ShowError(QWidget* parent, const QString& text) {
    Tell(parent, QString::fromUtf8("Грешка"), text, MessageIcon::Error);
}

// Each core icon maps to the one of the same name; None stays None and gives a box with no icon.
void ShowUserMessage(QWidget* parent, const UserMessage& message) {
    MessageIcon icon = MessageIcon::None;
    switch (message.icon) {
        case UserMessage::Icon::Information: icon = MessageIcon::Information; break;
        case UserMessage::Icon::Warning: icon = MessageIcon::Warning; break;
        case UserMessage::Icon::Error: icon = MessageIcon::Error; break;
        case UserMessage::Icon::None: break;
    }
    Tell(parent, Q(message.caption), Q(message.text), icon);
}

// The sink captures `parent` as a raw pointer, so it must not be called after that widget has been
// destroyed.
MessageSink MessagesTo(QWidget* parent) {
    return [parent](const UserMessage& message) { ShowUserMessage(parent, message); };
}

// Both conversions pass through UTF-8, the form the core's Cp1251 functions work on.
QString FromCp1251(std::string_view cp1251) { return Q(Cp1251ToUtf8(cp1251)); }

std::string ToCp1251(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

}  // namespace rvm::gui
