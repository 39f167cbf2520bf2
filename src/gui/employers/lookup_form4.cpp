#include "gui/employers/lookup_form4.h"

#include <QKeyEvent>
#include <QPushButton>

#include "core/base/globals.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_grid.h"
#include "gui/dataaware/row_colours.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

// The kind column shows the kind's name, not the item position it is kept as.
class KindNameDelegate : public RowColours {
public:
    using RowColours::RowColours;
    QString displayText(const QVariant& value, const QLocale&) const override {
        return Q(EmployerKindName(ToCp1251(value.toString())));
    }
};

}  // namespace

TLookupForm4::TLookupForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      source_(new DataSource(register_, this)) {
    using enum ControlKind;
    BuildForm(this,
              {.name = "LookupForm4", .caption = Q("Избор на работодател"), .size = {391, 245},
               .centredOnOwner = true},
              {
                  Control(DataGrid, "DBGrid1", {0, 0, 391, 205}).Tab(0).Into(DBGrid1),
                  Control(Button, "Button1", {112, 213, 75, 25}, "Избор").Tab(1)
                      .Looks(kDefault).Into(Button1).Clicked([this] { Choose(); }),
                  Control(CancelButton, "Button2", {204, 213, 75, 25}, "Отказ").Tab(2)
                      .Looks(kNoAutoDefault).Into(Button2),
              });
    DBGrid1->SetDataReadOnly(true);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->Bind(source_);
    auto column = [](const char* field, const char* title, int width) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = Q(title);
        c.width = width;
        return c;
    };
    // The kind column is wide enough for "БУЛСТАТ" and the identifier's for
    // 13 digits; the name takes the rest.
    DBGrid1->SetColumns({column("ONO", "Булстат/ЕГН/ЛНЧ", 125), column("ONOFLAG", "флаг", 70),
                         column("ONAME", "Име на фирма/лицето", 175)});
    DBGrid1->setItemDelegateForColumn(1, new KindNameDelegate(DBGrid1));
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
}

TLookupForm4::~TLookupForm4() {
    // The grid and its source go before the data set they read.
    delete DBGrid1;
    delete source_;
}

std::optional<EmployerChoice> TLookupForm4::Pick() {
    choice_.reset();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return choice_;
}

void TLookupForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reopened on every showing, so that employers saved meanwhile are listed.
    Guarded(this, [&] { OpenEmployerRegisterView(ProgramFolders(), register_); });
    DBGrid1->setFocus();
}

void TLookupForm4::done(int result) {
    QDialog::done(result);
    // Not held open between pickings, so that another copy of the program
    // can reorganise the register meanwhile.
    register_.Close();
}

bool TLookupForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLookupForm4::Choose() {
    std::optional<EmployerChoice> choice;
    Guarded(this, [&] {
        choice = ChooseEmployer(ProgramFolders(), CurrentEmployerRow(register_), MessagesTo(this));
    });
    if (!choice || choice->outcome == EmployerChoice::Outcome::Refused) return;
    choice_ = choice;
    accept();
}

}  // namespace rvm::gui
