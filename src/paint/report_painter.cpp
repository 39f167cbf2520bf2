#include "paint/report_painter.h"

#include <string_view>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include "core/dbf/temp_file.h"
#include "core/error.h"

namespace rvm::paint {
namespace {

QString Text(const std::string& utf8, const QString& pages) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return text.replace(QString::fromUtf8(report::kTotalPages), pages);
}

// A report names its fonts as its author knows them ("Times New Roman");
// where the family is missing the style hint picks a look-alike, so a serif
// letter stays serif on a system without that family.
QFont Font(const report::Font& f) {
    QFont font(QString::fromStdString(f.name));
    const QString name = font.family().toLower();
    if (name.contains(QLatin1String("courier")) || name.contains(QLatin1String("mono")))
        font.setStyleHint(QFont::TypeWriter);
    else if (name.contains(QLatin1String("times")) || name.contains(QLatin1String("serif")))
        font.setStyleHint(QFont::Serif);
    else
        font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    // Unhinted metrics scale with the resolution, so the preview at any zoom
    // breaks a paragraph's lines where the printer does.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PaintText(QPainter& painter, const report::TextItem& item, const QString& pages,
               double dpiX, double dpiY) {
    const QFont font = Font(item.font);
    const QString text = Text(item.text, pages);
    QPointF at(item.x * dpiX, item.y * dpiY);
    painter.setFont(font);
    if (item.width <= 0) {
        const double advance = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
        if (item.align == report::Align::Right) at.rx() -= advance;
        if (item.align == report::Align::Centre) at.rx() -= advance / 2;
        painter.drawText(at, text);
        return;
    }
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(item.justify                          ? Qt::AlignJustify
                        : item.align == report::Align::Right  ? Qt::AlignRight
                        : item.align == report::Align::Centre ? Qt::AlignHCenter
                                                              : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(item.width * dpiX);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (layout.lineCount() == 0) return;
    layout.draw(&painter, at - QPointF(0, layout.lineAt(0).ascent()));
}

}  // namespace

void PaintPage(QPainter& painter, const report::Document& document, int index,
               const PictureSource& pictures) {
    if (index < 0 || index >= int(document.pages.size())) return;
    const report::Page& page = document.pages[std::size_t(index)];
    const double dpiX = painter.device()->logicalDpiX();
    const double dpiY = painter.device()->logicalDpiY();
    const QString pages = QString::number(document.pages.size());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const report::PictureItem& p : page.pictures) {
        if (!pictures) break;
        const QImage image = pictures(QString::fromStdString(p.picture));
        if (image.isNull()) continue;
        painter.drawImage(QRectF(QPointF(p.left * dpiX, p.top * dpiY),
                                 QPointF(p.right * dpiX, p.bottom * dpiY)),
                          image);
    }
    for (const report::LineItem& l : page.lines) {
        QPen pen(Qt::black, l.width * dpiY / 72.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1 * dpiX, l.y1 * dpiY), QPointF(l.x2 * dpiX, l.y2 * dpiY));
    }
    painter.setPen(Qt::black);
    for (const report::TextItem& t : page.texts) PaintText(painter, t, pages, dpiX, dpiY);
    painter.restore();
}

QImage RenderPage(const report::Document& document, int index, double dotsPerInch,
                  const PictureSource& pictures) {
    const QSize size(qMax(1, qRound(document.pageWidth * dotsPerInch)),
                     qMax(1, qRound(document.pageHeight * dotsPerInch)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, document, index, pictures);
    return image;
}

void SetPageLayout(QPagedPaintDevice& device, const report::Document& document) {
    // Page sizes are given portrait, the orientation turns them; a size
    // close to a named one (A4) takes its name, which printers know.
    const QSizeF portrait(qMin(document.pageWidth, document.pageHeight),
                          qMax(document.pageWidth, document.pageHeight));
    const QPageSize size(portrait, QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    device.setPageLayout(QPageLayout(size,
                                     document.landscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

void PaintDocument(QPainter& painter, QPagedPaintDevice& device,
                   const report::Document& document, int copies,
                   const PictureSource& pictures) {
    bool first = true;
    for (int copy = 0; copy < qMax(1, copies); ++copy) {
        for (int i = 0; i < int(document.pages.size()); ++i) {
            if (!first) device.newPage();
            first = false;
            PaintPage(painter, document, i, pictures);
        }
    }
}

void WritePdf(const report::Document& document, const QString& path,
              const PictureSource& pictures) {
    const std::string target = QDir::toNativeSeparators(path).toStdString();
    const Error cannot(Format("Файлът \"%s\" не може да бъде записан.", target));
    // A device or a folder under that name is no place for a letter (and a
    // rename would replace it).
    const QFileInfo place(path);
    if (place.exists() && !place.isFile()) throw cannot;
    // Painted in memory first, so that only a whole document reaches the
    // disk: QPainter reports no failed writes of its own.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setTitle(QString::fromStdString(document.title));
        writer.setCreator(QStringLiteral("РВМ"));
        writer.setResolution(600);
        SetPageLayout(writer, document);
        QPainter painter;
        if (!painter.begin(&writer)) throw cannot;
        PaintDocument(painter, writer, document, 1, pictures);
        if (!painter.end()) throw cannot;
    }
    if (bytes.data().isEmpty()) throw cannot;
    const std::string file = path.toStdString();
    // What a writer killed earlier left in that folder goes first.
    dbf::RemoveLeftoverTempFiles(place.absolutePath().toStdString());
    try {
        // Beside the target under a temporary name, flushed, then renamed:
        // a full disk or a kill never leaves part of a PDF under the name.
        dbf::WriteFileAtomically(file, std::string_view(bytes.data().constData(),
                                                        std::size_t(bytes.data().size())),
                                 true);
    } catch (const Error&) {
        throw cannot;
    }
}

}  // namespace rvm::paint
