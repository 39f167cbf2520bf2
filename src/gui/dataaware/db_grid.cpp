/*
 * Shows a data set's records as a Qt table and keeps the table and the data set in step in both
 * directions. DbGridModel lists the visible record numbers on each wholesale change and reads a
 * row's texts only when asked, into a bounded cache. It reads the current row live from the data
 * set and patches single rows when the data set reports a post, a delete or a state change. DbGrid
 * passes each DataSource notice to the model's Follow and then moves its current cell to the data
 * set's record, while the user moving the current cell moves the data set. The following_ flag
 * keeps the grid's own cell moves from being taken as user moves.
 */
#include "gui/dataaware/db_grid.h"

#include <algorithm>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "gui/common/prompter.h"
#include "gui/dataaware/code_page.h"
#include "gui/dataaware/row_colours.h"

namespace rvm::gui {
namespace {

// Draws the row colours and offers the pick list as the cell editor.
class GridDelegate : public RowColours {
public:
    explicit GridDelegate(DbGrid* grid) : RowColours(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto& columns = grid_->Columns();
        // Columns past the configured list, or with an empty pick list, fall through to the
        // default editor.
        if (index.column() < int(columns.size()) && !columns[std::size_t(index.column())].pickList.isEmpty()) {
            auto* list = new QComboBox(parent);
            list->addItems(columns[std::size_t(index.column())].pickList);
            return list;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line editors get GuardCodePage; the combo box offers fixed items.
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) GuardCodePage(edit);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
            // An exact match wins; otherwise the first item starting with the stored text is
            // taken, e.g. stored "AB" selects "ABC" when no item is exactly "AB". An empty value
            // or no match leaves found at -1, and the combo shows no selection.
            int found = list->findText(value);
            for (int i = 0; found < 0 && !value.isEmpty() && i < list->count(); ++i)
                if (list->itemText(i).startsWith(value)) found = i;
            list->setCurrentIndex(found);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            // The item text goes through the model's setData, which does the code-page check and
            // puts the data set into editing.
            model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Read on each createEditor, so pick lists set later by SetColumns take effect.
    DbGrid* grid_;
};

}  // namespace

// ---- model -------------------------------------------------------------------

DbGridModel::DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

bool DbGridModel::Active() const {
    // The source is a QPointer and may be gone, and a closed data set has no fields, so both
    // checks are needed.
    return grid_->source_ && grid_->source_->DataSet().Active();
}

bool DbGridModel::Inserting() const {
    return grid_->source_ && grid_->source_->DataSet().State() == dbf::DataSetState::Insert;
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The extra row exists only while the data set inserts, because the new record has no number
    // in records_ yet.
    return int(records_.size()) + (extraRow_ ? 1 : 0);
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

int DbGridModel::RowOf(std::uint32_t recNo) const {
    // The binary search relies on records_ being ascending; a record not listed, e.g. one no
    // longer visible, gives -1.
    auto it = std::lower_bound(records_.begin(), records_.end(), recNo);
    return it != records_.end() && *it == recNo ? int(it - records_.begin()) : -1;
}

int DbGridModel::CurrentRow() const {
    if (!Active()) return -1;
    const dbf::DbfDataSet& ds = grid_->source_->DataSet();
    // While inserting, the current row is the extra last row, e.g. row 10 when 10 records are
    // listed.
    if (ds.State() == dbf::DataSetState::Insert) return extraRow_ ? int(records_.size()) : -1;
    return ds.IsEmpty() ? -1 : RowOf(ds.GetBookmark());
}

std::uint32_t DbGridModel::RecordAt(int row) const {
    // 0 means no record: rows out of range and the extra insert row both map to it, and
    // currentChanged skips a 0.
    return row >= 0 && row < int(records_.size()) ? records_[std::size_t(row)] : 0;
}

void DbGridModel::ResolveFields() {
    fields_.clear();
    for (const GridColumn& c : grid_->columns_)
        fields_.push_back(Active() ? grid_->source_->DataSet().FieldIndex(ToCp1251(c.field)) : -1);
}

QString DbGridModel::LiveValue(int column) const {
    const int field = fields_[std::size_t(column)];
    // Reads the data set's current record, so values typed but not yet posted show.
    return field < 0 ? QString() : FromCp1251(grid_->source_->DataSet().FieldText(field));
}

const QStringList& DbGridModel::RowValues(std::uint32_t recNo) const {
    auto it = cache_.find(recNo);
    if (it != cache_.end()) {
        it->second.used = ++clock_;
        return it->second.values;
    }
    // When full, the median use stamp is found and every row used before it is dropped. For
    // example, 400 rows stamped 1 to 400 keep 201 to 400, so eviction runs about once per 200 new
    // rows instead of on every read.
    if (cache_.size() >= kCachedRows) {
        // Keep the half used last.
        std::vector<std::uint64_t> uses;
        uses.reserve(cache_.size());
        for (const auto& [n, row] : cache_) uses.push_back(row.used);
        std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(uses.size() / 2), uses.end());
        const std::uint64_t keepFrom = uses[uses.size() / 2];
        std::erase_if(cache_, [&](const auto& entry) { return entry.second.used < keepFrom; });
    }
    std::vector<int> fields;
    // Only columns with a field are read. The texts come back in that order, so next steps through
    // them as those columns are met.
    for (int f : fields_)
        if (f >= 0) fields.push_back(f);
    CachedRow row;
    row.used = ++clock_;
    try {
        const std::vector<std::string> texts = grid_->source_->DataSet().RecordTexts(recNo, fields);
        std::size_t next = 0;
        for (int f : fields_) row.values << (f < 0 ? QString() : FromCp1251(texts[next++]));
    } catch (const std::exception&) {
        // A row that cannot be read shows empty; painting is no place to
        // ask the user anything, and the next operation reports the fault.
        static const QStringList none;
        return none;
    }
    // The reference stays valid until the next eviction or clear; data() copies the one value it
    // needs at once.
    return cache_.emplace(recNo, std::move(row)).first->second.values;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (!Active() || index.column() >= int(fields_.size())) return {};
    // The current row skips the cache so an edit in progress shows at once.
    if (index.row() == CurrentRow()) return LiveValue(index.column());
    // The extra insert row has nothing to show when it is not current.
    if (index.row() >= int(records_.size())) return {};
    return RowValues(records_[std::size_t(index.row())]).value(index.column());
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole ||
        section >= int(grid_->columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = grid_->columns_[std::size_t(section)];
    return column.title.isEmpty() ? column.field : column.title;
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only when neither the whole grid nor its column is read-only.
    if (index.isValid() && !grid_->dataReadOnly_ &&
        !grid_->columns_[std::size_t(index.column())].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !Active()) return false;
    dbf::DbfDataSet& ds = grid_->source_->DataSet();
    const int field = fields_[std::size_t(index.column())];
    if (field < 0) return false;
    if (!FitsCodePageOrTell(grid_, value.toString())) return false;
    // If the cell is not on the current record, the data set moves to it first. SetFieldText runs
    // only when Edit actually left the data set editing. Guarded's result decides whether the edit
    // counts as stored.
    const bool stored = Guarded(grid_, [&] {
        if (index.row() != CurrentRow()) ds.GotoBookmark(RecordAt(index.row()));
        if (!ds.Editing()) ds.Edit();
        if (ds.Editing()) ds.SetFieldText(field, ToCp1251(value.toString()));
    });
    // Emitted whether or not the value was stored, so the view re-reads the cell and shows what
    // the data set now holds.
    emit dataChanged(index, index);
    if (stored) emit grid_->cellEdited(index.column());
    return stored;
}

void DbGridModel::Reload() {
    std::vector<std::uint32_t> records;
    // The records are fetched before beginResetModel, so a throwing read leaves the model as it
    // was instead of inside a begun reset.
    if (Active()) records = grid_->source_->DataSet().VisibleRecords();
    beginResetModel();
    records_ = std::move(records);
    cache_.clear();
    ResolveFields();
    extraRow_ = Inserting();
    // The cache is empty now, so there is no left-behind row to forget.
    lastCurrent_ = 0;
    endResetModel();
}

void DbGridModel::ColumnsChanged() {
    beginResetModel();
    cache_.clear();
    ResolveFields();
    endResetModel();
}

void DbGridModel::RowChanged(int row) {
    // Lets callers pass CurrentRow() unchecked: -1 and rows past the end are ignored.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DbGridModel::SyncExtraRow() {
    // Adds or removes the last row so it matches whether the data set is inserting.
    if (Inserting() == extraRow_) return;
    const int row = int(records_.size());
    if (!extraRow_) {
        beginInsertRows({}, row, row);
        extraRow_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        extraRow_ = false;
        endRemoveRows();
    }
}

void DbGridModel::Posted(std::uint32_t recNo, bool appended, bool visible) {
    cache_.erase(recNo);
    const auto at = std::lower_bound(records_.begin(), records_.end(), recNo);
    const bool listed = at != records_.end() && *at == recNo;
    // Example: listed records 3, 5 and 8 with the extra row at row 3. A visible appended record 9
    // turns row 3 into a real row with no change in the row count. Any other case removes the
    // extra row and goes on as an ordinary post.
    if (appended && extraRow_) {
        // The new record takes the place of the extra row it was typed in.
        if (visible && at == records_.end()) {
            records_.push_back(recNo);
            extraRow_ = false;
            RowChanged(int(records_.size()) - 1);
            return;
        }
        const int row = int(records_.size());
        beginRemoveRows({}, row, row);
        extraRow_ = false;
        endRemoveRows();
    }
    const int row = int(at - records_.begin());
    // A post can change whether a record passes the data set's view. A listed record that stays
    // visible is repainted, one that drops out loses its row, and a new visible one is inserted at
    // its sorted place.
    if (listed && visible) {
        RowChanged(row);
    } else if (listed) {
        beginRemoveRows({}, row, row);
        records_.erase(records_.begin() + row);
        endRemoveRows();
    } else if (visible) {
        beginInsertRows({}, row, row);
        records_.insert(records_.begin() + row, recNo);
        endInsertRows();
    }
}

void DbGridModel::Deleted(std::uint32_t recNo, bool visible) {
    cache_.erase(recNo);
    const int row = RowOf(recNo);
    if (row < 0) return;
    // A deleted record that is still visible keeps its row and is only repainted.
    if (visible) return RowChanged(row);
    beginRemoveRows({}, row, row);
    records_.erase(records_.begin() + row);
    endRemoveRows();
}

void DbGridModel::Follow(const dbf::DataChange& change) {
    using Kind = dbf::DataChange::Kind;
    switch (change.kind) {
        case Kind::FieldChanged:
            // A field change touches only the current record, so only that row is repainted.
            RowChanged(CurrentRow());
            return;
        case Kind::DataSetChanged:
            return Reload();
        case Kind::RecordPosted:
            return Posted(change.recNo, change.appended, change.visible);
        case Kind::RecordDeleted:
            return Deleted(change.recNo, change.visible);
        case Kind::StateChanged:
            // On close, the rows are emptied once; later notices while closed find nothing to
            // clear.
            if (!Active()) {
                if (!records_.empty() || extraRow_) Reload();
                return;
            }
            return SyncExtraRow();
        case Kind::RecordMoved: {
            const dbf::DbfDataSet& ds = grid_->source_->DataSet();
            if (!ds.Active() || ds.State() == dbf::DataSetState::Insert || ds.IsEmpty()) return;
            const std::uint32_t current = ds.GetBookmark();
            // A record another program appended since the records were listed.
            if (records_.empty() || current > records_.back()) return Reload();
            // The record left behind shows what the file holds now, which may
            // be newer than what was read before it became current.
            if (lastCurrent_ != current) cache_.erase(lastCurrent_);
            lastCurrent_ = current;
            return;
        }
    }
}

// ---- grid --------------------------------------------------------------------

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)) {
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(12);
    // Any key starts editing, and the edit override below first puts the data set into editing.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void DbGrid::Bind(DataSource* source) {
    // Drops the old source's notices so they no longer reach this grid.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) connect(source_, &DataSource::dataChanged, this, &DbGrid::Changed);
    // After the rows are listed again, the current cell is moved to the data set's record.
    Guarded(this, [&] { model_->Reload(); });
    FollowDataSet();
}

void DbGrid::SetColumns(const std::vector<GridColumn>& columns) {
    columns_ = columns;
    model_->ColumnsChanged();
    // The column count changed: the view needs the whole model again.
    setModel(nullptr);
    setModel(model_);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].width >= 0) setColumnWidth(int(i), columns_[i].width);
    FollowDataSet();
}

int DbGrid::SelectedColumn() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void DbGrid::SetSelectedColumn(int column) {
    // With no current cell, the data set's own row is used.
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->CurrentRow();
    if (row >= 0 && column >= 0 && column < model_->columnCount()) {
        // Marks the move as the grid's own, so currentChanged does not move the data set.
        following_ = true;
        setCurrentIndex(model_->index(row, column));
        following_ = false;
    }
}

bool DbGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A cell editor opens only once the data set is editing the record: a
    // record that may not change says so before anything is typed, and no
    // refusal (with its message box) comes while an editor is handed over
    // and closed.
    const bool opens = source_ && index.isValid() && state() != EditingState &&
                       (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                       (model_->flags(index) & Qt::ItemIsEditable) &&
                       index.row() == model_->CurrentRow();
    if (opens) {
        dbf::DbfDataSet& ds = source_->DataSet();
        // Refused: the key is used up and nothing opens.
        if (!ds.Editing() && (!Guarded(this, [&] { ds.Edit(); }) || !ds.Editing())) return true;
    }
    return QTableView::edit(index, trigger, event);
}

void DbGrid::Changed(const dbf::DataChange& change) {
    if (!source_) return;
    Guarded(this, [&] { model_->Follow(change); });
    // A field change does not move the record, so the current cell stays where it is.
    if (change.kind != dbf::DataChange::Kind::FieldChanged) FollowDataSet();
}

void DbGrid::FollowDataSet() {
    const int row = model_->CurrentRow();
    following_ = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        // The column is kept across record moves, e.g. column 2 stays selected when the data set
        // moves to another record.
        if (column < model_->columnCount()) {
            setCurrentIndex(model_->index(row, column));
            scrollTo(currentIndex());
        }
    }
    following_ = false;
    viewport()->update();
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (following_ || !source_ || !current.isValid()) return;
    // Only a change of row moves the data set; moving between columns keeps the record.
    if (previous.isValid() && current.row() == previous.row()) return;
    dbf::DbfDataSet& ds = source_->DataSet();
    const std::uint32_t recNo = model_->RecordAt(current.row());
    // When the data set is editing, the move is made even to the same record.
    if (recNo == 0 || (ds.RecNo() == recNo && !ds.Editing())) return;
    // If the move fails, the current cell goes back to the data set's record.
    if (!Guarded(this, [&] { ds.GotoBookmark(recNo); })) FollowDataSet();
}

}  // namespace rvm::gui
