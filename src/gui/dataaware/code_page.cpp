/*
 * Keeps text that Windows-1251 cannot hold out of the data, in two ways. A whole string can be
 * checked before it is stored, or a validator on a line edit can reject each change that holds
 * such characters. Both ways name the characters that cannot be stored in one warning.
 */
#include "gui/dataaware/code_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include "core/text/cp1251.h"
#include "gui/common/prompter.h"

namespace rvm::gui {
namespace {

QString Outside(const QString& text) {
    return Q(CharactersOutsideCp1251(text.toStdString()));
}

void TellRefused(QWidget* parent, const QString& outside) {
    Tell(parent, Q("Грешка"),
         Q("Знаците ") + outside +
             Q(" не могат да бъдат записани: програмата пази текста в кодова таблица "
               "Windows-1251. Текстът не е променен."),
         MessageIcon::Warning);
}

class CodePageValidator : public QValidator {
public:
    // Parented to the edit, so it is deleted along with it.
    explicit CodePageValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {}

    // Returning Invalid makes QLineEdit reject the change outright. The QPointer lets the posted
    // message be skipped if the edit has been destroyed before the event loop reaches it.
    State validate(QString& input, int&) const override {
        const QString outside = Outside(input);
        if (outside.isEmpty()) return Acceptable;
        // The box is in the middle of its change; the message waits until the
        // change has been undone.
        QPointer<QLineEdit> edit = edit_;
        QMetaObject::invokeMethod(
            edit_, [edit, outside] { if (edit) TellRefused(edit, outside); },
            Qt::QueuedConnection);
        return Invalid;
    }

private:
    QLineEdit* edit_;
};

}  // namespace

bool FitsCodePageOrTell(QWidget* parent, const QString& text) {
    const QString outside = Outside(text);
    if (outside.isEmpty()) return true;
    TellRefused(parent, outside);
    return false;
}

void GuardCodePage(QLineEdit* edit) { edit->setValidator(new CodePageValidator(edit)); }

}  // namespace rvm::gui
