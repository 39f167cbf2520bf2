/*
 * Offers the two kinds of notification as two radio buttons with "Избор" and "Отказ"; Art62Chosen
 * reads the choice after the dialog closes.
 */
#include "gui/dialogs/data_type_dlg.h"

#include <QPushButton>
#include <QRadioButton>

#include "gui/common/prompter.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {

TDataTypeDlg::TDataTypeDlg(QWidget* parent) : QDialog(parent) {
    using enum ControlKind;
    BuildForm(this,
              {.name = "DataTypeDlg", .caption = Q("Тип данни"), .size = {458, 127},
               .centredOnOwner = true},
              {
                  Control(Radio, "RadioButton1", {24, 16, 410, 22},
                          "РВМ за сключване, изменение и прекратяване на ТД")
                      .Tab(0).Into(RadioButton1),
                  Control(Radio, "RadioButton2", {24, 44, 410, 22},
                          "РВМ за промяна на работодател по чл.123")
                      .Tab(1).Into(RadioButton2),
                  Control(OkButton, "OKBtn", {136, 86, 85, 27}, "Избор").Tab(2).Looks(kDefault)
                      .Into(OKBtn),
                  Control(CancelButton, "CancelBtn", {236, 86, 85, 27}, "Отказ").Tab(3)
                      .Into(CancelBtn),
              });
    // Art. 62 is preselected on construction; later showings keep whatever was last checked.
    RadioButton1->setChecked(true);
}

// Radio buttons in one parent exclude each other, so false means RadioButton2, Art. 123.
bool TDataTypeDlg::Art62Chosen() const { return RadioButton1->isChecked(); }

}  // namespace rvm::gui
