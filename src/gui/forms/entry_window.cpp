/*
 * Gives a modal notification entry window of one kind its shared frame: a menu bar with file, view
 * and help commands, a record navigator and a find-next button over one DBF table, data_, which
 * the controls see through source_. BuildShell lays out that frame and binds the navigator, and
 * OpenTable opens the kind's active table, rejecting the window when that fails. Keys in the
 * filtered boxes go through BoxKey, which routes Enter, Ctrl+Delete and Ctrl+Insert. Record state,
 * deletion checks, search by the focused box's column and zoom all read or move data_. Showing
 * calls FormActivate only while the table is closed, and closing goes through Leave while it is
 * open.
 */
#include "gui/forms/entry_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "core/notifications/entry_shell.h"
#include "core/base/globals.h"
#include "core/base/table_layout.h"
#include "core/notifications/notification_tables.h"
#include "core/records/layouts.h"
#include "gui/common/help.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {

namespace {
// Height of the menu bar; the navigator and the find-next button sit 4 pixels below it, at 26.
constexpr int kMenuHeight = 22;
}

// duplicates_ is a reference, so the index passed in must outlive the window.
EntryWindow::EntryWindow(NotificationKind kind, DuplicateIndex& duplicates, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      kind_(kind), duplicates_(duplicates) {
    setModal(true);
}

// source_ is deleted in the body, so it goes before data_, which is destroyed afterwards as a
// member.
EntryWindow::~EntryWindow() {
    // The controls go before the data set they are bound to.
    delete source_;
    source_ = nullptr;
}

// ---- building -------------------------------------------------------------------

QAction* EntryWindow::MenuCommand(QMenu* menu, const char* objectName, const char* text,
                                  std::function<void()> handler, const QKeySequence& keys) {
    // With keys, the action is also added to the window with a window-wide context, so its
    // shortcut works while the menu is closed; with no keys it is a menu entry only.
    QAction* a = menu->addAction(Q(text));
    a->setObjectName(QString::fromLatin1(objectName));
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    return a;
}

void EntryWindow::BuildShell(int navigatorWidth, int findNextLeft,
                             const std::function<void(QMenuBar*)>& between) {
    MainMenu = new QMenuBar(this);
    MainMenu->setGeometry(0, 0, width(), kMenuHeight);
    QMenu* file = MainMenu->addMenu(Q("Файл"));
    // Recreation acts only while the exported label shows a marker; BeforeFileCommand runs first
    // here and for the export command.
    MenuRecreate = MenuCommand(
        file, "MenuRecreate", "Повторно създаване на файл за ЗЕФ [&Ctrl - F10]",
        [this] {
            BeforeFileCommand();
            if (!LabelExported->text().isEmpty()) SpeedButton1Click();
        },
        QKeySequence(Qt::CTRL | Qt::Key_F10));
    MenuExport = MenuCommand(
        file, "MenuExport", "Файл за ЗЕФ [&F10]",
        [this] {
            BeforeFileCommand();
            OKBtnClick();
        },
        Qt::Key_F10);
    MenuExit = MenuCommand(file, "MenuExit", "Изход  [Esc]", [this] { ExitCommand(); },
                           Qt::Key_Escape);
    // Lets the caller add its own menus between "Файл" and "Изглед".
    if (between) between(MainMenu);
    QMenu* view = MainMenu->addMenu(Q("Изглед"));
    MenuZoomMax = MenuCommand(view, "MenuZoomMax", "Увеличаване размера на формата",
                              [this] { Zoom(true); });
    MenuZoomNormal = MenuCommand(view, "MenuZoomNormal", "Възстановяване размера на формата",
                                 [this] { Zoom(false); });
    // The window opens at its normal size, so at first only enlarging is offered; Zoom passes both
    // actions to the switch.
    MenuZoomNormal->setEnabled(false);
    MenuHelp = MainMenu->addAction(Q("Помощ"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    connect(MenuHelp, &QAction::triggered, this, [] { Prompt().OpenHelp(HelpFilePath(), 0); });

    DBNavigator1 = new DbNavigator(this);
    // Navigator and find-next button share one row, at 4 + 22 = 26; the caller gives the
    // navigator's width and the button's left edge.
    DBNavigator1->setGeometry(8, 4 + kMenuHeight, navigatorWidth, 25);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setGeometry(findNextLeft, 4 + kMenuHeight, 26, 25);
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    SpeedButton2->setToolTip(Q("Търсене следващ [F3]"));
    // The button takes no focus, so focus stays in the box whose column a find-next searches.
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    FilterKeysOf({DBNavigator1, SpeedButton2});

    // source_ wraps data_; the navigator and any boxes bound later read the table through it.
    source_ = new DataSource(data_, this);
    DBNavigator1->Bind(source_);
}

// A hidden shortcut: the visibility check keeps it from acting while the window is hidden.
void EntryWindow::AddKey(const QKeySequence& keys, std::function<void()> handler) {
    auto* a = new QAction(this);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (isVisible()) handler();
    });
    addAction(a);
}

// Returns true when the key is handled here, or nullopt to let it go on. A popup, such as an open
// drop-down list, takes keys before the window, so window shortcuts are matched by hand: F10 in an
// open list still triggers MenuExport.
std::optional<bool> EntryWindow::BoxKey(QObject* watched, const QKeyEvent* key) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window()->windowType() == Qt::Popup)
        for (QAction* command : actions())
            if (command->shortcut() == QKeySequence(key->keyCombination())) {
                command->trigger();
                return true;
            }
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return EnterKey(widget, key);
        case Qt::Key_Delete:
            if (!ctrl) break;
            DeleteByKey();
            return true;
        case Qt::Key_Insert:
            if (!ctrl) break;
            NewByKey();
            return true;
        default:
            break;
    }
    // Any other Ctrl chord is swallowed, but a lone Ctrl press passes, so Ctrl can still start the
    // chords above.
    if (ctrl && key->key() != Qt::Key_Control) return true;
    return std::nullopt;
}

// Enter moves focus like Tab and Shift+Enter like Shift+Tab; the widget is not used here.
bool EntryWindow::EnterKey(QWidget*, const QKeyEvent* key) {
    if (key->modifiers() & Qt::ShiftModifier) focusPreviousChild();
    else focusNextChild();
    return true;
}

// Children are filtered too, since a composite box gets its keys in an inner widget; only children
// that exist at the time of the call are covered.
void EntryWindow::FilterKeysOf(std::initializer_list<QWidget*> boxes) {
    for (QWidget* w : boxes) {
        w->installEventFilter(this);
        for (QWidget* inner : w->findChildren<QWidget*>()) inner->installEventFilter(this);
    }
}

// ---- the table ------------------------------------------------------------------

bool EntryWindow::OpenTable() {
    const AppFolders& folders = ProgramFolders();
    // A fresh classifier database on each opening.
    classifiers_ = std::make_unique<ClassifierDb>(ClassifierDb::PathIn(folders));
    const bool opened = Guarded(this, [&] {
        data_.SetDatabaseName(folders.DataDirNoSlash());
        data_.SetTableName(ActiveTableName(kind_));
        RequireNotificationLayout(folders, kind_);
        data_.Open();
    });
    // Nothing can be shown without the table: the window goes away again.
    if (!opened) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    // The rejection is queued, so it runs once the window's event loop is going; the caller still
    // gets false at once.
    return opened;
}

// A new record being inserted never counts as exported, nor does an empty or closed table.
bool EntryWindow::Exported() const {
    return data_.Active() && !data_.IsEmpty() && data_.State() != dbf::DataSetState::Insert &&
           data_.GetFieldRaw(control::Exported) == "1";
}

void EntryWindow::ShowRecordState(const QString& kindText) {
    // The counter shows record 0 when the table is empty.
    LabelRecNo->setText(Q(RecordCounterText(data_.State(), data_.IsEmpty() ? 0 : data_.RecNo(),
                                            data_.RecordCount())));
    const bool exported = Exported();
    const Cp1251 fileName = data_.IsEmpty() ? Cp1251() : data_.FieldText(control::FileName);
    MenuRecreate->setEnabled(MayRecreateFile(fileName, ToCp1251(kindText)));
    LabelExported->setText(Q(ExportedMarker(exported)));
    // File name and time appear only for an exported record.
    LabelFileName->setText(exported ? FromCp1251(fileName) : QString());
    LabelDateTime->setText(exported ? FromCp1251(data_.FieldText(control::DateTime)) : QString());
}

void EntryWindow::Status(const QString& text) { StatusLine->setText(text); }

// An exported record is refused with a warning, an empty table with a plain message; otherwise the
// user is asked yes or no.
bool EntryWindow::AskDelete(DeleteAsked asked) {
    // The table's records count, not a new record on screen.
    const DeleteCheck check =
        CheckDelete(kind_, asked,
                    data_.Active() && !data_.IsEmpty() ? data_.GetFieldRaw(control::Exported)
                                                       : Cp1251(),
                    !data_.Active() || data_.RecordCount() == 0);
    switch (check.verdict) {
        case DeleteVerdict::RefuseExported:
            Tell(this, Q(check.caption), Q(check.message), MessageIcon::Warning);
            return false;
        case DeleteVerdict::RefuseEmpty:
            Tell(this, Q(check.caption), Q(check.message), MessageIcon::None);
            return false;
        case DeleteVerdict::Ask:
            break;
    }
    return AskYesNo(this, Q(check.caption), Q(check.message));
}

void EntryWindow::DeleteByKey() {
    if (AskDelete(DeleteAsked::Key)) Guarded(this, [&] { data_.Delete(); });
}

void EntryWindow::DeliverFile(const WrittenFile& file, bool recreated) {
    DeliverWrittenFile(this, kind_, file, recreated, ShowLetter);
}

// The table is closed so the pack can rewrite it. Reopening is guarded on its own, so it runs even
// when the pack fails, and the controls come back in either case.
void EntryWindow::RemoveDeleted() {
    data_.DisableControls();
    data_.Close();
    Guarded(this, [&] { PackActiveTable(ProgramFolders(), kind_); });
    Guarded(this, [&] { data_.Open(); });
    data_.EnableControls();
}

// ---- search and zoom ------------------------------------------------------------

QString EntryWindow::FocusedBoxColumn() const {
    // Empty when focus is not on a bound box of this window, for instance in a dialog it opened.
    const auto* box = qobject_cast<const DbEdit*>(QApplication::focusWidget());
    return box && box->window() == this ? box->FieldName() : QString();
}

void EntryWindow::TellNoSearchField() {
    Tell(this, Q("Грешка при търсене"), Q("Не сте в подходящо поле !     "), MessageIcon::Warning);
}

// The last criterion is offered again; cancelling keeps it. The search starts from the first
// record and matches case-sensitively on a prefix: "12" finds "1234".
void EntryWindow::SearchIn(const QString& column) {
    const std::optional<QString> typed =
        Prompt().InputLine(this, Q("Критерий за търсене"), QString(), criterion_);
    if (!typed) return;
    criterion_ = *typed;
    Guarded(this, [&] {
        data_.First();
        if (!data_.Locate(ToCp1251(column), {ToCp1251(criterion_)},
                          {.caseInsensitive = false, .partialKey = true}))
            Tell(this, Q("Търсене"), Q("Няма данни с [") + criterion_ + Q("]     "),
                 MessageIcon::Information);
    });
}

// Find-next needs a criterion typed in an earlier search.
bool EntryWindow::HasCriterion() {
    if (!criterion_.isEmpty()) return true;
    Tell(this, Q("Търсене"), Q("Въведете критерий за търсене ..."), MessageIcon::Warning);
    return false;
}

// Searches onward from the current record; tail ends the message.
void EntryWindow::FindNextIn(const QString& column, const char* tail) {
    Guarded(this, [&] {
        if (!data_.LocateNext(ToCp1251(column), {ToCp1251(criterion_)}, -1,
                              {.caseInsensitive = false, .partialKey = true}))
            Tell(this, Q("Търсене"), Q("Няма други записи с [") + criterion_ + Q(tail),
                 MessageIcon::Warning);
    });
}

void EntryWindow::Zoom(bool larger) {
    zoom_.Switch(larger, ZoomRoom(), MenuZoomMax, MenuZoomNormal);
    AfterZoom();
}

void EntryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred again on each showing.
    CentreOnOwner(this);
    // Coming back from one of its own dialogs does not count: the table is
    // open then and the record being changed stays as it is.
    if (!data_.Active()) FormActivate();
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    // The event is ignored first: while the table is open, Leave decides whether the window goes,
    // and only a closed table lets it close directly.
    event->ignore();
    if (data_.Active()) Leave();
    else event->accept();
}

}  // namespace rvm::gui
