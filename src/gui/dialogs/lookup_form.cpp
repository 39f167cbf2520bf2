/*
 * Builds a modal pick list over one classifier list. PickListRows holds every row, and LookupModel
 * shows only the row indexes in its shown vector, so filtering, sorting and searching reorder
 * indexes and never copy rows. ApplyFilter is the one place that recomputes that vector: it
 * filters by the prefixes in the filter boxes, then sorts, then restores the current row.
 * FilterHeader draws the column titles with the filter boxes under them, and the form's event
 * filter turns Enter, Esc and the row-moving keys into choosing, closing and moving. The rows are
 * read on the first Pick or OpenOn and then kept, and the five subclasses differ only in their
 * LookupConfig.
 */
#include "gui/dataaware/row_colours.h"
#include "gui/dialogs/lookup_form.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/base/globals.h"
#include "core/validation/classifier_db.h"
#include "gui/common/prompter.h"
#include "gui/forms/form_builder.h"

namespace rvm::gui {

// The rows a list shows, in the order shown, read from the kept list.
class LookupModel : public QAbstractTableModel {
public:
    // config_ refers to the form's own copy of the configuration, not to the caller's temporary.
    LookupModel(const LookupConfig& config, QObject* parent)
        : QAbstractTableModel(parent), config_(config) {}

    void SetRows(const PickListRows* rows, std::vector<std::size_t> shown) {
        beginResetModel();
        // Source columns are looked up again only when a different row set arrives; a refilter
        // passes the same rows and keeps them. A field missing from the rows gives a negative
        // index, which data shows as an empty cell.
        if (rows_ != rows) {
            rows_ = rows;
            sourceColumns_.clear();
            for (const LookupColumn& column : config_.columns)
                sourceColumns_.push_back(rows->ColumnIndex(column.field));
        }
        shown_ = std::move(shown);
        endResetModel();
    }
    const std::vector<std::size_t>& Shown() const { return shown_; }
    const std::vector<int>& SourceColumns() const { return sourceColumns_; }
    void SetIndicator(int row) {
        const int previous = indicator_;
        indicator_ = row;
        // Both the old row's header and the new one's are repainted, so the mark leaves one row
        // and appears on the other; rows outside the current count are skipped, as after a reset
        // that shortened the list.
        if (previous >= 0 && previous < rowCount()) headerDataChanged(Qt::Vertical, previous, previous);
        if (row >= 0 && row < rowCount()) headerDataChanged(Qt::Vertical, row, row);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(shown_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(config_.columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the display role is served; before the first SetRows every cell is empty.
        if (role != Qt::DisplayRole || !rows_ || !index.isValid()) return {};
        const int source = sourceColumns_[index.column()];
        if (source < 0) return QString();
        // The view row goes through shown_ to its row in the kept list, and the text is converted
        // from the code page there.
        return FromCp1251(rows_->Value(shown_[index.row()], source));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Horizontal) return Q(config_.columns[section].title);
        // The vertical header is blank except for a mark on the row that SetIndicator set.
        return section == indicator_ ? QStringLiteral("\u25B6") : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const LookupConfig& config_;
    const PickListRows* rows_ = nullptr;
    std::vector<int> sourceColumns_;
    std::vector<std::size_t> shown_;
    int indicator_ = -1;
};

// The column titles with, when the list has one, a filter box under each.
class FilterHeader : public QHeaderView {
public:
    // The editors follow their sections: a resized column or a horizontal scroll moves them, and
    // so does updateGeometries below.
    explicit FilterHeader(QTableView* view) : QHeaderView(Qt::Horizontal, view) {
        connect(this, &QHeaderView::sectionResized, this, [this] { PlaceEditors(); });
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { PlaceEditors(); });
    }

    QLineEdit* AddEditor() {
        auto* edit = new QLineEdit(this);
        // Editors are numbered in the order added, and PlaceEditors puts editor i under section i,
        // so they must be added in column order.
        edit->setObjectName(QStringLiteral("FilterEdit%1").arg(editors_.size()));
        editors_.push_back(edit);
        return edit;
    }

    // The width the title of `section` needs, its sort mark included.
    int TitleWidth(int section) const { return sectionSizeFromContents(section).width(); }

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        // The filter boxes take a strip under the titles; without them the header keeps its usual
        // height.
        if (!editors_.empty()) size.rheight() += kEditorHeight;
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int index) const override {
        // The title is painted above the editor strip, so the editors do not cover it.
        QHeaderView::paintSection(
            painter, editors_.empty() ? rect : rect.adjusted(0, 0, 0, -kEditorHeight), index);
    }
    void updateGeometries() override {
        QHeaderView::updateGeometries();
        PlaceEditors();
    }

private:
    static constexpr int kEditorHeight = 20;

    void PlaceEditors() {
        for (std::size_t i = 0; i < editors_.size(); ++i) {
            const int section = static_cast<int>(i);
            // sectionViewportPosition already takes the horizontal scroll into account, so an
            // editor stays under its column when the grid scrolls.
            editors_[i]->setGeometry(sectionViewportPosition(section), height() - kEditorHeight,
                                     sectionSize(section), kEditorHeight);
        }
    }

    std::vector<QLineEdit*> editors_;
};

namespace {

// Keys that move the current row; when they are typed in a box, the event filter passes them to
// the grid.
bool MovesInGrid(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

}  // namespace

LookupForm::LookupForm(const LookupConfig& config, QWidget* parent)
    : QDialog(parent), config_(config) {
    using enum ControlKind;
    const int width = config.size.width();
    const int height = config.size.height();
    // With the search bar the grid starts 26 pixels down, below the search box; without it the
    // grid starts at the top.
    const int top = config.searchBar ? 26 : 0;
    constexpr int kCountHeight = 20;
    // Without the search bar its label and box are made hidden rather than left out.
    const unsigned searchLook = config.searchBar ? kPlain : kHidden;
    BuildForm(this,
              {.name = config.name, .caption = Q(config.caption), .size = config.size,
               .help = config.help, .centredOnOwner = true, .keysFirst = true},
              {
                  Control(Label, "SearchLabel", {4, 6, 0, 0}, "Търсене:").Looks(searchLook),
                  Control(Edit, "SearchEdit", {62, 2, width - 66, 21}).Tab(0).Looks(searchLook)
                      .Into(SearchEdit),
                  Control(Label, "CountLabel", {4, height - kCountHeight + 2, width - 8, 16})
                      .Into(CountLabel),
              });
    if (config.searchBar)
        connect(SearchEdit, &QLineEdit::textEdited, this, [this] { Search(false); });

    // The grid is made here: its model, its title row and its cell colours
    // are its own.
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    // The count label takes the bottom 20 pixels, and the grid fills the rest down to it.
    Grid->setGeometry(0, top, width, height - top - kCountHeight);
    // The column widths were set for the small font these lists have always
    // had; at the usual size the titles would not fit them.
    QFont small = Grid->font();
    // The font is reduced before any metrics are read, so the row height and the character widths
    // below follow the smaller font.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Grid->setFont(small);
    header_ = new FilterHeader(Grid);
    Grid->setHorizontalHeader(header_);
    model_ = new LookupModel(config_, this);
    Grid->setModel(model_);
    Grid->setItemDelegate(new RowColours(Grid));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setShowGrid(true);
    Grid->setWordWrap(false);
    // Rows are four pixels taller than the text; the vertical header is fixed at 14 pixels, room
    // for the row mark only.
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    Grid->verticalHeader()->setFixedWidth(14);
    Grid->verticalHeader()->setSectionsClickable(false);
    header_->setHighlightSections(false);
    // The titles react to clicks only in a list with sorting; elsewhere they are plain labels.
    header_->setSectionsClickable(config.sorting);
    header_->setSortIndicatorShown(config.sorting);
    header_->setStretchLastSection(false);
    // Titles start at the left of their column: a column far wider than the
    // list (the activities' descriptions) would otherwise centre its title
    // out of sight.
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (config.sorting)
        connect(header_, &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    for (std::size_t i = 0; i < config_.columns.size(); ++i) {
        const LookupColumn& column = config_.columns[i];
        // A width in characters becomes pixels at the small font's average character width plus 8:
        // 12 characters at 6 pixels give 80 pixels. A width in pixels is used as given.
        const int pixels = column.inCharacters
                               ? column.width * Grid->fontMetrics().averageCharWidth() + 8
                               : column.width;
        // Never narrower than the title: a narrow code column beside a sort
        // mark would show only part of "Код".
        header_->resizeSection(static_cast<int>(i),
                               std::max(pixels, header_->TitleWidth(static_cast<int>(i))));
        // Each column gets its own box, in column order, so FilterEdits[i] filters
        // config_.columns[i]; the form watches the box's keys.
        if (config.filterRow) {
            QLineEdit* edit = header_->AddEditor();
            connect(edit, &QLineEdit::textEdited, this, [this] { ApplyFilter(); });
            edit->installEventFilter(this);
            FilterEdits.push_back(edit);
        }
    }
    // A double click chooses the current row, and the core is told that a double click chose it.
    connect(Grid, &QTableView::doubleClicked, this, [this] { Choose(true); });
    // The row mark follows the current row whatever moves it: keys, clicks, a search or a
    // refilter.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_->SetIndicator(current.row()); });
    // The grid and its viewport are watched as well as the filter boxes; eventFilter treats both
    // as the grid.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    // Before any rows are read, the label shows a count of 0.
    ShowCount();
}

LookupForm::~LookupForm() = default;

bool LookupForm::HandsText() const { return rvm::HandsText(config_.kind); }

// picked_ is cleared before exec, so a list closed without an accepted choice returns nothing;
// Choose sets it just before accepting.
std::optional<Picked> LookupForm::Pick(const QString& code, const PickContext& context) {
    if (!OpenOn(code)) return std::nullopt;
    context_ = context;
    picked_.reset();
    exec();
    return picked_;
}

bool LookupForm::OpenOn(const QString& code) {
    if (!Load()) return false;
    // An empty code keeps the position left from the last use.
    if (!code.isEmpty()) PositionOn(code);
    // With no current row, as after the first load, the first row becomes current.
    if (!Grid->currentIndex().isValid() && model_->rowCount() > 0) SetCurrent(0);
    return true;
}

bool LookupForm::Load() {
    // The rows are read once; later calls reuse them with the user's filters and order.
    if (rows_) return true;
    QWidget* owner = parentWidget() ? parentWidget() : this;
    const bool read = Guarded(owner, [&] {
        rows_ = PickListRows::Read(ClassifierDb::PathIn(ProgramFolders()), config_.kind);
    });
    // Only a successful read fills the grid for the first time.
    if (read) ApplyFilter();
    return read;
}

void LookupForm::ApplyFilter() {
    if (!rows_) return;
    const int currentRow = Grid->currentIndex().row();
    // The row the user is on stays current when it passes the new filter.
    const std::size_t keep = currentRow >= 0 ? model_->Shown()[currentRow] : rows_->Size();
    const int column = std::max(0, Grid->currentIndex().column());

    RowFilter filter;
    // One prefix per source column; columns without a filter box keep an empty prefix.
    filter.prefixes.resize(rows_->ColumnCount());
    for (std::size_t i = 0; i < FilterEdits.size(); ++i) {
        const int source = rows_->ColumnIndex(config_.columns[i].field);
        if (source >= 0) filter.prefixes[source] = ToCp1251(FilterEdits[i]->text());
    }
    std::vector<std::size_t> shown = FilterRows(*rows_, filter);
    // The sort runs after the filter, so a change of filter keeps the chosen order.
    if (sortColumn_ >= 0)
        SortRows(*rows_, shown, rows_->ColumnIndex(config_.columns[sortColumn_].field), ascending_);

    // The kept row stays current if it passed; otherwise the first row is current, and none when
    // nothing passed. With the current row on source row 40 and a filter leaving rows 12, 40 and
    // 77, the current row becomes view row 1.
    int row = shown.empty() ? -1 : 0;
    if (auto at = std::find(shown.begin(), shown.end(), keep); at != shown.end())
        row = static_cast<int>(at - shown.begin());
    // The reset drops the view's current index, which is why it is set again afterwards.
    model_->SetRows(&*rows_, std::move(shown));
    if (row >= 0) Grid->setCurrentIndex(model_->index(row, column));
    Grid->scrollTo(Grid->currentIndex());
    ShowCount();
}

void LookupForm::PositionOn(const QString& code) {
    // FindCode gives a row of the kept list; find turns it into a view row, or -1 when the filter
    // hides it.
    const std::optional<std::size_t> row = rows_->FindCode(ToCp1251(code));
    if (!row) return;
    auto find = [&] {
        const auto& shown = model_->Shown();
        const auto at = std::find(shown.begin(), shown.end(), *row);
        return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
    };
    int at = find();
    if (at < 0) {
        // The caller's code wins over a filter left from an earlier use.
        for (QLineEdit* edit : FilterEdits) edit->clear();
        // Only the filter boxes are emptied; the sort order stays.
        ApplyFilter();
        at = find();
    }
    // SetCurrent ignores -1, so a code that is not in the list leaves the position as it was.
    SetCurrent(at);
}

void LookupForm::SetCurrent(int row) {
    if (row < 0) return;
    // The column the user was in is kept, or column 0 when there was none.
    const int column = std::max(0, Grid->currentIndex().column());
    Grid->setCurrentIndex(model_->index(row, column));
    Grid->scrollTo(Grid->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void LookupForm::Search(bool next) {
    if (!rows_ || !config_.searchBar) return;
    // Every shown column is searched, through the same source indexes the model uses.
    std::vector<int> columns(model_->SourceColumns().begin(), model_->SourceColumns().end());
    const int current = std::max(0, Grid->currentIndex().row());
    // Typing searches from the current row itself, so a row that still matches stays current;
    // Enter in the box starts one row further and finds the next match.
    const std::size_t from = static_cast<std::size_t>(current + (next ? 1 : 0));
    const auto found = FindText(*rows_, model_->Shown(), from, columns, ToCp1251(SearchEdit->text()));
    // found is a view row; with no match the current row stays.
    if (found) SetCurrent(static_cast<int>(*found));
}

void LookupForm::SortBy(int column) {
    // A click on the sorted column reverses its order, and a click on another column sorts that
    // one ascending: two clicks on "Код" give a descending order.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    header_->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    ApplyFilter();
}

void LookupForm::Choose(bool byDoubleClick) {
    const int row = Grid->currentIndex().row();
    if (!rows_ || row < 0) return;
    PickContext context = context_;
    context.byDoubleClick = byDoubleClick;
    // The core decides whether the row may be chosen, given who asks and whether a double click
    // chose it.
    const PickChoice choice = ChooseRow(*rows_, model_->Shown()[row], context);
    if (!choice.accepted) {
        // A refused row leaves the list open on the same row once the message has been shown.
        ShowUserMessage(this, choice.refusal);
        return;
    }
    picked_ = Picked{FromCp1251(choice.code), FromCp1251(choice.text)};
    accept();
}

void LookupForm::ShowCount() {
    const int shown = model_->rowCount();
    const int all = rows_ ? static_cast<int>(rows_->Size()) : 0;
    // The total appears alone when nothing is filtered out, as "Записи: 120"; otherwise both
    // numbers appear, as "Записи: 15 от 120".
    CountLabel->setText(shown == all ? Q("Записи: %1").arg(all)
                                     : Q("Записи: %1 от %2").arg(shown).arg(all));
}

int LookupForm::ShownCount() const { return model_->rowCount(); }

QString LookupForm::CurrentCode() const {
    const QModelIndex current = Grid->currentIndex();
    if (!rows_ || !current.isValid()) return {};
    // The code comes from the kind's key column, which need not be one of the shown columns.
    return FromCp1251(rows_->Value(model_->Shown()[current.row()], SourceOf(config_.kind).keyColumn));
}

QString LookupForm::ShownValue(int row, int column) const {
    // The text as the grid shows it, read through the model; empty for a row or column out of
    // range.
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

void LookupForm::showEvent(QShowEvent* event) {
    // The grid takes the focus on every showing, so the keys move rows at once.
    Grid->setFocus();
    QDialog::showEvent(event);
}

bool LookupForm::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; every other event goes on as usual.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Any watched object other than the grid and its viewport is one of the boxes.
    const bool inEdit = watched != Grid && watched != Grid->viewport();
    switch (key->key()) {
        case Qt::Key_Escape:
            // Esc closes without a choice wherever it is pressed.
            reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The grid never sees Enter: it chooses, or in the search box
            // finds the next row.
            if (watched == SearchEdit)
                Search(true);
            else
                Choose(false);
            return true;
        default:
            if (inEdit && MovesInGrid(key->key())) {
                // The grid gets a new event with the same key and modifiers, and the original is
                // consumed, so the box's cursor does not move.
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(Grid, &copy);
                return true;
            }
            return QDialog::eventFilter(watched, event);
    }
}

// ---- the five lists ---------------------------------------------------------

TForm2::TForm2(QWidget* parent)
    : LookupForm({.name = "Form2",
                  .kind = PickListKind::Settlements,
                  .caption = "Изберете код ЕКАТТЕ за населено място",
                  .size = {564, 268},
                  .columns = {{"ekatte", "код ЕКАТТЕ", 73},
                              {"type", "Вид нас.място", 84},
                              {"name", "Име нас.място", 143},
                              {"obstina", "Община", 100},
                              {"oblast", "Област", 100}},
                  .filterRow = true,
                  .searchBar = true},
                 parent) {}

// Widths in characters, measured at the small font.
TLookupForm::TLookupForm(QWidget* parent)
    : LookupForm({.name = "LookupForm",
                  .kind = PickListKind::Occupations,
                  .caption = "  Изберете код по НКПД",
                  .size = {535, 356},
                  .columns = {{"NKPD_ID", "Код", 12, true}, {"NAIMENOVANIE", "Наименование", 66, true}},
                  .searchBar = true},
                 parent) {}

// The description column is 321 characters wide, far wider than the window, which is why the
// titles are left-aligned.
TLookupForm2::TLookupForm2(QWidget* parent)
    : LookupForm({.name = "LookupForm2",
                  .kind = PickListKind::Activities,
                  .caption = "Икономически дейности",
                  .size = {443, 292},
                  .columns = {{"NKID_ID_TEXT", "Код", 8, true},
                              {"OPISANIE", "Наименование", 321, true}},
                  .searchBar = true},
                 parent) {}

// No search, filter or sorting: only the rows and their count.
TLookupForm3::TLookupForm3(QWidget* parent)
    : LookupForm({.name = "LookupForm3",
                  .kind = PickListKind::ContractBases,
                  .caption = "Основание на договора",
                  .size = {519, 359},
                  .columns = {{"Code", "Код", 30}, {"Name", "Наименование", 440}}},
                 parent) {}

// The only one of the five lists whose titles sort.
TLookupForm5::TLookupForm5(QWidget* parent)
    : LookupForm({.name = "LookupForm5",
                  .kind = PickListKind::TerminationBases,
                  .caption = "Основание за прекратяване на договора",
                  .size = {457, 378},
                  .columns = {{"Code", "Код", 30}, {"Name1", "Наименование", 350}},
                  .sorting = true},
                 parent) {}

}  // namespace rvm::gui
