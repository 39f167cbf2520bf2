#pragma once

#include <array>
#include <functional>

#include <QPointer>
#include <QWidget>

#include "gui/dataaware/data_source.h"

class QToolButton;

namespace rvm::gui {

// The navigator bar: twelve buttons over a data set. It enables its buttons
// from the data set's state, calls the window's BeforeAction before every
// button (throwing rvm::SilentAbort there cancels the button), then performs
// the data-set operation of the button; "copy" and "search" are the window's
// own (OnCopy, OnSearch). It never asks before deleting.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, New, Copy, Edit, Delete, Post, Cancel, Search, Refresh };
    static constexpr int kButtonCount = 12;

    explicit DbNavigator(QWidget* parent = nullptr);

    void Bind(DataSource* source);
    QToolButton* ButtonOf(Button button) const { return buttons_[button]; }
    void SetHint(Button button, const QString& hint);
    void SetButtonVisible(Button button, bool visible);

    // While a record is being changed the window takes the four moving
    // buttons away; they come back once the record is stored or cancelled.
    void DisableMoveButtons();
    // Enables every button as the data set's state allows.
    void RefreshButtons();

    // Presses a button as a click does (the window's keys use this).
    void Press(Button button);

    std::function<void(Button)> BeforeAction;
    // After a button's action went through.
    std::function<void(Button)> AfterAction;
    std::function<void()> OnCopy;
    std::function<void()> OnSearch;

private:
    void Changed(const dbf::DataChange& change);

    QPointer<DataSource> source_;
    std::array<QToolButton*, kButtonCount> buttons_{};
    bool moveLocked_ = false;
};

}  // namespace rvm::gui
