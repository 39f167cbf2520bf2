/*
 * Builds a bar of twelve tool buttons, one per Button value, from the kLooks table, and runs the
 * matching data-set operation when one is pressed. Bind connects the bar to the source's notices.
 * On each notice the move lock is cleared once the data set is no longer editing, and the enabled
 * buttons are worked out again from the data set's state. Press is the one path for clicks and
 * keys: it calls BeforeAction, performs the operation under Guarded, refreshes the buttons while
 * browsing, and calls AfterAction only when the action went through.
 */
#include "gui/dataaware/db_navigator.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "gui/common/prompter.h"

namespace rvm::gui {
namespace {

// A button's object name, tool tip and standard icon.
struct ButtonLook {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// The entries must stay in Button order, because entry i becomes button Button(i).
const ButtonLook kLooks[DbNavigator::kButtonCount] = {
    {"First", "Първи [Ctrl-PgUp]", QStyle::SP_MediaSkipBackward},
    {"Prior", "Предишен [PgUp]", QStyle::SP_MediaSeekBackward},
    {"Next", "Следващ [PgDn]", QStyle::SP_MediaSeekForward},
    {"Last", "Последен [Ctrl-PgDn]", QStyle::SP_MediaSkipForward},
    {"New", "Нов [Ctrl-Ins]", QStyle::SP_FileIcon},
    {"Copy", "Копие [F8] ", QStyle::SP_FileLinkIcon},
    {"Edit", "Редактиране", QStyle::SP_FileDialogDetailedView},
    {"Delete", "Изтриване [Ctrl-Del]", QStyle::SP_TrashIcon},
    {"Post", "Запис [F2]", QStyle::SP_DialogSaveButton},
    {"Cancel", "Отказ [Esc]", QStyle::SP_DialogCancelButton},
    {"Search", "Търсене [Ctrl-F]", QStyle::SP_FileDialogContentsView},
    {"Refresh", "Обновяване", QStyle::SP_BrowserReload},
};

}  // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kLooks[i].name));
        button->setIcon(style()->standardIcon(kLooks[i].icon));
        button->setToolTip(QString::fromUtf8(kLooks[i].hint));
        button->setFixedSize(26, 25);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // i is captured by value, so each button presses its own Button.
        connect(button, &QToolButton::clicked, this, [this, i] { Press(Button(i)); });
        layout->addWidget(button);
        buttons_[std::size_t(i)] = button;
    }
    RefreshButtons();
}

void DbNavigator::Bind(DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) connect(source_, &DataSource::dataChanged, this, &DbNavigator::Changed);
    RefreshButtons();
}

void DbNavigator::SetHint(Button button, const QString& hint) {
    buttons_[button]->setToolTip(hint);
}

void DbNavigator::SetButtonVisible(Button button, bool visible) {
    buttons_[button]->setVisible(visible);
}

void DbNavigator::DisableMoveButtons() {
    moveLocked_ = true;
    // Stays in force until a notice arrives while the data set is not editing.
    for (Button b : {First, Prior, Next, Last}) buttons_[b]->setEnabled(false);
}

void DbNavigator::Changed(const dbf::DataChange& /*change*/) {
    // The lock ends only on a notice; RefreshButtons alone keeps the four moving buttons off while
    // it holds.
    if (source_ && !source_->DataSet().Editing()) moveLocked_ = false;
    RefreshButtons();
}

void DbNavigator::RefreshButtons() {
    const dbf::DbfDataSet* ds = source_ ? &source_->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    const bool changing = active && ds->Editing();
    const bool browsing = active && !changing;
    const bool writable = active && !ds->ReadOnly();
    // First and Prior go off at the start, and Next and Last at the end.
    const bool up = active && !ds->Bof() && !moveLocked_;
    const bool down = active && !ds->Eof() && !moveLocked_;
    buttons_[First]->setEnabled(up);
    buttons_[Prior]->setEnabled(up);
    buttons_[Next]->setEnabled(down);
    buttons_[Last]->setEnabled(down);
    buttons_[New]->setEnabled(browsing && writable);
    buttons_[Copy]->setEnabled(browsing && writable);
    buttons_[Edit]->setEnabled(browsing && writable);
    // Delete also needs a record; browsing is false when ds is null, so ds is never dereferenced
    // then.
    buttons_[Delete]->setEnabled(browsing && writable && !ds->IsEmpty());
    buttons_[Post]->setEnabled(changing);
    buttons_[Cancel]->setEnabled(changing);
    buttons_[Search]->setEnabled(browsing);
    buttons_[Refresh]->setEnabled(browsing);
}

void DbNavigator::Press(Button button) {
    // A disabled button ignores presses, so keys obey the same rules as clicks.
    if (!source_ || !buttons_[button]->isEnabled()) return;
    dbf::DbfDataSet& ds = source_->DataSet();
    const bool done = Guarded(this, [&] {
        // BeforeAction runs inside Guarded, so a throw there skips the button's operation.
        if (BeforeAction) BeforeAction(button);
        switch (button) {
            case First: ds.First(); break;
            case Prior: ds.Prior(); break;
            case Next: ds.Next(); break;
            case Last: ds.Last(); break;
            case New: ds.Append(); break;
            case Copy: if (OnCopy) OnCopy(); break;
            case Edit: ds.Edit(); break;
            case Delete: ds.Delete(); break;
            case Post: ds.Post(); break;
            case Cancel: ds.Cancel(); break;
            case Search: if (OnSearch) OnSearch(); break;
            case Refresh: ds.Refresh(); break;
        }
    });
    // Moving past an end changes no record and sends no notice, but the
    // buttons of that end go off. While a record is being changed the
    // notices have done it, and the window may have taken the moving buttons
    // away meanwhile.
    if (ds.Active() && ds.State() == dbf::DataSetState::Browse) RefreshButtons();
    // done is false when Guarded reported a failure, and then AfterAction is not called.
    if (done && AfterAction) AfterAction(button);
}

}  // namespace rvm::gui
