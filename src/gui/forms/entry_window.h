#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QKeySequence>
#include <QString>

#include "core/base/data_files.h"
#include "core/dbf/dbf_dataset.h"
#include "core/notifications/duplicate_index.h"
#include "core/notifications/entry_shell.h"
#include "core/notifications/export_outcome.h"
#include "core/validation/classifier_db.h"
#include "gui/forms/file_delivery.h"
#include "gui/forms/form_zoom.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace rvm::gui {

class DataSource;
class DbNavigator;

// What the two entry windows have in common: the table of one kind of
// notification bound through a data source, the navigator bar with find
// next, the record counter, the sent record's marks, the status line, the
// file, view and help menus, the search, the zoom and the packing of the
// table after a delete. Each window adds its own controls and rules.
class EntryWindow : public QDialog {
    Q_OBJECT
public:
    ~EntryWindow() override;

    dbf::DbfDataSet& DataSet() { return data_; }

    // Prints the cover letter of file `fileNumber` holding `count`
    // notifications (the main window's reports dialog); `file` is where that
    // file now lies, the copy when one was made.
    ShowLetterFunction ShowLetter;

    // The search criterion kept between searches.
    const QString& Criterion() const { return criterion_; }

    // The controls, by the names the program has always given them.
    DbNavigator* DBNavigator1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;  // find next
    QLabel* LabelRecNo = nullptr;         // record counter
    QLabel* Image1 = nullptr;             // logo
    QLabel* LabelTitle = nullptr;
    QLabel* LabelExported = nullptr;  // "включен във файл"
    QLabel* LabelFileName = nullptr;
    QLabel* LabelDateTime = nullptr;
    QLabel* StatusLine = nullptr;
    QMenuBar* MainMenu = nullptr;
    QAction* MenuRecreate = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuExit = nullptr;
    QAction* MenuZoomMax = nullptr;
    QAction* MenuZoomNormal = nullptr;
    QAction* MenuHelp = nullptr;

public slots:
    // Esc and "Изход  [Esc]".
    void reject() override { ExitCommand(); }

protected:
    EntryWindow(NotificationKind kind, DuplicateIndex& duplicates, QWidget* parent);

    // ---- what each window does its own way
    // Shown with its table closed: open it and show the first record.
    virtual void FormActivate() = 0;
    // "Изход" and Esc.
    virtual void ExitCommand() = 0;
    // Closed by the system rather than by the window's own commands.
    virtual void Leave() = 0;
    // "Файл за ЗЕФ" and its re-creation.
    virtual void OKBtnClick() = 0;
    virtual void SpeedButton1Click() = 0;
    // Before either: what the window must take in first.
    virtual void BeforeFileCommand() {}
    // The free part of the screen the enlarged window is kept within; none
    // by default.
    virtual QRect ZoomRoom() const { return {}; }
    // After the zoom changed the window's size.
    virtual void AfterZoom() {}
    // Enter in `box`: by default the next box, Shift+Enter the one before;
    // false when the key is left to the box.
    virtual bool EnterKey(QWidget* box, const QKeyEvent* key);
    // Ctrl+Ins: a new record.
    virtual void NewByKey() = 0;

    // ---- building
    // The menu bar, `between` adding the window's own menus between "Файл"
    // and "Изглед"; the navigator bar `navigatorWidth` wide and find next at
    // `findNextLeft`; the data source. Esc, F10 and Ctrl+F10 are the keys of
    // their menu commands; re-creation takes a sent record's file only.
    void BuildShell(int navigatorWidth, int findNextLeft,
                    const std::function<void(QMenuBar*)>& between = {});
    // A menu command with its object name; with `keys`, those keys work
    // anywhere in the window and the menu shows them.
    QAction* MenuCommand(QMenu* menu, const char* objectName, const char* text,
                         std::function<void()> handler, const QKeySequence& keys = {});
    // A key of the window's, working while the window is shown.
    void AddKey(const QKeySequence& keys, std::function<void()> handler);
    // A key pressed in `watched` that its box would otherwise take: Enter,
    // Ctrl+Del and Ctrl+Ins; any other Ctrl chord, which reaches no box; a
    // command's key in a list's open popup, which is a window of its own,
    // out of the reach of the window's keys. What the event filter is to
    // answer for such a key; nothing for any other.
    std::optional<bool> BoxKey(QObject* watched, const QKeyEvent* key);
    // `boxes` report their keys and focus changes to the window's event
    // filter first, the navigator and find next included.
    void FilterKeysOf(std::initializer_list<QWidget*> boxes);

    // ---- the table
    // The classifiers, then the table of this kind opened; false, with the
    // fault told and the window on its way out, when it cannot be.
    bool OpenTable();
    // The record shown is a sent one.
    bool Exported() const;
    // The counter, the sent record's marks from its FILENAME and DATETIME,
    // and whether its file can be made again (`kindText`: field 1 as shown).
    void ShowRecordState(const QString& kindText);
    void Status(const QString& text);
    // The checks and the question before the current record is deleted;
    // true to delete.
    bool AskDelete(DeleteAsked asked);
    // Ctrl+Del.
    void DeleteByKey();
    // Hands over a file the export or (`recreated`) the re-creation wrote.
    void DeliverFile(const WrittenFile& file, bool recreated);
    // The deleted record goes from the file at once; should packing fail
    // (another program holds the table), the table is opened again as it is
    // and the fault is told.
    void RemoveDeleted();

    // ---- search and zoom
    // The column of the data box that has the focus; empty when the focus is
    // in no data box of this window.
    QString FocusedBoxColumn() const;
    void TellNoSearchField();
    // Ctrl+F in `column`: asks the criterion and goes to the first record
    // from the top that begins with it.
    void SearchIn(const QString& column);
    // F3 and find next in `column`; `tail` ends the "no other" message.
    void FindNextIn(const QString& column, const char* tail);
    bool HasCriterion();
    void Zoom(bool larger);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    const NotificationKind kind_;
    DuplicateIndex& duplicates_;  // the owner's, for the duplicate control
    dbf::DbfDataSet data_;
    DataSource* source_ = nullptr;
    std::unique_ptr<ClassifierDb> classifiers_;
    QString criterion_;
    FormZoom zoom_{this};
};

}  // namespace rvm::gui
