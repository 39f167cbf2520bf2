/*
 * A fixed-size modal dialog that offers two kinds of notification data as a pair of radio buttons,
 * with the first one checked by default. Its OK button accepts and Cancel rejects, and the caller
 * reads the choice afterwards through Art62Chosen.
 */
#include "gui/app/data_type_dlg.h"

#include <QPushButton>
#include <QRadioButton>

#include "gui/app/prompter.h"

namespace rvm::gui {

TDataTypeDlg::TDataTypeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DataTypeDlg"));
    setWindowTitle(Q("Тип данни"));
    setFixedSize(458, 127);

    RadioButton1 = new QRadioButton(Q("РВМ за сключване, изменение и прекратяване на ТД"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(24, 16, 410, 22);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(Q("РВМ за промяна на работодател по чл.123"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(24, 44, 410, 22);

    OKBtn = new QPushButton(Q("Избор"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(136, 86, 85, 27);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Q("Отказ"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(236, 86, 85, 27);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The two buttons share one parent and Qt radio buttons are auto-exclusive by default, so false
// here means the second kind was chosen.
bool TDataTypeDlg::Art62Chosen() const { return RadioButton1->isChecked(); }

// The dialog is centred again on every show, so a dialog kept for the whole run follows its owner
// even after the owner has moved.
void TDataTypeDlg::showEvent(QShowEvent* event) {
    // Centred on the window that opened it.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

}  // namespace rvm::gui
