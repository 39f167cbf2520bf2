#include "gui/dataaware/row_colours.h"

#include <QPainter>

namespace rvm::gui {
namespace {

const QColor kMoneyGreen(192, 220, 192);

}  // namespace

RowColours::RowColours(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

void RowColours::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QColor back = Qt::white;
    QColor text = Qt::black;
    const QModelIndex current = view_->currentIndex();
    if (index.row() == current.row()) {
        back = kMoneyGreen;
        if (index.column() == current.column()) {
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

}  // namespace rvm::gui
