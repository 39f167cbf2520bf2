/*
 * Draws the program's pictures in code: the logo at two fixed sizes, chosen by name, and the
 * 24-pixel button glyphs. Each drawing paints on a transparent pixmap with antialiasing. Every
 * size and position in the logo is a fraction of the requested width and height, so one routine
 * serves both sizes.
 */
#include "gui/common/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace rvm::gui {
namespace {

// A blue shield with a stylised document and the letters ЗЕФ.
QPixmap DrawLogo(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Positions derive from these; for the 168×97 logo the badge is about 89 pixels wide (0.92 ×
    // 97), starting at x 3.4 and y 3.9.
    const qreal w = width, h = height;

    QLinearGradient blue(0, 0, 0, h);
    blue.setColorAt(0, QColor(32, 86, 160));
    blue.setColorAt(1, QColor(16, 48, 104));
    // The badge's side follows the height, not the width, which leaves the room to its right for
    // the name.
    const QRectF badge(w * 0.02, h * 0.04, h * 0.92, h * 0.92);
    // Line widths have a 1-pixel floor, so the small logo still draws its rim (37 / 40 is below
    // 1).
    p.setPen(QPen(QColor(200, 160, 40), qMax(1.0, h / 40)));
    p.setBrush(blue);
    p.drawEllipse(badge);

    // the document on the badge
    const QRectF page(badge.center().x() - badge.width() * 0.2, badge.top() + badge.height() * 0.2,
                      badge.width() * 0.4, badge.height() * 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 235));
    p.drawRect(page);
    p.setPen(QPen(QColor(32, 86, 160), qMax(1.0, h / 60)));
    // Four ruled lines sit at 1/5 to 4/5 of the page height, inset by 15% of its width on each
    // side.
    for (int i = 1; i <= 4; ++i) {
        const qreal y = page.top() + page.height() * i / 5.0;
        p.drawLine(QPointF(page.left() + page.width() * 0.15, y),
                   QPointF(page.right() - page.width() * 0.15, y));
    }

    // the name beside the badge
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setBold(true);
    // Font size follows the height with a floor: 0.30 × 97 gives 29 pixels for the large logo,
    // 0.30 × 37 gives 11 for the small one.
    font.setPixelSize(qMax(8, int(h * 0.30)));
    p.setFont(font);
    p.setPen(QColor(16, 48, 104));
    // The name's box starts just right of the badge and covers the top 62% of the height; the name
    // sits on its bottom edge, and the second line starts below it at 64%.
    const QRectF text(badge.right() + w * 0.03, 0, w - badge.right() - w * 0.03, h * 0.62);
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8("ЗЕФ"));
    font.setBold(false);
    // 0.16 × 37 truncates to 5, so the small logo's second line uses the 6-pixel floor.
    font.setPixelSize(qMax(6, int(h * 0.16)));
    p.setFont(font);
    p.setPen(QColor(200, 140, 20));
    p.drawText(QRectF(text.left(), h * 0.64, text.width(), h * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8("РВМ"));
    return pixmap;
}

QPixmap DrawGlyph(Glyph glyph) {
    // Every glyph is drawn on the same 24-pixel square, whatever size its button shows it at.
    const int size = 24;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    switch (glyph) {
        case Glyph::Entry:  // a sheet and a pencil
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 3, 13, 18));
            p.setPen(QPen(QColor(20, 90, 180), 3));
            p.drawLine(QPointF(10, 19), QPointF(21, 7));
            break;
        case Glyph::Check:  // a tick
            p.setPen(QPen(QColor(20, 140, 40), 3.5));
            p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
            break;
        case Glyph::Parameters: {  // a cog
            p.setBrush(QColor(150, 150, 160));
            // Eight teeth, one every 45 degrees around the centre; save and restore keep each
            // rotation from adding to the next.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(12, 12);
                p.rotate(i * 45);
                p.drawRect(QRectF(-2, -11, 4, 5));
                p.restore();
            }
            p.drawEllipse(QPointF(12, 12), 7, 7);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
            break;
        }
        case Glyph::Help:  // a question mark on a blue disc
            p.setBrush(QColor(30, 100, 200));
            p.drawEllipse(QRectF(2, 2, 20, 20));
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
            p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
            break;
        case Glyph::Version:  // an "i" on a green disc
            p.setBrush(QColor(40, 150, 80));
            p.drawEllipse(QRectF(2, 2, 20, 20));
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("DejaVu Serif"), 11, QFont::Bold));
            p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("i"));
            break;
        case Glyph::Exit:  // a door with an arrow
            p.setBrush(QColor(170, 110, 60));
            p.drawRect(QRectF(4, 3, 10, 18));
            p.setPen(QPen(QColor(200, 30, 30), 2.5));
            p.drawLine(QPointF(11, 12), QPointF(22, 12));
            p.drawPolyline(QPolygonF({QPointF(18, 8), QPointF(22, 12), QPointF(18, 16)}));
            break;
    }
    return pixmap;
}

}  // namespace

QPixmap ProgramPicture(const QString& name) {
    // Any name other than these two gives a null pixmap.
    if (name == QLatin1String("ZefLogo")) return DrawLogo(168, 97);
    if (name == QLatin1String("ZefLogoSmall")) return DrawLogo(64, 37);
    return {};
}

QIcon ButtonGlyph(Glyph glyph) { return QIcon(DrawGlyph(glyph)); }

}  // namespace rvm::gui
