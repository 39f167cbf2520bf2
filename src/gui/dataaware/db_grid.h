#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include "gui/dataaware/data_source.h"

namespace rvm::gui {

// One column of a DbGrid.
struct GridColumn {
    QString field;
    QString title;          // empty: the field name
    int width = -1;         // pixels; -1: the grid's default
    bool readOnly = false;
    QStringList pickList;   // when not empty, the cell editor is a list of these
};

class DbGrid;

// The rows of a data set as a table model. The records shown are listed
// once per wholesale change of the data set; a row's texts are read only when
// a view asks for them, straight from the table without moving the data set,
// and a few hundred rows are kept. The current row is always read live from
// the data set, and while inserting it is an extra last row. A record posted
// or deleted changes, adds or takes away its own row and no other.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbGridModel(DbGrid* grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The row of the data set's current record; -1 for none.
    int CurrentRow() const;
    std::uint32_t RecordAt(int row) const;
    // Lists the records shown again and forgets every row read.
    void Reload();
    // The grid's columns changed: their fields are found again, the rows
    // read again when shown.
    void ColumnsChanged();
    // Brings the rows up to date with one notification of the data set.
    void Follow(const dbf::DataChange& change);

private:
    struct CachedRow {
        QStringList values;
        std::uint64_t used = 0;
    };
    static constexpr std::size_t kCachedRows = 400;

    bool Active() const;
    bool Inserting() const;
    void ResolveFields();
    int RowOf(std::uint32_t recNo) const;
    const QStringList& RowValues(std::uint32_t recNo) const;
    QString LiveValue(int column) const;
    void RowChanged(int row);
    void SyncExtraRow();
    void Posted(std::uint32_t recNo, bool appended, bool visible);
    void Deleted(std::uint32_t recNo, bool visible);

    DbGrid* grid_;
    std::vector<std::uint32_t> records_;  // ascending, as the data set walks them
    std::vector<int> fields_;             // per column: the data set's field, -1 none
    bool extraRow_ = false;
    std::uint32_t lastCurrent_ = 0;
    mutable std::unordered_map<std::uint32_t, CachedRow> cache_;
    mutable std::uint64_t clock_ = 0;
};

// DBGrid: a grid over a data set with chosen columns. Moving the selection
// moves the data set; editing a cell puts the data set into editing and
// stores the cell's text in its column. The current row is drawn on money
// green, its focused cell red with yellow text, every other row white.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    void Bind(DataSource* source);
    DataSource* Source() const { return source_; }
    void SetColumns(const std::vector<GridColumn>& columns);
    const std::vector<GridColumn>& Columns() const { return columns_; }
    void SetDataReadOnly(bool on) { dataReadOnly_ = on; }
    bool DataReadOnly() const { return dataReadOnly_; }

    // The selected column (the column a search looks in).
    int SelectedColumn() const;
    void SetSelectedColumn(int column);

    DbGridModel* Model() const { return model_; }
    using QTableView::edit;

signals:
    // The user finished editing a cell of this column.
    void cellEdited(int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class DbGridModel;
    void Changed(const dbf::DataChange& change);
    void FollowDataSet();

    QPointer<DataSource> source_;
    std::vector<GridColumn> columns_;
    DbGridModel* model_;
    bool dataReadOnly_ = false;
    bool following_ = false;
};

}  // namespace rvm::gui
