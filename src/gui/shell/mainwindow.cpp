/*
 * Runs the program's main window. The constructor builds the buttons, logo and labels, prepares
 * the data folder, and then creates each secondary dialog once, with this window as parent and
 * with the calendar and lookup windows shared between them. The two data-entry dialogs report
 * finished files through ShowLetter callbacks into ReportsDlg. art62Entry_, art123Entry_ and
 * parameters_ start as the built dialogs, and the setters can replace them. Every button handler
 * moves the mouse cursor over the logo first and, after its dialog, over its own button. Escape
 * and the exit button go through closeEvent's confirmation.
 */
#include "gui/shell/mainwindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "core/app/bootstrap.h"
#include "core/base/globals.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "core/notifications/notification_tables.h"
#include "gui/art123/data_entry2_dlg.h"
#include "gui/art62/data_entry_dlg.h"
#include "gui/common/application.h"
#include "gui/common/help.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/data_type_dlg.h"
#include "gui/dialogs/lookup_form.h"
#include "gui/employers/config_dlg2.h"
#include "gui/employers/lookup_form4.h"
#include "gui/filecheck/import_dlg.h"
#include "gui/forms/form_builder.h"
#include "gui/reports/reports_dlg.h"
#include "gui/shell/splash_form.h"

namespace rvm::gui {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    using enum ControlKind;
    BuildForm(this,
              {.name = "Form1", .caption = Q(" ЗЕФ РВМ ") + Q(VersionText), .size = {570, 446},
               .help = 1, .keysFirst = true},
              {
                  Control(GlyphButton, "BitBtn3", {32, 22, 75, 50}, "Въвеждане").Tab(0)
                      .Picture(Glyph::Entry).Into(BitBtn3).Clicked([this] { EntryClick(); }),
                  Control(GlyphButton, "BitBtn5", {119, 22, 75, 50}, "Проверка").Tab(1)
                      .Picture(Glyph::Check).Into(BitBtn5).Clicked([this] { CheckClick(); }),
                  Control(GlyphButton, "BitBtn7", {207, 22, 75, 50}, "Параметри").Tab(2)
                      .Picture(Glyph::Parameters).Into(BitBtn7)
                      .Clicked([this] { ParametersClick(); }),
                  Control(GlyphButton, "BitBtn1", {294, 22, 75, 50}, "Помощ").Tab(3)
                      .Picture(Glyph::Help).Into(BitBtn1).Clicked([this] { HelpClick(); }),
                  Control(GlyphButton, "BitBtn2", {383, 22, 75, 50}, "Версия").Tab(4)
                      .Picture(Glyph::Version).Into(BitBtn2).Clicked([this] { VersionClick(); }),
                  Control(GlyphButton, "BitBtn4", {464, 22, 75, 50}, "Изход").Tab(5)
                      .Picture(Glyph::Exit).Into(BitBtn4).Clicked([this] { ExitClick(); }),
                  Control(Image, "Image1", {201, 232, 168, 97}).Into(Image1),
                  Control(Label, "Label1", {193, 392, 0, 0}, "Зефирно ведомство").Into(Label1),
                  Control(Label, "LabelFirmName", {29, 415, 0, 0}).Looks(kHidden)
                      .Style("color: red;").Into(LabelFirmName),
              });

    UseDecimalPoint();
    // Runs after BuildForm, because it enables or disables BitBtn3.
    PrepareData();

    // The other windows, each once for the whole run.
    DataTypeDlg = new TDataTypeDlg(this);
    ImportDlg = new TImportDlg(DataTypeDlg, this);
    LookupForm4 = new TLookupForm4(this);
    BrDateForm = new TBrDateForm(this);
    ConfigDlg2 = new TConfigDlg2(LookupForm4, BrDateForm, this);
    parameters_ = ConfigDlg2;
    // Keeps the entry button in step with the parameters dialog's decision.
    connect(ConfigDlg2, &TConfigDlg2::EntryEnabledChanged, BitBtn3, &QWidget::setEnabled);
    LookupForm = new TLookupForm(this);
    LookupForm2 = new TLookupForm2(this);
    LookupForm3 = new TLookupForm3(this);
    LookupForm5 = new TLookupForm5(this);
    Form2 = new TForm2(this);
    DataEntryDlg = new TDataEntryDlg({.calendar = BrDateForm,
                                      .occupations = LookupForm,
                                      .activities = LookupForm2,
                                      .contractBases = LookupForm3,
                                      .settlements = Form2,
                                      .terminationBases = LookupForm5},
                                     duplicates_, this);
    art62Entry_ = DataEntryDlg;
    ReportsDlg = new TReportsDlg(this);
    // An Art. 62 file's notification count goes into the letter's first count.
    DataEntryDlg->ShowLetter = [this](const QString& fileNumber, int count, const QString& file) {
        ReportsDlg->ShowRaveReport(DataEntryDlg, fileNumber, QString::number(count),
                                   QStringLiteral("0"), QStringLiteral("0"), QString(), QString(),
                                   file);
    };
    DataEntry2Dlg = new TDataEntry2Dlg(
        {.calendar = BrDateForm, .contractBases = LookupForm3, .settlements = Form2}, duplicates_,
        this);
    art123Entry_ = DataEntry2Dlg;
    // An Art. 123 file counts its notifications as changes of employer.
    DataEntry2Dlg->ShowLetter = [this](const QString& fileNumber, int count, const QString& file) {
        ReportsDlg->ShowRaveReport(DataEntry2Dlg, fileNumber, QStringLiteral("0"),
                                   QString::number(count), QStringLiteral("0"), QString(),
                                   QString(), file);
    };

    CentreOnOwner(this);
}

TForm1::~TForm1() = default;

void TForm1::SetEntryWindows(QDialog* art62, QDialog* art123) {
    art62Entry_ = art62;
    art123Entry_ = art123;
}

void TForm1::SetParametersWindow(QDialog* parameters) { parameters_ = parameters; }

void TForm1::PrepareData() {
    const AppFolders& folders = ProgramFolders();
    Guarded(this, [&] {
        {
            // Upgrading an old employer register, like carrying old tables
            // over, can take a while on a large data folder.
            BusyCursor busy;
            // The busy cursor lives only for this block, so it is gone before any message below.
            RunBootstrap(folders, MessagesTo(this));
        }
        // Silent: the parameters dialog does not exist yet, only the stored
        // settings and the register are looked at.
        if (CheckEmployerParametersSilent(folders)) {
            Tell(this, QString(), Q("Изберете бутон Параметри и попълнете задължителните полета !"),
                 MessageIcon::Warning);
            BitBtn3->setEnabled(false);
            return;
        }
        AgreeCounters(folders, MessagesTo(this));
        BitBtn3->setEnabled(true);
    });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    OnActivate();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Every activation reloads the logo and the firm name, so changes made in other windows show
    // up once focus comes back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) OnActivate();
}

void TForm1::OnActivate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogo")));
    RefreshFirmName();
}

void TForm1::RefreshFirmName() {
    Guarded(this, [&] {
        const QString name = FromCp1251(ActiveEmployerName(ProgramFolders()));
        if (name.isEmpty()) {
            LabelFirmName->hide();
            return;
        }
        // The padding spaces put some colour around the name. adjustSize matters because the label
        // was built with size 0x0.
        LabelFirmName->setText(QLatin1Char(' ') + name + QLatin1Char(' '));
        LabelFirmName->adjustSize();
        LabelFirmName->show();
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The window sees the keys before its buttons do.
    if (event->type() == QEvent::KeyPress && watched->parent() == this) {
        PlaceCursorOverLogo();
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    PlaceCursorOverLogo();
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!AskYesNo(this, Q("Изход"), Q("Сигурни ли сте, че искате да излезете ?  "))) {
        // Ignoring the event keeps the window and the program open.
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::PlaceCursorOverLogo() {
    // With Label1 at (193, 392) the cursor goes to (243, 257), which lies inside Image1 at
    // 201..369 by 232..329.
    QCursor::setPos(mapToGlobal(QPoint(Label1->x() + 50, Label1->y() - 135)));
}

void TForm1::PlaceCursorAt(QToolButton* button) {
    const QRect r = button->geometry();
    // The cursor goes 15 pixels right of and above the centre. For BitBtn3 at {32, 22, 75, 50}
    // that is 32 + 37 + 15 = 84 and 22 + 25 - 15 = 32.
    QCursor::setPos(
        mapToGlobal(QPoint(r.left() + r.width() / 2 + 15, r.top() + r.height() / 2 - 15)));
}

void TForm1::PackTable(NotificationKind kind) {
    Guarded(this, [&] { PackActiveTable(ProgramFolders(), kind); });
}

void TForm1::EntryClick() {
    PlaceCursorOverLogo();
    if (DataTypeDlg->exec() == QDialog::Accepted) {
        const bool art62 = DataTypeDlg->Art62Chosen();
        // A null entry window, possible after SetEntryWindows, gets the information message
        // instead.
        if (QDialog* entry = art62 ? art62Entry_ : art123Entry_) {
            entry->exec();
            // The table of the kind just edited is packed after each entry session.
            PackTable(art62 ? NotificationKind::Art62 : NotificationKind::Art123);
        } else {
            Tell(this, Q("Информация"),
                 Q("Прозорецът за въвеждане на този вид РВМ все още не е наличен в тази версия "
                   "на програмата."),
                 MessageIcon::Information);
        }
    }
    PlaceCursorAt(BitBtn3);
}

void TForm1::CheckClick() {
    PlaceCursorOverLogo();
    // The import dialog opens only when a data type was accepted.
    if (DataTypeDlg->exec() == QDialog::Accepted) ImportDlg->exec();
    PlaceCursorAt(BitBtn5);
}

void TForm1::ParametersClick() {
    PlaceCursorOverLogo();
    bool registered = false;
    // If the lookup fails inside Guarded, registered stays false and the identifier is left
    // unlocked.
    Guarded(this, [&] { registered = !ActiveEmployerId(ProgramFolders()).empty(); });
    if (registered) ConfigDlg2->LockIdentifier();
    // ConfigDlg2 is prepared even when parameters_ points to another dialog.
    ConfigDlg2->SetEntryEnabled(BitBtn3->isEnabled());
    parameters_->exec();
    // The name may have changed, so the label is refreshed here as well as on reactivation.
    RefreshFirmName();
    PlaceCursorAt(BitBtn7);
}

void TForm1::HelpClick() { Prompt().OpenHelp(HelpFilePath(), 0); }

void TForm1::VersionClick() {
    TSplashForm splash(this);
    // SplashForm points to the splash on the stack only while ShowFor runs, and it is cleared
    // before the splash is destroyed.
    SplashForm = &splash;
    splash.ShowFor(Q(VersionText), 1500);
    SplashForm = nullptr;
}

void TForm1::ExitClick() {
    PlaceCursorOverLogo();
    close();
}

}  // namespace rvm::gui
