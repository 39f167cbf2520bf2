/*
 * Edits the employer's parameters: visible fields for the employer and the authorised person, and
 * hidden fields of an older layout that still travel with the values. Show and Values map every
 * control to and from EmployerParameters, converting texts to and from the code page and treating
 * the lists by index. Every showing reloads the active employer and sets mode_ to edit it. "Нов"
 * and "Избор" switch mode_ to a new employer or another chosen one, and "Запис" hands the mode,
 * the values and whether the identifier may still change to SaveParameters, then applies what it
 * returns.
 */
#include "gui/employers/config_dlg2.h"

#include <optional>

#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

#include "core/base/globals.h"
#include "core/validation/key_filters.h"
#include "gui/common/key_filter.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/employers/lookup_form4.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

// Wider than the dialog always was, so that the kind list shows "БУЛСТАТ"
// and the identifier box a branch's 13 digits whole.
constexpr int kWidth = 455, kLabelLeft = 12, kEditLeft = 180, kRight = kWidth - 12,
              kEditWidth = kRight - kEditLeft, kRow = 26;
// Edit13 spans 180 to 310, its "Инд." label starts at 316, and the kind list runs from 346 to the
// right edge at 443, 97 pixels wide.
constexpr int kIdWidth = 130, kKindLeft = 346, kKindWidth = kRight - kKindLeft;
constexpr int kPersonIdWidth = 86;  // ten digits
// 180 + 86 + 32 = 298: the label sits at 268, just past Edit11's right edge at 266, and the list
// runs from 298 to 443.
constexpr int kPersonKindLeft = kEditLeft + kPersonIdWidth + 32;  // past Edit11 and "Инд."

// Counts the characters outside 0 to 9; an empty text has none.
int NonDigits(const QString& text) {
    int n = 0;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) ++n;
    return n;
}

// The identifiers of the dialog are digits only: the key filter sees to
// typing, this to pasting (Ctrl+V, Shift+Ins, the context menu) and
// dropping, which bypass it. A change that brings in any other character is
// undone and the user is told; text read from the files is shown as it is,
// and deleting from it is allowed, so that it can be mended here.
class DigitsOnlyValidator : public QValidator {
public:
    explicit DigitsOnlyValidator(QLineEdit* edit) : QValidator(edit), edit_(edit) {
        // shown_ follows every change of the text, made by the program or by the user, because
        // validate is const and cannot record it.
        QObject::connect(edit, &QLineEdit::textChanged, this,
                         [this](const QString& text) { shown_ = text; });
    }

    // A change is accepted when it brings in no more non-digits than the box already shows. With
    // "12a4" shown, deleting down to "12a" keeps one non-digit and passes; pasting to get "12ab4"
    // makes two and is refused. A box holding only digits therefore accepts only digits.
    State validate(QString& input, int&) const override {
        if (NonDigits(input) <= NonDigits(shown_)) return Acceptable;
        // The box is in the middle of its change; the message waits until the
        // change has been undone.
        QPointer<QLineEdit> edit = edit_;
        // Queued, so that it runs after validate has returned and the box has dropped the change;
        // the QPointer skips the message if the box is gone by then.
        QMetaObject::invokeMethod(
            edit_,
            [edit] {
                if (edit)
                    Tell(edit, Q("Грешка"),
                         Q("В това поле се въвеждат само цифри. Текстът не е променен."),
                         MessageIcon::Warning);
            },
            Qt::QueuedConnection);
        // Invalid makes the line edit refuse the change and leaves the text as it was.
        return Invalid;
    }

private:
    QLineEdit* edit_;
    QString shown_;
};

void ShowIndex(QComboBox* list, int index) {
    // An index outside the list, such as a flag stored as 5 for a three-item list, shows no item,
    // and Values then reads -1.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

TConfigDlg2::TConfigDlg2(TLookupForm4* selection, TBrDateForm* calendar, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      selection_(selection), calendar_(calendar) {
    using enum ControlKind;
    // Labels sit 3 pixels lower than their boxes, so that their text lines up with the boxes'
    // text.
    auto label = [](int top, const char* text) {
        return Control(Label, "", {kLabelLeft, top + 3, 0, 0}, text);
    };
    auto edit = [](const char* name, int top, int width = kEditWidth) {
        return Control(Edit, name, {kEditLeft, top, width, 21});
    };
    // The tops of the employer block, the authorised-person block and the button row; the rows
    // within a block are kRow apart.
    constexpr int kName = 72, kPerson = 232, kButtons = 356;
    BuildForm(this,
              {.name = "ConfigDlg2", .caption = Q(VersionText) + Q("Параметри"),
               .size = {kWidth, 405}, .centredOnOwner = true, .enterAsTab = true},
              {
                  Control(Button, "BitBtn2", {12, 10, 75, 25}, "Нов").Tab(0)
                      .Looks(kNoAutoDefault).Into(BitBtn2).Clicked([this] { NewClick(); }),
                  Control(Button, "BitBtn1", {95, 10, 75, 25}, "Избор").Tab(1)
                      .Looks(kNoAutoDefault).Into(BitBtn1).Clicked([this] { ChooseClick(); }),
                  Control(Image, "Image1", {kRight - 60, 6, 60, 40}).Into(Image1),
                  Control(Label, "", {kLabelLeft, 48, 0, 0}, "Работодател").Looks(kBold),
                  label(kName, "Име"),
                  edit("Edit1", kName).Tab(2).Into(Edit1),
                  label(kName + kRow, "Булстат/ЕГН/ЛНЧ "),
                  edit("Edit13", kName + kRow, kIdWidth).Tab(3).MaxLength(13).Into(Edit13),
                  Control(Label, "", {kKindLeft - 30, kName + kRow + 3, 0, 0}, "Инд."),
                  Control(List, "ComboBox1", {kKindLeft, kName + kRow, kKindWidth, 21}).Tab(4)
                      .Items({"ЕГН", "БУЛСТАТ", "ЛНЧ"}).Into(ComboBox1),
                  label(kName + 2 * kRow, "Представлявано от"),
                  edit("Edit14", kName + 2 * kRow).Tab(5).MaxLength(100).Into(Edit14),
                  label(kName + 3 * kRow, "Адрес за кореспонденция"),
                  edit("Edit15", kName + 3 * kRow).Tab(6).MaxLength(100).Into(Edit15),
                  label(kName + 4 * kRow, "Адрес по чл. 8 от ДОПК"),
                  edit("Edit16", kName + 4 * kRow).Tab(7).MaxLength(100).Into(Edit16),
                  Control(Label, "", {kLabelLeft, kPerson - 24, 0, 0},
                          "Данни за упълномощеното лице").Looks(kBold),
                  label(kPerson, "Име"),
                  edit("Edit8", kPerson).Tab(8).Into(Edit8),
                  label(kPerson + kRow, "Презиме"),
                  edit("Edit9", kPerson + kRow).Tab(9).Into(Edit9),
                  label(kPerson + 2 * kRow, "Фамилия"),
                  edit("Edit10", kPerson + 2 * kRow).Tab(10).Into(Edit10),
                  label(kPerson + 3 * kRow, "ЕГН"),
                  edit("Edit11", kPerson + 3 * kRow, kPersonIdWidth).Tab(11).MaxLength(10)
                      .Into(Edit11),
                  // The authorised person's kind has the longest item: its
                  // list starts right after the number.
                  Control(Label, "", {kPersonKindLeft - 30, kPerson + 3 * kRow + 3, 0, 0}, "Инд."),
                  Control(List, "ComboBox3",
                          {kPersonKindLeft, kPerson + 3 * kRow, kRight - kPersonKindLeft, 21})
                      .Looks(kSmall)
                      .Tab(12)
                      .Items({"", "ЕГН", "ЛН/ЛНЧ/Сл.№ рег.ЗЕФ"}).Into(ComboBox3),
                  Control(Label, "", {kKindLeft - 50, kPerson + 4 * kRow, 0, 0},
                          "ЛН/ЛНЧ/Сл.№ рег на ЗЕФ")
                      .Looks(kSmall),
                  Control(Button, "OKBtn", {kWidth / 2 - 92, kButtons, 85, 25}, "Запис").Tab(13)
                      .Looks(kDefault).Into(OKBtn).Clicked([this] { SaveClick(); }),
                  Control(CancelButton, "CancelBtn", {kWidth / 2 + 6, kButtons, 85, 25}, "Отказ")
                      .Tab(14)
                      .Looks(kNoAutoDefault).Into(CancelBtn),
                  Control(Label, "LabelFirmName", {12, 387, 0, 0}).Looks(kHidden)
                      .Style("color: red;").Into(LabelFirmName),
                  // Hidden: the address in parts, the directorate and the
                  // identity card of the older layout.
                  Control(Edit, "Edit2", {0, 0, 10, 10}).Tab(15).Looks(kHidden).Into(Edit2),
                  Control(Edit, "Edit3", {0, 0, 10, 10}).Tab(16).Looks(kHidden).Into(Edit3),
                  Control(Edit, "Edit4", {0, 0, 10, 10}).Tab(17).MaxLength(4).Looks(kHidden)
                      .Into(Edit4),
                  Control(Edit, "Edit5", {0, 0, 10, 10}).Tab(18).Looks(kHidden).Into(Edit5),
                  Control(Edit, "Edit6", {0, 0, 10, 10}).Tab(19).Looks(kHidden).Into(Edit6),
                  Control(List, "ComboBox2", {0, 0, 10, 10}).Tab(20).Looks(kHidden)
                      .Items({"БУРГАС", "ВАРНА", "ВЕЛИКО ТЪРНОВО", "ГДО", "ПЛОВДИВ", "СОФИЯ"})
                      .Into(ComboBox2),
                  Control(Edit, "Edit7", {0, 0, 10, 10}).Tab(21).MaxLength(9).Looks(kHidden)
                      .Into(Edit7),
                  Control(Edit, "Edit12", {0, 0, 10, 10}).Tab(22).MaxLength(10).Looks(kHidden)
                      .Into(Edit12),
                  Control(Button, "SpeedButton1", {0, 0, 10, 10}, "...").Tab(23)
                      .Looks(kHidden | kNoAutoDefault).Into(SpeedButton1)
                      .Clicked([this] { CalendarClick(); }),
              });

    // The digit counts match each box's MaxLength: 13, 10, 4 and 9.
    FilterKeys(Edit13, DigitsRule(13));
    FilterKeys(Edit11, DigitsRule(10));
    FilterKeys(Edit4, DigitsRule(4));
    FilterKeys(Edit7, DigitsRule(9));
    // Digits belong to the code page, so this takes the place of the code
    // page's guard.
    for (QLineEdit* edit : {Edit13, Edit11, Edit4, Edit7})
        edit->setValidator(new DigitsOnlyValidator(edit));
    // The date box keeps only its key filter and gets no digits validator, since a date carries
    // dots.
    FilterKeys(Edit12, DateRule());
}

void TConfigDlg2::LockIdentifier() {
    // Edit13's enabled state is what SaveClick passes to SaveParameters, so this lock reaches the
    // save.
    Edit13->setEnabled(false);
    ComboBox1->setEnabled(false);
}

EmployerParameters TConfigDlg2::Values() const {
    EmployerParameters v;
    v.ownerName = ToCp1251(Edit1->text());
    v.ownerNo = ToCp1251(Edit13->text());
    // The list flags are stored as indexes, -1 when no item is selected.
    v.ownerNoFlag = ComboBox1->currentIndex();
    v.bossName = ToCp1251(Edit14->text());
    v.addressK = ToCp1251(Edit15->text());
    v.address8 = ToCp1251(Edit16->text());
    // The hidden fields are read as well, so the values loaded into them go back with the rest.
    v.city = ToCp1251(Edit2->text());
    v.address = ToCp1251(Edit3->text());
    v.postCode = ToCp1251(Edit4->text());
    v.phone = ToCp1251(Edit5->text());
    v.fax = ToCp1251(Edit6->text());
    v.td = ComboBox2->currentIndex();
    v.idCardNo = ToCp1251(Edit7->text());
    v.name1 = ToCp1251(Edit8->text());
    v.name2 = ToCp1251(Edit9->text());
    v.name3 = ToCp1251(Edit10->text());
    v.egn = ToCp1251(Edit11->text());
    v.idCardDate = ToCp1251(Edit12->text());
    v.flagEgn = ComboBox3->currentIndex();
    return v;
}

void TConfigDlg2::Show(const EmployerParameters& v) {
    Edit1->setText(FromCp1251(v.ownerName));
    Edit13->setText(FromCp1251(v.ownerNo));
    ShowIndex(ComboBox1, v.ownerNoFlag);
    Edit14->setText(FromCp1251(v.bossName));
    Edit15->setText(FromCp1251(v.addressK));
    Edit16->setText(FromCp1251(v.address8));
    Edit2->setText(FromCp1251(v.city));
    Edit3->setText(FromCp1251(v.address));
    Edit4->setText(FromCp1251(v.postCode));
    Edit5->setText(FromCp1251(v.phone));
    Edit6->setText(FromCp1251(v.fax));
    ShowIndex(ComboBox2, v.td);
    Edit7->setText(FromCp1251(v.idCardNo));
    Edit8->setText(FromCp1251(v.name1));
    Edit9->setText(FromCp1251(v.name2));
    Edit10->setText(FromCp1251(v.name3));
    Edit11->setText(FromCp1251(v.egn));
    Edit12->setText(FromCp1251(v.idCardDate));
    ShowIndex(ComboBox3, v.flagEgn);
}

void TConfigDlg2::ShowFirmName(const QString& name) {
    LabelFirmName->setText(name);
    // The label was made with no size; adjustSize fits it to the new text, and an empty name hides
    // it.
    LabelFirmName->adjustSize();
    LabelFirmName->setVisible(!name.isEmpty());
}

void TConfigDlg2::showEvent(QShowEvent* event) {
    // The base show runs first and the active employer is reloaded after it, so each showing drops
    // what was typed and not saved the time before.
    QDialog::showEvent(event);
    Activate();
}

void TConfigDlg2::Activate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogoSmall")));
    ShowActiveEmployer(false);
}

void TConfigDlg2::ShowActiveEmployer(bool lockIdentifier) {
    // Every path that shows the active employer puts the dialog back into the mode that edits it.
    mode_ = ParameterMode::EditActive;
    Guarded(this, [&] {
        const ParametersView view = LoadParametersView(ProgramFolders());
        Show(view.values);
        // The loaded view decides which of "Нов" and "Избор" are offered and whether a firm name
        // shows.
        BitBtn2->setVisible(view.showNew);
        BitBtn1->setVisible(view.showChoose);
        ShowFirmName(view.firmLabel ? FromCp1251(*view.firmLabel) : QString());
        // The identifier is locked only on request and only when the active employer already has a
        // number; a blank one stays open to be typed.
        if (lockIdentifier && !view.values.ownerNo.empty()) LockIdentifier();
    });
    Edit1->setFocus();
}

void TConfigDlg2::NewClick() {
    mode_ = ParameterMode::New;
    // A new employer needs its own number, so the identifier is opened and every field is blanked.
    Edit13->setEnabled(true);
    ComboBox1->setEnabled(true);
    Show(EmployerParameters{});
    Edit1->setFocus();
}

void TConfigDlg2::ChooseClick() {
    mode_ = ParameterMode::Switch;
    // selection_ is the employer list; nothing counts as chosen unless its outcome is Filled.
    const std::optional<EmployerChoice> choice = selection_->Pick();
    if (!choice || choice->outcome != EmployerChoice::Outcome::Filled) {
        // Nothing chosen: whatever the dialog showed before (an employer
        // chosen earlier, a new one being typed) goes, and the dialog edits
        // the active employer again, so that "Запис" cannot save another
        // employer's values over the active one's without its tables.
        ShowActiveEmployer(true);
        return;
    }
    Show(choice->values);
    // A chosen employer's number stays fixed while it is shown.
    LockIdentifier();
    ShowFirmName(FromCp1251(choice->firmName));
}

void TConfigDlg2::SaveClick() {
    std::optional<SaveOutcome> out;
    Guarded(this, [&] {
        // Edit13->isEnabled() tells the save whether the identifier was open for editing;
        // entryEnabled_ is the state left by the last save.
        out = SaveParameters(ProgramFolders(), mode_, Values(), Edit13->isEnabled(),
                             entryEnabled_, MessagesTo(this));
    });
    // An error leaves the dialog open with everything typed, to save again.
    if (!out) return;
    // The outcome can lock the identifier, change whether entry is allowed, and then either keep
    // the dialog open on a control to mend or close it, applied in that order.
    if (out->identifierLocked) LockIdentifier();
    if (out->entryEnabled) {
        entryEnabled_ = *out->entryEnabled;
        // The signal is emitted only when a save reports a state, and it carries the new value.
        emit EntryEnabledChanged(entryEnabled_);
    }
    if (out->keepOpen) {
        Focus(out->focus);
        return;
    }
    accept();
}

void TConfigDlg2::Focus(ParameterControl control) {
    QWidget* target = nullptr;
    switch (control) {
        // None leaves the focus where it is.
        case ParameterControl::None: return;
        case ParameterControl::Edit1: target = Edit1; break;
        case ParameterControl::Edit13: target = Edit13; break;
        case ParameterControl::ComboBox1: target = ComboBox1; break;
        case ParameterControl::Edit14: target = Edit14; break;
        case ParameterControl::Edit15: target = Edit15; break;
        case ParameterControl::Edit16: target = Edit16; break;
        case ParameterControl::Edit8: target = Edit8; break;
        case ParameterControl::Edit10: target = Edit10; break;
        case ParameterControl::Edit11: target = Edit11; break;
        case ParameterControl::ComboBox3: target = ComboBox3; break;
    }
    target->setFocus();
}

void TConfigDlg2::CalendarClick() {
    QString date = Edit12->text();
    // PickInto presets the calendar from the box's text and changes date only when the user
    // confirms; a cancel leaves the box as it was.
    if (calendar_->PickInto(date)) Edit12->setText(date);
}

// Esc also calls reject on a QDialog, so it asks too; only a yes closes, while "Запис" closes
// through accept and asks nothing.
void TConfigDlg2::reject() {
    // The pointer goes near the question's buttons, measured in the main
    // window as the program always has.
    const QPoint point(Edit8->x() + 200, Edit10->y() + 10);
    // With no parent, the dialog's own window is used.
    QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    QCursor::setPos(owner->mapToGlobal(point));
    if (AskYesNo(this, Q("Параметри"), Q("Сигурни ли сте, че искате да излезете ?  ")))
        QDialog::reject();
}

}  // namespace rvm::gui
