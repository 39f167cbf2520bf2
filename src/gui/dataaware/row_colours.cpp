#include "gui/dataaware/row_colours.h"

#include <QPainter>

namespace rvm::gui {
namespace {

const QColor kMoneyGreen(192, 220, 192);

}  // namespace

RowColours::RowColours(QTableView* view) : QStyledItemDelegate(view), view_(view) {}

void RowColours::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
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
    // The cell is only its colour and its text: the style's item drawing
    // would lay the text out a second time under ours. The text is the
    // delegate's, so that a grid may show a stored code by its name.
    painter->fillRect(option.rect, back);
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      displayText(index.data(Qt::DisplayRole), option.locale));
    painter->restore();
}

}  // namespace rvm::gui
