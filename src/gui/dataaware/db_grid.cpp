#include "gui/dataaware/db_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "gui/app/prompter.h"

namespace rvm::gui {
namespace {

const QColor kMoneyGreen(192, 220, 192);

bool Changing(const dbf::DbfDataSet& ds) {
    return ds.State() == dbf::DataSetState::Edit || ds.State() == dbf::DataSetState::Insert;
}

// Draws the row colours and offers the pick list as the cell editor.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QColor back = Qt::white;
        QColor text = Qt::black;
        if (index.row() == grid_->currentIndex().row()) {
            back = kMoneyGreen;
            if (index.column() == grid_->currentIndex().column()) {
                back = Qt::red;
                text = Qt::yellow;
            }
        }
        painter->fillRect(o.rect, back);
        o.backgroundBrush = back;
        o.palette.setColor(QPalette::Text, text);
        o.palette.setColor(QPalette::HighlightedText, text);
        QStyledItemDelegate::paint(painter, o, QModelIndex());
        painter->save();
        painter->setPen(text);
        painter->drawText(o.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto& columns = grid_->Columns();
        if (index.column() < int(columns.size()) && !columns[std::size_t(index.column())].pickList.isEmpty()) {
            auto* list = new QComboBox(parent);
            list->addItems(columns[std::size_t(index.column())].pickList);
            return list;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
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
            model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DbGrid* grid_;
};

}  // namespace

// ---- model -------------------------------------------------------------------

DbGridModel::DbGridModel(DbGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

bool DbGridModel::Inserting() const {
    return grid_->source_ && grid_->source_->DataSet().State() == dbf::DataSetState::Insert;
}

int DbGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return int(rows_.size()) + (Inserting() ? 1 : 0);
}

int DbGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

int DbGridModel::CurrentRow() const {
    if (!grid_->source_) return -1;
    const dbf::DbfDataSet& ds = grid_->source_->DataSet();
    if (!ds.Active()) return -1;
    if (ds.State() == dbf::DataSetState::Insert) return int(rows_.size());
    const std::uint32_t recNo = ds.RecNo();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].recNo == recNo) return int(i);
    return -1;
}

std::uint32_t DbGridModel::RecordAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].recNo : 0;
}

QString DbGridModel::LiveValue(int column) const {
    const dbf::DbfDataSet& ds = grid_->source_->DataSet();
    const int field = BoundField(ds, grid_->columns_[std::size_t(column)].field);
    return field < 0 ? QString() : FromCp1251(ds.FieldText(field));
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (index.row() == CurrentRow()) return LiveValue(index.column());
    if (index.row() >= int(rows_.size())) return {};
    return rows_[std::size_t(index.row())].values.value(index.column());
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
    if (index.isValid() && !grid_->dataReadOnly_ &&
        !grid_->columns_[std::size_t(index.column())].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !grid_->source_) return false;
    dbf::DbfDataSet& ds = grid_->source_->DataSet();
    const int field = BoundField(ds, grid_->columns_[std::size_t(index.column())].field);
    if (field < 0) return false;
    const bool stored = Guarded(grid_, [&] {
        if (index.row() != CurrentRow()) ds.GotoBookmark(RecordAt(index.row()));
        if (!Changing(ds)) ds.Edit();
        if (Changing(ds)) ds.SetFieldText(field, ToCp1251(value.toString()));
    });
    emit dataChanged(index, index);
    if (stored) emit grid_->cellEdited(index.column());
    return stored;
}

void DbGridModel::Reload(bool reset) {
    std::vector<Row> rows;
    if (grid_->source_) {
        dbf::DbfDataSet& ds = grid_->source_->DataSet();
        if (Changing(ds)) {
            // The other rows cannot have changed meanwhile, and the cursor
            // must stay on the record being changed.
            if (reset) {
                beginResetModel();
                endResetModel();
            } else if (rowCount() > 0) {
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            }
            return;
        }
        if (ds.Active() && !ds.IsEmpty()) ScanRows(ds, rows);
    }
    bool sameRows = !reset && rows.size() == rows_.size();
    for (std::size_t i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows[i].recNo == rows_[i].recNo;
    if (sameRows) {
        rows_ = std::move(rows);
        if (!rows_.empty())
            emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void DbGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void DbGridModel::ScanRows(dbf::DbfDataSet& ds, std::vector<Row>& rows) {
    std::vector<int> fields;
    for (const GridColumn& c : grid_->columns_) fields.push_back(BoundField(ds, c.field));
    const auto bookmark = ds.GetBookmark();
    const bool bof = ds.Bof();
    const bool eof = ds.Eof();
    ds.DisableControls();
    try {
        ds.First();
        while (true) {
            Row row{ds.RecNo(), {}};
            for (int f : fields) row.values << (f < 0 ? QString() : FromCp1251(ds.FieldText(f)));
            rows.push_back(std::move(row));
            ds.Next();
            if (ds.Eof()) break;
        }
        // Back to the record, with the data set's idea of being at either end
        // of the table as it was.
        if (bof) {
            ds.First();
            if (eof) ds.Next();
        } else if (eof) {
            ds.Last();
        } else if (bookmark != 0) {
            ds.GotoBookmark(bookmark);
        }
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// ---- grid --------------------------------------------------------------------

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)) {
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(12);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void DbGrid::Bind(DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) connect(source_, &DataSource::dataChanged, this, &DbGrid::Changed);
    following_ = true;
    Guarded(this, [&] { model_->Reload(); });
    following_ = false;
    FollowDataSet();
}

void DbGrid::SetColumns(const std::vector<GridColumn>& columns) {
    columns_ = columns;
    following_ = true;
    Guarded(this, [&] { model_->Reload(); });
    following_ = false;
    // The column count changed: the view needs the whole model again.
    setModel(nullptr);
    setModel(model_);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].width >= 0) setColumnWidth(int(i), columns_[i].width);
    FollowDataSet();
}

int DbGrid::SelectedColumn() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void DbGrid::SetSelectedColumn(int column) {
    const int row = currentIndex().isValid() ? currentIndex().row() : model_->CurrentRow();
    if (row >= 0 && column >= 0 && column < model_->columnCount()) {
        following_ = true;
        setCurrentIndex(model_->index(row, column));
        following_ = false;
    }
}

void DbGrid::Changed(int kind, int /*field*/) {
    if (following_ || !source_) return;
    if (kind == int(dbf::DataChange::Kind::FieldChanged)) {
        const int row = model_->CurrentRow();
        if (row >= 0)
            emit model_->dataChanged(model_->index(row, 0),
                                     model_->index(row, model_->columnCount() - 1));
        return;
    }
    // Inserting adds the extra row at once, leaving it takes it away.
    if (kind == int(dbf::DataChange::Kind::StateChanged)) model_->Reset();
    // A new or a deleted record, a filter, a reopened table: any of them can
    // lie behind a move or a change of state. The rows are read again once
    // the operation that changed the data set is over, never in its middle.
    if (!reloadPending_) {
        reloadPending_ = true;
        QMetaObject::invokeMethod(this, &DbGrid::ReloadNow, Qt::QueuedConnection);
    }
    FollowDataSet();
}

void DbGrid::ReloadNow() {
    reloadPending_ = false;
    if (!source_) return;
    following_ = true;
    Guarded(this, [&] { model_->Reload(); });
    following_ = false;
    FollowDataSet();
}

void DbGrid::FollowDataSet() {
    const int row = model_->CurrentRow();
    following_ = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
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
    if (previous.isValid() && current.row() == previous.row()) return;
    dbf::DbfDataSet& ds = source_->DataSet();
    const std::uint32_t recNo = model_->RecordAt(current.row());
    if (recNo == 0 || (ds.RecNo() == recNo && !Changing(ds))) return;
    if (!Guarded(this, [&] { ds.GotoBookmark(recNo); })) FollowDataSet();
}

}  // namespace rvm::gui
