/*
 * The program's main window: a fixed-size panel with a row of six tool buttons (data entry, file
 * check, parameters, help, version, exit), the logo, and the active employer's name in red. The
 * constructor prepares the data folders first, and data entry stays disabled while the stored
 * employer parameters are incomplete. The entry and parameters dialogs are handed in later through
 * the setters, and until then their buttons only show an information message. Each activation
 * reloads the logo and the employer name. Every way of closing, whether Esc, the exit button or
 * the title bar, ends in closeEvent's confirmation question.
 */
#include "gui/app/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include "core/app/bootstrap.h"
#include "core/app/globals.h"
#include "core/dbf/dbf_table.h"
#include "core/employers/active_employer.h"
#include "core/employers/employer_parameters.h"
#include "core/employers/employer_register.h"
#include "gui/app/application.h"
#include "gui/app/data_type_dlg.h"
#include "gui/app/help.h"
#include "gui/app/pictures.h"
#include "gui/app/prompter.h"
#include "gui/app/splash_form.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/filecheck/import_dlg.h"

namespace rvm::gui {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(570, 446);
    SetHelpContext(this, 1);

    // The buttons sit on one row at y 22, each at its own x offset. The glyph is passed as an int
    // and cast back to Glyph in MakeButton.
    BitBtn3 = MakeButton("BitBtn3", "Въвеждане", 32, int(Glyph::Entry));
    BitBtn5 = MakeButton("BitBtn5", "Проверка", 119, int(Glyph::Check));
    BitBtn7 = MakeButton("BitBtn7", "Параметри", 207, int(Glyph::Parameters));
    BitBtn1 = MakeButton("BitBtn1", "Помощ", 294, int(Glyph::Help));
    BitBtn2 = MakeButton("BitBtn2", "Версия", 383, int(Glyph::Version));
    BitBtn4 = MakeButton("BitBtn4", "Изход", 464, int(Glyph::Exit));
    connect(BitBtn3, &QToolButton::clicked, this, &TForm1::EntryClick);
    connect(BitBtn5, &QToolButton::clicked, this, &TForm1::CheckClick);
    connect(BitBtn7, &QToolButton::clicked, this, &TForm1::ParametersClick);
    connect(BitBtn1, &QToolButton::clicked, this, &TForm1::HelpClick);
    connect(BitBtn2, &QToolButton::clicked, this, &TForm1::VersionClick);
    connect(BitBtn4, &QToolButton::clicked, this, &TForm1::ExitClick);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(201, 232, 168, 97);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    Label1 = new QLabel(Q("Зефирно ведомство"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(193, 392);
    Label1->adjustSize();

    LabelFirmName = new QLabel(this);
    LabelFirmName->setObjectName(QStringLiteral("LabelFirmName"));
    LabelFirmName->move(29, 415);
    LabelFirmName->setStyleSheet(QStringLiteral("color: red;"));
    LabelFirmName->hide();

    UseDecimalPoint();
    setWindowTitle(Q(" ЗЕФ РВМ ") + Q(VersionText));
    // This runs before the three dialogs below are created, and it needs BitBtn3 to exist already
    // because it enables or disables that button.
    PrepareData();

    // The other windows, each once for the whole run.
    DataTypeDlg = new TDataTypeDlg(this);
    // The import dialog receives the same DataTypeDlg instance that CheckClick runs just before
    // opening it.
    ImportDlg = new TImportDlg(DataTypeDlg, this);
    BrDateForm = new TBrDateForm(this);

    // The window is centred on the primary screen's available area; without a primary screen it
    // stays where Qt placed it.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

QToolButton* TForm1::MakeButton(const char* name, const char* caption, int left, int glyph) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(caption));
    button->setIcon(ButtonGlyph(Glyph(glyph)));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(left, 22, 75, 50);
    button->setFocusPolicy(Qt::StrongFocus);
    // The window filters each button's events, so Esc and the cursor placement still work while a
    // button holds the focus.
    button->installEventFilter(this);
    return button;
}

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
    // Handling activation as well as the first show keeps the logo and the employer name current
    // each time the user returns to the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) OnActivate();
}

void TForm1::OnActivate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogo")));
    RefreshFirmName();
}

void TForm1::RefreshFirmName() {
    Guarded(this, [&] {
        // The stored name is in code page 1251. An empty name hides the label instead of leaving
        // an empty red box.
        const QString name = FromCp1251(ActiveEmployerName(ProgramFolders()));
        if (name.isEmpty()) {
            LabelFirmName->hide();
            return;
        }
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
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::PlaceCursorOverLogo() {
    // The target is 50 px right of Label1 and 135 px above it; with Label1 at (193, 392) that is
    // (243, 257), inside Image1's area of x 201–369 and y 232–329.
    QCursor::setPos(mapToGlobal(QPoint(Label1->x() + 50, Label1->y() - 135)));
}

void TForm1::PlaceCursorAt(QToolButton* button) {
    const QRect r = button->geometry();
    // The target is the button's centre moved 15 px right and 15 px up; for BitBtn3 at (32, 22,
    // 75, 50) that gives (32+37+15, 22+25−15) = (84, 32).
    QCursor::setPos(
        mapToGlobal(QPoint(r.left() + r.width() / 2 + 15, r.top() + r.height() / 2 - 15)));
}

void TForm1::PackTable(const std::string& tableName) {
    Guarded(this, [&] {
        dbf::DbfTable table(ProgramFolders().DataDir() + tableName, false, true);
        table.PackTable();
    });
}

void TForm1::EntryClick() {
    PlaceCursorOverLogo();
    if (DataTypeDlg->exec() == QDialog::Accepted) {
        const bool art62 = DataTypeDlg->Art62Chosen();
        // A null pointer means SetEntryWindows has not supplied a window for the chosen kind.
        if (QDialog* entry = art62 ? art62Entry_ : art123Entry_) {
            entry->exec();
            // After the entry window closes, the table that matches the chosen kind is packed.
            PackTable(art62 ? "UTD62_2025.DBF" : "UTD123_2025.DBF");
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
    if (DataTypeDlg->exec() == QDialog::Accepted) {
        // The scope object lives exactly as long as the import dialog runs.
        FileCheckModeScope checking;
        ImportDlg->exec();
    }
    PlaceCursorAt(BitBtn5);
}

void TForm1::ParametersClick() {
    PlaceCursorOverLogo();
    if (parameters_) {
        parameters_->exec();
    } else {
        Tell(this, Q("Информация"),
             Q("Прозорецът за параметрите все още не е наличен в тази версия на програмата."),
             MessageIcon::Information);
    }
    // The name is refreshed after the parameters window has closed, so the label shows the
    // employer as now stored.
    RefreshFirmName();
    PlaceCursorAt(BitBtn7);
}

void TForm1::HelpClick() { Prompt().OpenHelp(HelpFilePath(), 0); }

void TForm1::VersionClick() {
    // The splash is a local object. SplashForm points at it only while ShowFor runs and is cleared
    // before the object is destroyed.
    TSplashForm splash(this);
    SplashForm = &splash;
    splash.ShowFor(Q(VersionText), 1500);
    SplashForm = nullptr;
}

void TForm1::ExitClick() {
    PlaceCursorOverLogo();
    close();
}

}  // namespace rvm::gui
