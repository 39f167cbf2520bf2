#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace rvm::gui {

// The program's grids all colour their cells alike: the current row money
// green, its focused cell red with yellow text, every other row white.
class RowColours : public QStyledItemDelegate {
public:
    explicit RowColours(QTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QTableView* view_;
};

}  // namespace rvm::gui
