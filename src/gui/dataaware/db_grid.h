#pragma once

#include <cstdint>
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

// The rows of a data set as a table model. The rows other than the current
// one are read once per change of the table (the data set is a cursor, not a
// random-access list); the current row is always read live from the data set,
// and while inserting it is an extra last row.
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
    // Reads the rows again when the table may have changed; `reset` when
    // the number of rows may differ without the records differing (the extra
    // row of an insert).
    void Reload(bool reset = false);
    // Tells the views that the rows changed without reading them.
    void Reset();

private:
    struct Row {
        std::uint32_t recNo;
        QStringList values;
    };
    bool Inserting() const;
    void ScanRows(dbf::DbfDataSet& ds, std::vector<Row>& rows);
    QString LiveValue(int column) const;

    DbGrid* grid_;
    std::vector<Row> rows_;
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

signals:
    // The user finished editing a cell of this column.
    void cellEdited(int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class DbGridModel;
    void Changed(int kind, int field);
    void FollowDataSet();
    void ReloadNow();

    QPointer<DataSource> source_;
    std::vector<GridColumn> columns_;
    DbGridModel* model_;
    bool dataReadOnly_ = false;
    bool following_ = false;
    bool reloadPending_ = false;
};

}  // namespace rvm::gui
