/*
 * The entry window for Art123 rows: five header fields that a whole batch of rows shares, above a
 * grid of persons, all bound to one DBF data set. By default the data set shows only the rows not
 * yet exported. Header values are remembered in header_, and when a header box loses the focus a
 * changed value is written over the whole batch. A row stored without checks is recorded in
 * uncheckedNew_ and must be settled, either kept or offered for deletion, before anything leaves
 * it. The data set hooks run the Art123 checks and refuse an operation by throwing SilentAbort.
 * All keys, including those of the grid's cell editors, pass through eventFilter.
 */
#include "gui/art123/data_entry2_dlg.h"

#include <algorithm>
#include <iterator>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>

#include "core/art123/entry_checks.h"
#include "core/art123/entry_rules.h"
#include "core/base/data_files.h"
#include "core/base/globals.h"
#include "core/employers/active_employer.h"
#include "core/error.h"
#include "core/notifications/entry_shell.h"
#include "core/records/layouts.h"
#include "core/validation/key_filters.h"
#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "gui/dataaware/data_source.h"
#include "gui/dataaware/db_combo_box.h"
#include "gui/dataaware/db_edit.h"
#include "gui/dataaware/db_grid.h"
#include "gui/dataaware/db_navigator.h"
#include "gui/dialogs/br_date_form.h"
#include "gui/dialogs/lookup_form.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {
namespace {

namespace col = art123;

// Every control is placed at its design coordinates and then shifted down by this height through
// Down. The window's height grows by the same amount.
constexpr int kMenuHeight = 22;
// This is the name of a calculated field that is not stored in the table; OnCalcFields fills it
// from the identifier kind.
constexpr const char* kFlag = "Flag";

const char* const kGreen = "background-color: #c8ffc8;";

QRect Down(QRect r) { return r.translated(0, kMenuHeight); }

QStringList Items(Art123List list) {
    QStringList items;
    for (const std::string& item : Art123ListItems(list)) items << Q(item);
    return items;
}

}  // namespace

// ---- building -------------------------------------------------------------------

TDataEntry2Dlg::TDataEntry2Dlg(const Art123Pickers& pickers, DuplicateIndex& duplicates,
                               QWidget* parent)
    : EntryWindow(NotificationKind::Art123, duplicates, parent), pickers_(pickers) {
    BuildControls();
    BuildCommands();
    // Only the rows not yet in a file, until the user asks for all.
    data_.AddCalculatedField(kFlag, 3);
    // The exported column is compared as text, so rows holding '1' are hidden while filtering is
    // on. CheckBox1 switches the filter.
    data_.SetFilter("exported <> '1'");
    data_.SetFiltered(true);
    WireDataSet();
}

void TDataEntry2Dlg::BuildControls() {
    using enum ControlKind;
    std::vector<Control> rows;
    // The counter goes up with each Tab(tab++), so the focus order follows the order of the add
    // calls.
    int tab = 0;
    auto add = [&](Control&& c) {
        c.at = Down(c.at);
        rows.push_back(std::move(c));
    };
    // The header's boxes begin past its longest caption, in the window's
    // font as this system draws it (wider faces stand in for it elsewhere).
    const QFont font(QStringLiteral("MS Sans Serif"), 8);
    const char* const longestCaption = "4.ЕИК на предишен работодател/орган по назначаването";
    // The box column starts at 346 or further right: the caption width plus 8 px on the left and 6
    // px of gap, so a caption 350 px wide gives 364.
    const int kBox = std::max(346, 8 + QFontMetrics(font).horizontalAdvance(Q(longestCaption)) + 6);

    add(Control(Label, "LabelRecNo", {334, 9, 200, 16}).Into(LabelRecNo));
    add(Control(Image, "Image1", {8, 36, 48, 30}).Into(Image1));
    add(Control(Label, "LabelTitle", {62, 33, 396, 48},
                "Ровемар за промяна на работодател по чл. 123, ал. 1   или по чл. 123а, ал. 1  "
                "или ал. 4 от КТ,  или на орган по назначаване")
            .Looks(kBold | kWrap).Into(LabelTitle));

    // A sent row, in red beside the title.
    add(Control(Label, "LabelExported", {464, 34, 184, 14}).Style("color: red; font-weight: bold;")
            .Into(LabelExported));
    add(Control(Label, "LabelFileName", {464, 49, 184, 14}).Style("color: red;")
            .Into(LabelFileName));
    add(Control(Label, "LabelDateTime", {464, 64, 184, 14}).Style("color: red;")
            .Into(LabelDateTime));

    add(Control(Label, "Label1", {8, 87, 0, 0}, "1. Вид правоотношения"));
    add(Control(DataList, "DBComboBox3", {kBox, 84, 46, 21}).Tab(tab++).Help(201).Style(kGreen)
            .Into(DBComboBox3));
    // Each list's meaning label sits 52 px right of the list, on the same row.
    add(Control(Label, "LabelKind", {kBox + 52, 87, 0, 0}).Into(LabelKind));
    add(Control(Label, "Label2", {8, 110, 0, 0}, "2. Код на корекция"));
    add(Control(DataList, "DBComboBox1", {kBox, 107, 46, 21}).Tab(tab++).Help(201).Style(kGreen)
            .Into(DBComboBox1));
    add(Control(Label, "LabelCorrection", {kBox + 52, 110, 0, 0}).Into(LabelCorrection));
    add(Control(Label, "Label3", {8, 133, 0, 0}, "3. Основание за промяната"));
    add(Control(DataList, "DBComboBox2", {kBox, 130, 46, 21}).Tab(tab++).Help(202).Style(kGreen)
            .Into(DBComboBox2));
    // LabelBasis wraps inside a fixed width that always ends at x 644, whatever kBox is.
    // ShowMeanings never resizes it.
    add(Control(Label, "LabelBasis", {kBox + 52, 128, 644 - kBox - 52, 28}).Looks(kWrap | kSmall)
            .Into(LabelBasis));
    add(Control(Label, "Label4", {8, 162, 0, 0}, longestCaption));
    add(Control(DataEdit, "DBEdit1", {kBox, 159, 110, 21}).Tab(tab++).Help(203).Style(kGreen)
            .Into(DBEdit1));
    add(Control(Label, "Label5", {8, 185, 0, 0}, "5.ЕИК на нов работодател/орган по назначаване"));
    // Field 5 is shown, never edited; ShowNewEmployer fills it and Screen reads it back from the
    // label.
    add(Control(Label, "LabelF5", {kBox + 2, 185, 108, 16}).Looks(kBold).Into(LabelF5));
    add(Control(Label, "LabelFirmName", {kBox + 114, 185, 0, 0}).Style("color: red;")
            .Into(LabelFirmName));
    add(Control(Label, "Label13", {8, 208, 0, 0}, "13.Дата на промяна на работодател"));
    add(Control(DataEdit, "DBEdit3", {kBox, 205, 80, 21}).Tab(tab++).Help(205).Style(kGreen)
            .Into(DBEdit3));
    add(Control(SmallButton, "PopupCalBtn1", {kBox + 82, 205, 22, 21}).Into(PopupCalBtn1));

    add(Control(Label, "LabelPersons", {8, 234, 0, 0}, "Данни за лицата, променили работодател")
            .Looks(kBold));
    add(Control(SmallButton, "PopupCalBtn2", {8, 256, 22, 21}).Into(PopupCalBtn2));
    add(Control(Label, "LabelCalendar", {34, 259, 0, 0}, "Дата на сключване"));
    add(Control(SmallButton, "BitBtn1", {150, 256, 22, 21}, "...").Into(BitBtn1));
    add(Control(Label, "LabelBasisButton", {176, 252, 288, 30},
                "Избор на основание на трудовия договор/акта за назначане или основание за "
                "промяна на правоотношението")
            .Looks(kWrap | kSmall));
    add(Control(SmallButton, "BitBtn2", {468, 256, 22, 21}, "...").Into(BitBtn2));
    add(Control(Label, "LabelSettlementButton", {494, 259, 0, 0}, "Избор на код по ЕКАТТЕ"));

    add(Control(DataGrid, "DBGrid1", {8, 286, 636, 140}).Tab(tab++).Help(200).Into(DBGrid1));
    add(Control(Label, "StatusLine", {0, 429, 652, 18})
            .Style("color: red; font-weight: bold; border-top: 1px solid #a0a0a0;")
            .Into(StatusLine));

    // The window uses the same font that measured kBox, so its child widgets draw the captions in
    // the width that was measured.
    setFont(font);
    BuildForm(this,
              {.name = "DataEntry2Dlg", .caption = Q(VersionText) + Q(" Въвеждане"),
               .size = {652, 447 + kMenuHeight}, .help = 200, .keysFirst = true},
              rows);

    // The view filter's box, its heading's neighbour.
    CheckBox1 = new QCheckBox(Q("РВМ, невключени в XML"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(Down({330, 231, 200, 20}));
    // The box starts checked to match the filter that the constructor switched on.
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::TabFocus);
    CheckBox1->installEventFilter(this);
    // clicked fires only on a user action, so the setChecked call in ViewFilterClicked does not
    // run this again.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { ViewFilterClicked(); });

    for (QToolButton* b : {PopupCalBtn1, PopupCalBtn2}) {
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        b->setToolTip(Q("Показва календар"));
    }
    BitBtn2->setToolTip(Q("Търсене на населени места"));
    DBComboBox3->SetItems(Items(Art123List::Kind));
    DBComboBox1->SetItems(Items(Art123List::Correction));
    DBComboBox2->SetItems(Items(Art123List::ChangeBasis));

    QStringList kinds;
    for (const std::string& item : PersonIdKindPickList()) kinds << Q(item);
    // Flag and BasisCode carry true in the fourth slot; these are the columns filled by
    // calculation and by the BitBtn1 picker. The kind column gets the pick list.
    DBGrid1->SetColumns({
        {Q(col::PersonId), Q("6.ЕГН/ЛНЧ,ЛН/Сл.№ от ЗЕФ"), 151, false, {}},
        {Q(col::PersonIdKind), Q("0/2"), 35, false, kinds},
        {Q(kFlag), Q("7.1.Флаг"), 52, true, {}},
        {Q(col::FirstName), Q("8.Име"), 114, false, {}},
        {Q(col::MiddleName), Q("9.Презиме"), 129, false, {}},
        {Q(col::FamilyName), Q("10.Фамилия"), 145, false, {}},
        {Q(col::ContractDate),
         Q("11. Дата на сключване на трудовия договор или на издаване акта за назначаване"), 80,
         false, {}},
        {Q(col::BasisCode), Q("12. Основание на трудовия договор/ на акта за назначаване"), 80,
         true, {}},
        {Q(col::SettlementCode), Q("14.Код по ЕКАТТЕ"), -1, false, {}},
        {Q(col::SettlementName), Q("14A.Нас.място, община, област"), -1, false, {}},
    });
    // Titles can only be fitted after the columns exist. AfterZoom repeats the fit when the font
    // changes.
    FitGridTitles();
    // The grid's cell editors are made as they are needed; the window sees
    // their keys too.
    DBGrid1->viewport()->installEventFilter(this);
    // An editor takes its own Enter (and closes with its text handed over)
    // before the window sees the key; the toggle still counts it.
    connect(DBGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // Only an editor closing with its text handed over counts as an Enter; a close
                // that reverts the text leaves the toggle alone.
                if (hint != QAbstractItemDelegate::SubmitModelCache) return;
                // This uses the same enterMoves_ toggle as GridKey, so an Enter that the editor
                // swallows still keeps the open-then-move alternation.
                if (enterMoves_) {
                    enterMoves_ = false;
                    MoveToNextColumn();
                } else {
                    enterMoves_ = true;
                }
            });
}

void TDataEntry2Dlg::FitGridTitles() {
    // The long titles wrap over a few lines; a column too narrow for its
    // title even so is widened until the title fits.
    constexpr int kTitleLines = 3;
    constexpr int kMargin = 8;
    QHeaderView* header = DBGrid1->horizontalHeader();
    header->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    header->setTextElideMode(Qt::ElideNone);
    // Measured as the title of the selected column is drawn, in bold.
    QFont font = header->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The header has room for three lines of the bold title font.
    const int height = kTitleLines * metrics.lineSpacing();
    for (int i = 0; i < int(DBGrid1->Columns().size()); ++i) {
        const QString title = DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
        auto fits = [&](int width) {
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, width - kMargin, 10 * height),
                                     Qt::AlignCenter | Qt::TextWordWrap, title);
            // A title fits when its wrapped text is no wider than the column minus the margin and
            // no more than half a line taller than three lines.
            return needed.width() <= width - kMargin &&
                   needed.height() <= height + metrics.lineSpacing() / 2;
        };
        // Design widths are recorded on the first call only, so later calls after a zoom start
        // from them and not from widths already widened.
        if (designWidths_.size() <= std::size_t(i)) designWidths_.push_back(DBGrid1->columnWidth(i));
        // A column grows in 4 px steps from its design width. A title needing 90 px that cannot
        // wrap, in an 80 px column, needs at least 98, so it stops at 100.
        int width = designWidths_[std::size_t(i)];
        while (!fits(width)) width += 4;
        DBGrid1->setColumnWidth(i, width);
    }
    // The header height is three lines plus the margin.
    header->setFixedHeight(height + kMargin);
}

void TDataEntry2Dlg::BuildCommands() {
    BuildShell(286, 298);
    // The Copy button is hidden, although its hint is still set below.
    DBNavigator1->SetButtonVisible(DbNavigator::Copy, false);
    const std::pair<DbNavigator::Button, const char*> hints[] = {
        {DbNavigator::First, "Първи"},
        {DbNavigator::Prior, "Предишен"},
        {DbNavigator::Next, "Следващ"},
        {DbNavigator::Last, "Последен"},
        {DbNavigator::New, "Нов [Ctrl-Ins]"},
        {DbNavigator::Copy, "Копие"},
        {DbNavigator::Edit, "Редактиране"},
        {DbNavigator::Delete, "Изтриване [Ctrl-Del]"},
        {DbNavigator::Post, "Запис [F2]"},
        {DbNavigator::Cancel, "Отказ [Esc]"},
        {DbNavigator::Search, "Търсене [Ctrl-F]"},
        {DbNavigator::Refresh, "Обновяване"},
    };
    for (const auto& [button, hint] : hints) DBNavigator1->SetHint(button, Q(hint));
    // F2 stores the row, F3 finds the next match and Ctrl+F starts a search.
    AddKey(Qt::Key_F2, [this] { StoreCommand(); });
    AddKey(Qt::Key_F3, [this] { FindNext(); });
    AddKey(Qt::CTRL | Qt::Key_F, [this] { Search(); });
}

void TDataEntry2Dlg::WireDataSet() {
    data_.BeforePost = [this](dbf::DbfDataSet&) { BeforePost(); };
    data_.BeforeInsert = [this](dbf::DbfDataSet&) { BeforeInsert(); };
    data_.OnNewRecord = [this](dbf::DbfDataSet&) { OnNewRecord(); };
    data_.AfterInsert = [this](dbf::DbfDataSet&) { AfterInsert(); };
    data_.BeforeEdit = [this](dbf::DbfDataSet&) { BeforeEdit(); };
    data_.BeforeCancel = [this](dbf::DbfDataSet&) { BeforeCancel(); };
    // Once an edit has begun, the bar's move buttons are disabled.
    data_.AfterEdit = [this](dbf::DbfDataSet&) { DBNavigator1->DisableMoveButtons(); };
    data_.AfterDelete = [this](dbf::DbfDataSet&) { AfterDelete(); };
    data_.OnCalcFields = [this](dbf::DbfDataSet&) { OnCalcFields(); };
    source_->OnDataChange = [this](const dbf::DataChange& change) {
        // The flag follows the identifier kind as it is typed, not only when
        // the row is read.
        if (change.kind == dbf::DataChange::Kind::FieldChanged &&
            change.field == data_.FieldIndex(col::PersonIdKind))
            OnCalcFields();
        // Every data change also refreshes the record state, the meaning labels and field 5.
        DataSourceDataChange();
    };

    DBNavigator1->Bind(source_);
    DBNavigator1->BeforeAction = [this](DbNavigator::Button b) { BeforeAction(int(b)); };
    DBNavigator1->AfterAction = [this](DbNavigator::Button b) {
        // After the bar's New, the focus goes to the first grid cell of the inserted row.
        if (b == DbNavigator::New) FocusFirstCell();
    };
    DBNavigator1->OnSearch = [this] { Search(); };
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { FindNext(); });

    DBComboBox3->Bind(source_, Q(col::RelationshipKind));
    DBComboBox1->Bind(source_, Q(col::CorrectionCode));
    DBComboBox2->Bind(source_, Q(col::ChangeBasis));
    DBEdit1->Bind(source_, Q(col::PreviousEmployer));
    DBEdit3->Bind(source_, Q(col::ChangeDate));
    DBGrid1->Bind(source_);

    DBEdit1->SetKeyRule(DigitsRule(13));
    DBEdit3->SetKeyRule(DateRule());
    // A change in any one of the three lists refreshes all three meaning labels.
    for (DbComboBox* list : {DBComboBox3, DBComboBox1, DBComboBox2})
        connect(list, &DbComboBox::changed, this, [this] { ShowMeanings(); });
    connect(PopupCalBtn1, &QToolButton::clicked, this, [this] { PickDate(true); });
    connect(PopupCalBtn2, &QToolButton::clicked, this, [this] { PickDate(false); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { PickBasis(); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { PickSettlement(); });
}

// ---- showing ----------------------------------------------------------------------

void TDataEntry2Dlg::FormActivate() {
    Image1->setPixmap(ProgramPicture(QStringLiteral("ZefLogoSmall"))
                          .scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Each activation starts with the Enter toggle cleared, checks on and no unchecked row
    // recorded.
    enterMoves_ = false;
    checksOn_ = true;
    uncheckedNew_ = 0;
    // If the table does not open, nothing else is filled.
    if (!OpenTable()) return;
    const AppFolders& folders = ProgramFolders();
    Status(QString());
    Cp1251 name;
    Guarded(this, [&] {
        activeId_ = ActiveEmployerId(folders);
        name = ActiveEmployerName(folders);
    });
    Guarded(this, [&] {
        // The batch goes on from the table's last row, also when the view
        // shows none of the sent rows.
        header_ = HeaderOfLastRow(folders);
        // The view moves to its last row. An empty view gets a new row appended, with the focus in
        // the correction code list.
        data_.Last();
        if (!data_.IsEmpty()) {
            DBGrid1->setFocus();
        } else {
            data_.Append();
            DBComboBox1->setFocus();
        }
    });
    // No value from ShownEmployerName hides the employer label.
    const std::optional<Cp1251> shown = ShownEmployerName(name);
    LabelFirmName->setVisible(shown.has_value());
    LabelFirmName->setText(shown ? FromCp1251(*shown) : QString());
    LabelFirmName->adjustSize();
    DataSourceDataChange();
}

void TDataEntry2Dlg::ShowMeanings() {
    const std::pair<DbComboBox*, QLabel*> lists[] = {
        {DBComboBox3, LabelKind}, {DBComboBox1, LabelCorrection}, {DBComboBox2, LabelBasis}};
    const Art123List kinds[] = {Art123List::Kind, Art123List::Correction, Art123List::ChangeBasis};
    for (int i = 0; i < 3; ++i) {
        auto [box, label] = lists[i];
        // An unselected list leaves its text as it was.
        if (box->currentIndex() < 0) continue;
        label->setText(Q(Art123CodeCaption(kinds[i], ToCp1251(box->currentText()))));
        // LabelBasis keeps its fixed wrapping size, while the other two labels grow to fit their
        // text.
        if (label != LabelBasis) label->adjustSize();
    }
}

void TDataEntry2Dlg::ShowNewEmployer() {
    // For an unsent row the stored field 5 is not read: an empty value goes to ShownNewEmployer
    // together with activeId_.
    const bool exported = Exported();
    LabelF5->setText(FromCp1251(ShownNewEmployer(
        exported, exported ? data_.FieldText(col::NewEmployer) : Cp1251(), activeId_)));
}

void TDataEntry2Dlg::DataSourceDataChange() {
    // This runs on every data change, after activation and after a filter switch, and does nothing
    // while the data set is closed.
    if (!data_.Active()) return;
    ShowRecordState(DBComboBox3->currentText());
    ShowMeanings();
    ShowNewEmployer();
}

void TDataEntry2Dlg::ViewFilterClicked() {
    // If the user refuses to settle the unchecked row, the switch is undone by setting the box
    // back to the filter's current state.
    if (!SettleUncheckedRow()) {
        CheckBox1->setChecked(data_.Filtered());
        return;
    }
    // The labels are cleared because ShowMeanings skips unselected lists and would otherwise leave
    // stale text.
    for (QLabel* label : {LabelKind, LabelCorrection, LabelBasis}) label->clear();
    Guarded(this, [&] {
        // The filter takes effect by closing and reopening the data set.
        data_.Close();
        data_.SetFiltered(CheckBox1->isChecked());
        data_.Open();
    });
    DataSourceDataChange();
}

void TDataEntry2Dlg::AfterZoom() {
    FitGridTitles();  // in the font of the new size
}

// ---- the header and the grid ------------------------------------------------------

void TDataEntry2Dlg::HeaderExit(QWidget* control, bool keepEditing) {
    // Sent rows keep their header, so nothing is compared or spread for them.
    if (!data_.Active() || Exported()) return;
    const std::pair<QWidget*, Art123HeaderField> controls[] = {
        {DBComboBox3, Art123HeaderField::F1}, {DBComboBox1, Art123HeaderField::F2},
        {DBComboBox2, Art123HeaderField::F3}, {DBEdit1, Art123HeaderField::F4},
        {DBEdit3, Art123HeaderField::F13}};
    const auto at = std::find_if(std::begin(controls), std::end(controls),
                                 [&](const auto& entry) { return entry.first == control; });
    // A control that is not one of the five header boxes is ignored.
    if (at == std::end(controls)) return;
    // The two edit boxes are read as text and the three lists by their current item.
    const QString text = at->first == DBEdit1   ? DBEdit1->text()
                         : at->first == DBEdit3 ? DBEdit3->text()
                                                : static_cast<QComboBox*>(control)->currentText();
    const Cp1251 value = ToCp1251(text);
    Cp1251& remembered = HeaderValue(header_, at->second);
    // Only a changed value is spread, so leaving a box untouched costs no pass over the table.
    if (value == remembered) return;
    remembered = value;
    SpreadHeader(at->second, value, keepEditing);
}

void TDataEntry2Dlg::SpreadHeader(Art123HeaderField field, const Cp1251& value, bool keepEditing) {
    // The row on screen is stored as it is first; every row of the batch is
    // checked at its own next save.
    const bool wasEditing = data_.Editing();
    // The row is stored unchecked and left out of edit, because the batch pass and the refresh
    // need it stored.
    if (wasEditing) PostUnchecked([] {}, false);
    if (data_.Editing()) return;  // another copy holds the row: nothing spreads
    // The current row is bookmarked so that the refresh can return to it; a zero bookmark is not
    // returned to.
    const dbf::DbfDataSet::Bookmark here = data_.GetBookmark();
    // Controls stay detached during the pass and the refresh, and are reattached whether or not
    // Guarded reports a failure.
    data_.DisableControls();
    Guarded(this, [&] { SpreadOverBatch(ProgramFolders(), field, value); });
    Guarded(this, [&] {
        data_.Refresh();
        if (here != 0) data_.GotoBookmark(here);
    });
    data_.EnableControls();
    // Editing resumes when asked, or when the row on screen is the unchecked new row. For example,
    // a new row at RecNo 5, stored by the PostUnchecked above, set uncheckedNew_ to 5, so it goes
    // back into edit.
    if (wasEditing && (keepEditing || (uncheckedNew_ != 0 && data_.RecNo() == uncheckedNew_)))
        Guarded(this, [&] { data_.Edit(); });
}

// All five boxes run through HeaderExit with the row kept in edit, so values typed but not yet
// left count before a store or an exit.
void TDataEntry2Dlg::TakeShownHeader() {
    for (QWidget* box : {static_cast<QWidget*>(DBComboBox3), static_cast<QWidget*>(DBComboBox1),
                         static_cast<QWidget*>(DBComboBox2), static_cast<QWidget*>(DBEdit1),
                         static_cast<QWidget*>(DBEdit3)})
        HeaderExit(box, true);
}

void TDataEntry2Dlg::PostUnchecked(const std::function<void()>& change, bool stayEditing) {
    Guarded(this, [&] {
        // A row counts as new when it is being inserted, or when it is the unchecked new row
        // reopened for edit.
        const bool newRow = data_.State() == dbf::DataSetState::Insert || UncheckedRowInEdit();
        if (!data_.Editing()) data_.Edit();
        change();
        {
            // checksOn_ is false only during this Post, so BeforePost skips its checks. The
            // rollback restores it even if Post throws.
            const QScopedValueRollback<bool> unchecked(checksOn_, false);
            data_.Post();
        }
        // Only a new row becomes the unchecked row; an existing row stored here is not recorded.
        if (!newRow) return;
        uncheckedNew_ = data_.RecNo();
        if (stayEditing) data_.Edit();
    });
}

bool TDataEntry2Dlg::UncheckedRowInEdit() const {
    // This holds only while that very row is in Edit state; a row in Insert state does not count.
    return uncheckedNew_ != 0 && data_.State() == dbf::DataSetState::Edit &&
           data_.RecNo() == uncheckedNew_;
}

// The texts come from the stored record at the current number, not from the edit buffer, in
// kArt123ScreenColumns order.
Art123Screen TDataEntry2Dlg::StoredScreen() {
    std::vector<int> fields;
    for (const char* column : kArt123ScreenColumns) fields.push_back(data_.FieldIndex(column));
    return Art123ScreenOfRow(data_.RecordTexts(data_.RecNo(), fields));
}

bool TDataEntry2Dlg::SettleUncheckedRow() {
    if (!UncheckedRowInEdit()) return true;
    Art123UncheckedVerdict verdict = Art123UncheckedVerdict::OfferDelete;
    // If the check fails, false is returned and the row stays as it is.
    if (!Guarded(this, [&] { verdict = CheckArt123UncheckedRow(StoredScreen(), Checks()); }))
        return false;
    // A row judged for deletion is deleted only if the user agrees; declining returns false and
    // the caller stops.
    if (verdict == Art123UncheckedVerdict::OfferDelete &&
        !AskYesNo(this, Q(kArt123OfferDeleteCaption), Q(kArt123OfferDelete), MessageIcon::Warning))
        return false;
    // Any verdict that gets this far clears the unchecked mark, including for kept rows.
    uncheckedNew_ = 0;
    if (verdict == Art123UncheckedVerdict::OfferDelete)
        Guarded(this, [&] {
            data_.Delete();
            // After the delete, the view moves to its last row if the data set is still open.
            if (data_.Active()) data_.Last();
        });
    return true;
}

void TDataEntry2Dlg::NewRow() {
    CommitCell();  // an open cell belongs to the row being left
    if (!SettleUncheckedRow()) return;
    // The first cell is focused only when the append succeeded.
    if (Guarded(this, [&] { data_.Append(); })) FocusFirstCell();
}

void TDataEntry2Dlg::FocusFirstCell() {
    // Only a row being inserted gets this focus.
    if (data_.State() != dbf::DataSetState::Insert) return;
    DBGrid1->setFocus();
    DBGrid1->SetSelectedColumn(0);
}

void TDataEntry2Dlg::PickDate(bool changeDate) {
    // Without a calendar picker or an open data set, the button does nothing.
    if (!pickers_.calendar || !data_.Active()) return;
    if (changeDate) DBEdit3->setFocus();
    // A sent row is refused before the calendar opens.
    if (!Guarded(this, [&] { BeforeEdit(); })) return;
    const char* column = changeDate ? col::ChangeDate : col::ContractDate;
    QString text = changeDate ? DBEdit3->text() : FromCp1251(data_.FieldText(column));
    // A cancelled calendar leaves the field unchanged.
    if (!pickers_.calendar->PickInto(text)) return;
    // The date is stored at once and unchecked, so a new row becomes the unchecked row.
    PostUnchecked([&] { data_.SetFieldText(column, ToCp1251(text)); });
    DBNavigator1->ButtonOf(DbNavigator::Delete)->setEnabled(true);
}

void TDataEntry2Dlg::PickBasis() {
    if (!pickers_.contractBases || !data_.Active()) return;
    // A sent row is refused before the list opens, as every way into an
    // edit is.
    if (!Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) return;
    // A contract basis can be picked only once the change basis list has a value.
    if (DBComboBox2->currentIndex() < 0) {
        Tell(this, Q("Предупреждение"), Q(kArt123ChooseBasisFirst), MessageIcon::Warning);
        return;
    }
    const std::optional<Picked> picked = pickers_.contractBases->Pick(QString());
    if (picked)
        Guarded(this, [&] {
            // Edit state is checked again before the field is set, because the picker ran in
            // between.
            if (!data_.Editing()) data_.Edit();
            data_.SetFieldText(col::BasisCode, ToCp1251(picked->code));
        });
    focusNextChild();
}

void TDataEntry2Dlg::PickSettlement() {
    if (!pickers_.settlements || !data_.Active()) return;
    if (!Guarded(this, [&] { if (!data_.Editing()) data_.Edit(); })) return;
    const std::optional<Picked> picked = pickers_.settlements->Pick(QString());
    if (picked)
        Guarded(this, [&] {
            if (!data_.Editing()) data_.Edit();
            data_.SetFieldText(col::SettlementCode, ToCp1251(picked->code));
            // One pick sets both the settlement code and its name.
            data_.SetFieldText(col::SettlementName, ToCp1251(picked->text));
        });
}

bool TDataEntry2Dlg::GridKey(const QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const int column = DBGrid1->SelectedColumn();
    // A cell editor holds the focus while it is open.
    QWidget* focus = QApplication::focusWidget();
    const bool editorOpen = focus && DBGrid1->viewport()->isAncestorOf(focus);
    // Column 1 holds the identifier kind. While no editor is open, its printable keys and Enter
    // are handled here and never open an editor.
    if (column == 1 && !editorOpen) {
        // The identifier kind takes "0" or "2" and nothing else; the column
        // keeps the one character.
        const QString text = key->text();
        if (enter || (!text.isEmpty() && text.at(0).isPrint())) {
            // A character outside Latin-1 becomes 0.
            const char typed = text.isEmpty() ? 0 : char(text.at(0).toLatin1());
            // Enter and any refused key are swallowed in this column.
            if (enter || !IsPersonIdKindKey(typed)) return true;
            // A typed kind arms the toggle, so the next Enter moves on.
            enterMoves_ = true;
            Guarded(this, [&] {
                if (!data_.Editing()) data_.Edit();
                data_.SetFieldText(col::PersonIdKind, std::string(1, typed));
            });
            return true;
        }
    }
    if (!enter) {
        // Any key that types text, or that is not a bare modifier or lock key (Shift through
        // ScrollLock), arms the toggle.
        if (!key->text().isEmpty() || key->key() < Qt::Key_Shift || key->key() > Qt::Key_ScrollLock)
            enterMoves_ = true;
        return false;
    }
    // Enter alternates: with the toggle armed it moves to the next column; otherwise it opens the
    // cell and arms the toggle.
    if (enterMoves_) {
        enterMoves_ = false;
        MoveToNextColumn();
        return true;
    }
    enterMoves_ = true;
    if (editorOpen) return false;  // the editor takes it and closes
    // A sent row's cell opens for nobody; Enter there only keeps the toggle.
    const QModelIndex current = DBGrid1->currentIndex();
    if (current.isValid() && !Exported()) DBGrid1->edit(current);
    return true;
}

void TDataEntry2Dlg::MoveToNextColumn() {
    const int column = DBGrid1->SelectedColumn();
    // Moving on finishes the cell being edited.
    DBGrid1->SetSelectedColumn(column + 1 < int(DBGrid1->Columns().size()) ? column + 1 : 0);
    DBGrid1->setFocus();
}

void TDataEntry2Dlg::Search() {
    QWidget* focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    // A focused header box's column comes first; otherwise the grid's selected column is used,
    // provided the focus is in the grid.
    QString column = FocusedBoxColumn();
    if (column.isEmpty() && !inGrid) {
        TellNoSearchField();
        return;
    }
    if (column.isEmpty()) column = DBGrid1->Columns()[std::size_t(DBGrid1->SelectedColumn())].field;
    // A search moves off the row, so an unchecked new row is settled first, and a refusal cancels
    // the search.
    if (SettleUncheckedRow()) SearchIn(column);
}

void TDataEntry2Dlg::FindNext() {
    // Nothing happens without an earlier search criterion or while an unchecked row stays
    // unsettled.
    if (!HasCriterion() || !SettleUncheckedRow()) return;
    QString column = FocusedBoxColumn();
    if (column.isEmpty()) column = DBGrid1->Columns()[std::size_t(DBGrid1->SelectedColumn())].field;
    FindNextIn(column, "]     ");
}

// ---- the row's lifecycle ------------------------------------------------------------

Art123Screen TDataEntry2Dlg::Screen() const {
    // The header comes from the controls as shown, and an unselected list gives an empty value.
    // The person fields come from the data set, and only while it is open.
    Art123Screen s;
    auto list = [](const DbComboBox* box) {
        return box->currentIndex() < 0 ? Cp1251() : ToCp1251(box->currentText());
    };
    s.header.relationshipKind = list(DBComboBox3);
    s.header.correctionCode = list(DBComboBox1);
    s.header.changeBasis = list(DBComboBox2);
    s.header.previousEmployer = ToCp1251(DBEdit1->text());
    // Field 5 is read back from its label, as ShowNewEmployer last set it.
    s.header.newEmployer = ToCp1251(LabelF5->text());
    s.header.changeDate = ToCp1251(DBEdit3->text());
    if (data_.Active()) {
        s.personId = data_.FieldText(col::PersonId);
        s.personIdKind = data_.FieldText(col::PersonIdKind);
        s.firstName = data_.FieldText(col::FirstName);
        s.middleName = data_.FieldText(col::MiddleName);
        s.familyName = data_.FieldText(col::FamilyName);
        s.contractDate = data_.FieldText(col::ContractDate);
        s.basisCode = data_.FieldText(col::BasisCode);
        s.settlementCode = data_.FieldText(col::SettlementCode);
    }
    return s;
}

Art123Checks TDataEntry2Dlg::Checks() {
    // The record number is 0 when the data set is closed. The flag tells the checks whether an
    // existing row is being edited rather than a new one inserted.
    return {ProgramFolders().DataDir(), *classifiers_, data_.Active() ? data_.RecNo() : 0,
            data_.State() == dbf::DataSetState::Edit, duplicates_};
}

void TDataEntry2Dlg::Focus(const Art123Focus& focus) {
    // This focuses the control that a check named; for the grid it also selects the given column.
    switch (focus.control) {
        case Art123Control::None: return;
        case Art123Control::F4Edit: DBEdit1->setFocus(); return;
        case Art123Control::F13Edit: DBEdit3->setFocus(); return;
        case Art123Control::F2Combo: DBComboBox1->setFocus(); return;
        case Art123Control::F3Combo: DBComboBox2->setFocus(); return;
        case Art123Control::F1Combo: DBComboBox3->setFocus(); return;
        case Art123Control::Grid:
            DBGrid1->setFocus();
            DBGrid1->SetSelectedColumn(focus.gridColumn);
            return;
    }
}

void TDataEntry2Dlg::BeforePost() {
    // Checks are off only inside PostUnchecked's own Post.
    if (!checksOn_) return;
    const Art123StoreCheck check = CheckArt123BeforeStore(Screen(), Checks());
    // The settlement name supplied by the check is written even when the row is then refused.
    if (check.settlementName) data_.PutFieldString(col::SettlementName, *check.settlementName);
    if (check.verdict != Art123StoreVerdict::Store) {
        // A duplicate is reported as information and any other refusal as a warning.
        const MessageIcon icon = check.verdict == Art123StoreVerdict::Duplicate
                                     ? MessageIcon::Information
                                     : MessageIcon::Warning;
        Tell(this, Q(check.caption), Q(check.message), icon);
        Focus(check.focus);
        // Throwing from the hook stops the post; the message has already been shown.
        throw SilentAbort();
    }
    // Values computed by the check are written just before the row is stored.
    for (const auto& [column, value] : check.stored) data_.PutFieldString(column, value);
    uncheckedNew_ = 0;  // checked now
}

void TDataEntry2Dlg::BeforeInsert() {
    // The last row in view decides whether the new row starts a new batch: an exported last row is
    // passed to StartBatchIfExported as true, and an empty view passes false.
    data_.Last();
    bool lastExported = false;
    if (!data_.IsEmpty()) lastExported = data_.GetFieldRaw(control::Exported) == "1";
    StartBatchIfExported(header_, lastExported);
    // This is remembered for OnNewRecord, which runs once the insert has begun.
    hadRows_ = !data_.IsEmpty();
}

void TDataEntry2Dlg::OnNewRecord() {
    // New rows take the values that NewRowValues gives for header_, activeId_ and hadRows_.
    for (const auto& [column, value] : NewRowValues(header_, activeId_, hadRows_))
        data_.PutFieldString(column, value);
}

void TDataEntry2Dlg::AfterInsert() {
    for (QLabel* label : {LabelKind, LabelCorrection, LabelBasis}) label->clear();
    DBNavigator1->DisableMoveButtons();
}

void TDataEntry2Dlg::BeforeEdit() {
    // A row with '1' in the exported column is refused with a warning before its edit begins.
    if (data_.GetFieldRaw(control::Exported) == "1") {
        Tell(this, QString(), Q(kSentRecordLocked), MessageIcon::Warning);
        throw SilentAbort();
    }
}

void TDataEntry2Dlg::BeforeCancel() {
    // Whatever ends the edit of the new row stored unchecked (another row
    // clicked, a search, the bar's Cancel): the row is settled first. Kept,
    // the edit goes on; deleted, the operation goes no further, the rows
    // having moved up in the packed table.
    if (!UncheckedRowInEdit()) return;
    // The cancel is aborted when the user refuses to settle, or when settling deleted the row and
    // left editing.
    if (!SettleUncheckedRow() || !data_.Editing()) throw SilentAbort();
}

void TDataEntry2Dlg::OnCalcFields() {
    // This also runs from OnDataChange while the kind is being typed.
    data_.SetCalculatedValue(kFlag, PersonIdKindFlag(data_.FieldText(col::PersonIdKind)));
}

void TDataEntry2Dlg::AfterDelete() {
    // The deleted row leaves the file at once.
    RemoveDeleted();
    // A deleted row can no longer be the unchecked one.
    uncheckedNew_ = 0;
    Status(Q(kArt123Deleted));
}

void TDataEntry2Dlg::BeforeAction(int button) {
    using B = DbNavigator::Button;
    // If the delete question is declined, the throw stops the bar from acting.
    if (button == B::Delete && !AskDelete(DeleteAsked::Bar)) throw SilentAbort();
    // Before the bar's Post, header values not yet left are taken in.
    if (button == B::Post) TakeShownHeader();
    // The rest applies only to Cancel on an unsent row.
    if (button != B::Cancel || Exported()) return;
    // The new row stored unchecked is settled as the cancel begins.
    if (UncheckedRowInEdit()) return;
    // Cancelling the edit of a stored row checks that row's stored identifier. A duplicate row is
    // deleted, with one message before the delete and one after.
    if (data_.State() == dbf::DataSetState::Edit) {
        Art123CancelCheck check;
        Guarded(this, [&] {
            // The row as the table holds it, not as it is being changed.
            const Cp1251 storedPersonId =
                data_.RecordTexts(data_.RecNo(), {data_.FieldIndex(col::PersonId)})[0];
            check = CheckArt123BeforeCancel(storedPersonId, Checks(), true);
        });
        if (check.verdict == Art123CancelVerdict::DeleteDuplicate) {
            Tell(this, Q(kArt123InfoCaption), Q(check.duplicateMessage), MessageIcon::Information);
            data_.Delete();
            data_.Last();
            Tell(this, Q(kArt123InfoCaption), Q(kArt123DuplicateDeleted),
                 MessageIcon::Information);
        }
        DBNavigator1->RefreshButtons();
    }
}

bool TDataEntry2Dlg::ExitRoutine() {
    // With the data set closed, the window simply closes.
    if (!data_.Active()) {
        done(QDialog::Rejected);
        return true;
    }
    // An edit in progress takes in the shown header before the exit check looks at it.
    if (data_.Editing()) TakeShownHeader();
    Art123ExitVerdict verdict = Art123ExitVerdict::Close;
    // A failing check keeps the window open.
    if (!Guarded(this, [&] { verdict = CheckArt123Exit(Screen(), Checks(), data_.Editing()); }))
        return false;
    switch (verdict) {
        case Art123ExitVerdict::Close:
            break;
        case Art123ExitVerdict::StoreAndClose:
            if (!Guarded(this, [&] { data_.Post(); })) return false;
            break;
        case Art123ExitVerdict::OfferDelete: {
            // The cursor is placed near the date box, 10 px right of its left edge and 125 px
            // below its top, in the owner's coordinates, before the question is asked.
            const QRect date = DBEdit3->geometry();
            if (QWidget* owner = parentWidget())
                QCursor::setPos(owner->mapToGlobal(QPoint(date.left() + 10, date.top() + 125)));
            if (!AskYesNo(this, Q(kArt123OfferDeleteCaption), Q(kArt123OfferDelete),
                          MessageIcon::Warning))
                return false;
            if (!Guarded(this, [&] {
                    // A row being inserted is not in the table yet, so it is cancelled rather than
                    // deleted.
                    if (data_.State() == dbf::DataSetState::Insert) data_.Cancel();
                    else if (!data_.IsEmpty()) data_.Delete();
                    if (data_.Active()) data_.Last();
                }))
                return false;
            break;
        }
    }
    // Every verdict that gets this far ends in Leave, which still asks before closing.
    Leave();
    return true;
}

void TDataEntry2Dlg::Leave() {
    // Declining either question leaves the window open.
    if (!AskYesNo(this, Q(kArt123CloseCaption), Q(kArt123CloseQuestion))) return;
    if (!SettleUncheckedRow()) return;
    data_.Close();
    done(QDialog::Rejected);
}

// QDialog routes Esc and the title bar's close here, and ExitRoutine decides whether the dialog
// ends.
void TDataEntry2Dlg::reject() { ExitRoutine(); }

// ---- keys -------------------------------------------------------------------------

bool TDataEntry2Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched == DBGrid1->viewport()) {
        // A cell editor: its keys reach the window first, as every control's do.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to another window or to a popup, such as a list's drop-down, is not a
        // leave. Any other focus loss from a header box spreads its value.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            (watched == DBComboBox3 || watched == DBComboBox1 || watched == DBComboBox2 ||
             watched == DBEdit1 || watched == DBEdit3))
            HeaderExit(static_cast<QWidget*>(watched));
        return QDialog::eventFilter(watched, event);
    }
    // A notice on the status line lasts until the user's next action. The
    // key of a command reaches the controls only as its shortcut override.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
         event->type() == QEvent::MouseButtonPress) &&
        isVisible() && !StatusLine->text().isEmpty())
        Status(QString());
    // From here on, only key presses while the window is visible are handled.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The window's commands are its actions; here only the keys an edit box
    // or the grid would otherwise take.
    if (const std::optional<bool> taken = BoxKey(watched, key)) return *taken;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inGrid = widget && (widget == DBGrid1 || DBGrid1->isAncestorOf(widget));
    // In the grid, a key that GridKey takes stops there; otherwise the dialog's default filtering
    // applies.
    if (inGrid) return GridKey(key) || QDialog::eventFilter(watched, event);
    return QDialog::eventFilter(watched, event);
}

bool TDataEntry2Dlg::EnterKey(QWidget* box, const QKeyEvent* key) {
    // Enter in the grid follows GridKey's toggle; anywhere else it moves to the next control, as
    // Tab does.
    if (box && (box == DBGrid1 || DBGrid1->isAncestorOf(box)))
        return GridKey(key);
    focusNextChild();
    return true;
}

void TDataEntry2Dlg::StoreCommand() {
    // F2 does nothing unless a row is being edited or inserted.
    if (!data_.Active() || !data_.Editing()) return;
    // The open cell's text and then the shown header are taken in, so both reach the post.
    CommitCell();
    TakeShownHeader();
    Guarded(this, [&] { data_.Post(); });
}

void TDataEntry2Dlg::ExitCommand() {
    QWidget* focus = QApplication::focusWidget();
    // Esc in an open cell is the cell's. The identifier kind's list closes
    // its popup on it and lets the key on to here, with the list in focus.
    if (qobject_cast<QComboBox*>(focus) && DBGrid1->viewport()->isAncestorOf(focus)) return;
    // Outside the grid the window is asked to close as well, also when the
    // row was kept; once, and judged by where the focus was before any box
    // took it.
    const bool fromGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    // If ExitRoutine keeps the window open, the focus was outside the grid and the data set is
    // still open, Leave is offered once more.
    if (!ExitRoutine() && !fromGrid && isVisible() && data_.Active()) Leave();
}

void TDataEntry2Dlg::CommitCell() {
    // The editor hands its text over as it loses the focus.
    QWidget* focus = QApplication::focusWidget();
    // Moving the focus to the grid makes an open editor hand its text over.
    if (focus && DBGrid1->viewport()->isAncestorOf(focus)) DBGrid1->setFocus();
}

}  // namespace rvm::gui
