/*
 * Turns a window's table of Control rows into widgets. Rows are handled in the order given: each
 * row's widget is made by its kind, given its look and place, wired to its click handler and
 * stored through its slot, so a frame row must come before the rows inside it. The tab places
 * gathered along the way are then chained in ascending order. Event filters go on every descendant
 * when the window wants keys first or Enter to act as Tab, and one goes on the window itself to
 * centre it each time it is shown. A malformed row stops the program with qFatal while the window
 * is built.
 */
#include "gui/forms/form_builder.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include "gui/common/help.h"
#include "gui/common/window_title.h"
#include "gui/dataaware/code_page.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_grid.h"

namespace rvm::gui {
namespace {

// focusNextPrevChild is protected; a pointer to it taken through a subclass
// may be called on any widget.
struct FocusMover : QWidget {
    // Moves the focus to the next child in the window's tab chain, as Tab would; the result is
    // whether some widget took the focus.
    static bool Next(QWidget* window) {
        return (window->*(&FocusMover::focusNextPrevChild))(true);
    }
};

// Installed on each descendant, it swallows Return and the keypad's Enter and moves the focus on,
// so the control never sees those keys; every other event passes unchanged.
class EnterAsTab : public QObject {
public:
    explicit EnterAsTab(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FocusMover::Next(window_);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

// Watches only its parent, the window it was constructed with, and is deleted along with it.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    // It never consumes the event, so the Show still reaches the window after the move.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Before the window's own showEvent, so that it already stands where
        // it will be seen.
        if (event->type() == QEvent::Show && watched == parent())
            CentreOnOwner(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

// OK and Cancel rows need a QDialog to accept or reject; any other window is a fault in the table
// that stops the program while it is built.
QDialog* DialogOf(QWidget* window, const Control& row) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog) qFatal("%s closes a window that is not a dialog", row.name);
    return dialog;
}

// parent is the window or the frame the row stands in; window is used only to connect OK and
// Cancel to the dialog being built.
QWidget* Make(const Control& row, QWidget* parent, QWidget* window) {
    const QString caption = QString::fromUtf8(row.caption);
    switch (row.kind) {
        case ControlKind::Label:
            return new QLabel(caption, parent);
        case ControlKind::Image: {
            auto* image = new QLabel(parent);
            image->setAlignment(Qt::AlignCenter);
            image->setAttribute(Qt::WA_TranslucentBackground);
            return image;
        }
        case ControlKind::Frame:
            return new QGroupBox(parent);
        case ControlKind::Button:
        case ControlKind::OkButton:
        case ControlKind::CancelButton: {
            auto* button = new QPushButton(caption, parent);
            if (row.kind == ControlKind::OkButton)
                QObject::connect(button, &QPushButton::clicked, DialogOf(window, row), &QDialog::accept);
            if (row.kind == ControlKind::CancelButton)
                QObject::connect(button, &QPushButton::clicked, DialogOf(window, row), &QDialog::reject);
            return button;
        }
        case ControlKind::GlyphButton: {
            auto* button = new QToolButton(parent);
            button->setText(caption);
            if (row.glyph) button->setIcon(ButtonGlyph(*row.glyph));
            button->setIconSize(QSize(24, 24));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // Unlike other tool buttons, a click takes the focus, as a
            // push button's does.
            button->setFocusPolicy(Qt::StrongFocus);
            return button;
        }
        case ControlKind::Radio:
            return new QRadioButton(caption, parent);
        case ControlKind::Table:
            return new QTableWidget(parent);
        case ControlKind::MessageList: {
            auto* list = new QTextEdit(parent);
            list->setReadOnly(true);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return list;
        }
        case ControlKind::Progress:
            return new QProgressBar(parent);
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            // A maxLength of 0 or less leaves QLineEdit's own limit in place.
            if (row.maxLength > 0) edit->setMaxLength(row.maxLength);
            GuardCodePage(edit);
            return edit;
        }
        case ControlKind::DataGrid:
            return new DbGrid(parent);
        case ControlKind::DataEdit: {
            auto* edit = new DbEdit(parent);
            edit->SetDataReadOnly(false);
            return edit;
        }
        case ControlKind::DataList: {
            auto* list = new DbComboBox(parent);
            QStringList items;
            for (const char* item : row.items) items << QString::fromUtf8(item);
            list->SetItems(items);
            return list;
        }
        case ControlKind::SmallButton: {
            auto* button = new QToolButton(parent);
            button->setText(caption);
            // With no focus policy, a click leaves the focus in the box being edited.
            button->setFocusPolicy(Qt::NoFocus);
            return button;
        }
        case ControlKind::List: {
            auto* list = new QComboBox(parent);
            for (const char* item : row.items) list->addItem(QString::fromUtf8(item));
            // Index -1 starts the list with nothing picked.
            list->setCurrentIndex(-1);
            return list;
        }
    }
    // Reached only for a kind value the switch does not list; qFatal ends the program, so no
    // widget is returned.
    qFatal("%s: unknown kind of control", row.name);
}

// kCentred and kWrap act only on labels, and kDefault and kNoAutoDefault only on push buttons;
// other widgets ignore them. For example, kBold|kSmall on a 10-point font gives 8.5-point bold.
void ApplyLook(QWidget* widget, const Control& row) {
    if (row.look & (kBold | kLarge | kSmall)) {
        QFont font = widget->font();
        if (row.look & kSmall) font.setPointSizeF(font.pointSizeF() * 0.85);
        // When kSmall and kLarge are both set, the font ends at 14 points, because the fixed size
        // is applied after the scaling.
        if (row.look & kLarge) font.setPointSize(14);
        if (row.look & kBold) font.setBold(true);
        widget->setFont(font);
    }
    if (row.look & kCentred)
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setAlignment(Qt::AlignCenter);
    if (row.look & kWrap)
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setWordWrap(true);
            // The wrapped caption is left-aligned, which overrides kCentred when both flags are
            // set, because this step comes later.
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (row.look & kDefault) button->setDefault(true);
        if (row.look & kNoAutoDefault) button->setAutoDefault(false);
    }
    if (row.look & kTabFocusOnly) widget->setFocusPolicy(Qt::TabFocus);
    if (row.style) widget->setStyleSheet(QString::fromLatin1(row.style));
    if (row.look & kHidden) widget->hide();
}

// Width and height both set give a fixed geometry. A width alone, as in {10, 20, 100, 0}, moves
// the widget to (10, 20) and fixes its width at 100. Any other size makes the widget take its own
// size hint.
void Place(QWidget* widget, const Control& row) {
    if (row.at.width() > 0 && row.at.height() > 0) {
        widget->setGeometry(row.at);
        return;
    }
    widget->move(row.at.topLeft());
    if (row.at.width() > 0) {
        // The height follows the caption when the window is first shown.
        widget->setFixedWidth(row.at.width());
        return;
    }
    widget->adjustSize();
}

}  // namespace

// Copies the rows into a vector and builds from that.
void BuildForm(QWidget* window, const Form& form, std::initializer_list<Control> controls) {
    BuildForm(window, form, std::vector<Control>(controls));
}

void BuildForm(QWidget* window, const Form& form, const std::vector<Control>& controls) {
    window->setObjectName(QString::fromLatin1(form.name));
    SetWindowCaption(window, form.caption);
    window->setFixedSize(form.size);
    if (form.help) SetHelpContext(window, form.help);

    std::vector<QWidget*> made;
    std::map<int, QWidget*> tabOrder;
    // A row's in must name an earlier row, since made holds only the widgets built so far; made.at
    // throws for a later or missing row.
    for (const Control& row : controls) {
        QWidget* parent = row.in < 0 ? window : made.at(std::size_t(row.in));
        QWidget* widget = Make(row, parent, window);
        widget->setObjectName(QString::fromLatin1(row.name));
        ApplyLook(widget, row);
        Place(widget, row);
        if (row.help) SetHelpContext(widget, row.help);
        // The handler is connected with the window as its context, so the connection ends when the
        // window is destroyed.
        if (row.clicked) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            if (!button) qFatal("%s is clicked but is no button", row.name);
            QObject::connect(button, &QAbstractButton::clicked, window, row.clicked);
        }
        // An empty slot always fills; a slot of the wrong class is a fault in the table.
        if (!row.into.Fill(widget)) qFatal("%s is not of the class its slot holds", row.name);
        // Every widget that Tab can reach needs a tab place, and no two rows may share one.
        if (row.tab < 0 && (widget->focusPolicy() & Qt::TabFocus))
            qFatal("%s: Tab stops at it, but it has no place in the tab order", row.name);
        if (row.tab >= 0 && !tabOrder.emplace(row.tab, widget).second)
            qFatal("%s: tab order %d is taken", row.name, row.tab);
        made.push_back(widget);
    }
    // std::map yields the places in ascending order, so they need not be consecutive: places 1, 5
    // and 9 are chained in that order.
    QWidget* previous = nullptr;
    for (const auto& [place, widget] : tabOrder) {
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }

    // Every widget below the window, the inner parts of compound controls
    // too: they are the ones that have the focus and get the keys.
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    // The window's eventFilter then sees each descendant's events before the descendant handles
    // them.
    if (form.keysFirst)
        for (QWidget* child : all) child->installEventFilter(window);
    // Installed after the window's filter, this one runs first, because Qt calls the latest filter
    // first; when both flags are set, Enter never reaches the window's eventFilter.
    if (form.enterAsTab) {
        auto* enter = new EnterAsTab(window);
        for (QWidget* child : all) child->installEventFilter(enter);
    }
    if (form.centredOnOwner) window->installEventFilter(new CentreOnShow(window));
}

// Centres over the top-level window of the owner, not the owner widget itself. For example, a 200
// x 100 window over an owner centred at (500, 400) moves to (401, 351), since rect().center() of a
// 200 x 100 rectangle is (99, 49).
void CentreOnOwner(QWidget* window) {
    if (QWidget* owner = window->parentWidget()) {
        window->move(owner->window()->geometry().center() - window->rect().center());
        return;
    }
    // With no primary screen, the window keeps its position.
    if (QScreen* screen = QApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace rvm::gui
