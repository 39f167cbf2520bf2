#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

#include "gui/common/pictures.h"

class QWidget;

namespace rvm::gui {

// A window is described control by control, as the program's windows have
// always been laid out: fixed positions and sizes, captions, a tab order and
// help topics. BuildForm turns such a table into widgets, so that a window's
// source is its table plus its handlers.

enum class ControlKind {
    Label,         // QLabel
    Image,         // QLabel for a picture: centred, on a transparent ground
    Frame,         // QGroupBox without a title, holding other rows
    Button,        // QPushButton
    GlyphButton,   // QToolButton: a 24 x 24 glyph above the caption
    Radio,         // QRadioButton
    OkButton,      // QPushButton that closes its dialog with OK
    CancelButton,  // QPushButton that closes its dialog with Cancel
    Table,         // QTableWidget
    MessageList,   // QTextEdit: read-only, its vertical scroll bar always shown
    Progress,      // QProgressBar
    Edit,          // QLineEdit
    List,          // QComboBox: a drop-down list the user picks from, never types into
    DataGrid,      // DbGrid: a grid over a data set
    DataEdit,      // DbEdit: an edit box bound to a column
    DataList,      // DbComboBox: a drop-down list bound to a column
    SmallButton,   // QToolButton: a small button with a glyph or a caption, no focus
};

// What a control looks like beyond its place and caption; combined with |.
enum Look : unsigned {
    kPlain = 0,
    kBold = 1u << 0,
    kLarge = 1u << 1,          // 14 points
    kSmall = 1u << 2,          // 85 % of the usual size
    kCentred = 1u << 3,        // the caption in the middle of the control
    kHidden = 1u << 4,
    kDefault = 1u << 5,        // buttons: the one Enter presses
    kNoAutoDefault = 1u << 6,  // buttons: Enter does not press it when it has the focus
    kTabFocusOnly = 1u << 7,   // reached by Tab; a click leaves the focus where it is
    kWrap = 1u << 8,           // labels: the caption wraps at the label's width
};

// The window's pointer that a row fills in, of the widget class of the row's
// kind (a wrong class stops the program when the window is built).
class WidgetSlot {
public:
    WidgetSlot() = default;
    template <typename W>
    WidgetSlot(W*& target)  // NOLINT: rows name the member plainly
        : target_(&target), fill_([](void* t, QWidget* w) {
              *static_cast<W**>(t) = qobject_cast<W*>(w);
              return *static_cast<W**>(t) != nullptr;
          }) {}

    // False when the widget is not of the slot's class.
    bool Fill(QWidget* widget) const { return !target_ || fill_(target_, widget); }

private:
    void* target_ = nullptr;
    bool (*fill_)(void*, QWidget*) = nullptr;
};

// One row of a window's table. The kind, name, place and caption come first;
// the rest is added by name where a control has it:
//   Control(Button, "OKBtn", {160, 197, 85, 25}, "Избор").Tab(5).Looks(kDefault)
struct Control {
    Control(ControlKind kind, const char* name, QRect at, const char* caption = "")
        : kind(kind), name(name), at(at), caption(caption) {}

    Control&& Tab(int place) && { tab = place; return std::move(*this); }
    Control&& Help(int topic) && { help = topic; return std::move(*this); }
    Control&& Looks(unsigned flags) && { look = flags; return std::move(*this); }
    Control&& Style(const char* sheet) && { style = sheet; return std::move(*this); }
    Control&& Picture(Glyph g) && { glyph = g; return std::move(*this); }
    Control&& In(int frameRow) && { in = frameRow; return std::move(*this); }
    Control&& Into(WidgetSlot slot) && { into = slot; return std::move(*this); }
    Control&& MaxLength(int characters) && { maxLength = characters; return std::move(*this); }
    Control&& Items(std::initializer_list<const char*> texts) && {
        items.assign(texts);
        return std::move(*this);
    }
    Control&& Clicked(std::function<void()> handler) && {
        clicked = std::move(handler);
        return std::move(*this);
    }

    ControlKind kind;
    const char* name;  // the object name; "" for a control nobody looks up
    // Left, top, width, height. A control of zero size takes its caption's
    // size; one of zero height keeps its width and takes the caption's height.
    QRect at;
    const char* caption;    // UTF-8
    // Place in the tab order; -1 only for a control Tab does not stop at.
    int tab = -1;
    int help = 0;           // help topic; 0: that of the window
    unsigned look = kPlain;
    const char* style = nullptr;  // style sheet
    std::optional<Glyph> glyph;
    int in = -1;  // row of the frame it stands in; -1: the window itself
    WidgetSlot into;
    int maxLength = 0;  // edit boxes; 0: no limit of ours
    std::vector<const char*> items;  // lists, UTF-8
    std::function<void()> clicked;  // buttons
};

struct Form {
    const char* name;
    QString caption;
    QSize size;  // the client area; the window cannot be resized
    int help = 0;
    // Placed over the middle of the window that owns it every time it is
    // shown (the windows are made once and reused).
    bool centredOnOwner = false;
    // Enter moves the focus on as Tab does.
    bool enterAsTab = false;
    // The window's own eventFilter sees the keys before its controls do.
    bool keysFirst = false;
};

// Sets up `window` as `form` says and makes `controls` in it, in the order
// given (later rows lie over earlier ones).
void BuildForm(QWidget* window, const Form& form, std::initializer_list<Control> controls);
// The same for a table put together by the window's code.
void BuildForm(QWidget* window, const Form& form, const std::vector<Control>& controls);

// Over the middle of the window that owns `window`; a window without an owner
// over the middle of the screen's free area.
void CentreOnOwner(QWidget* window);

}  // namespace rvm::gui
