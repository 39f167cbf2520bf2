/*
 * Shows a report document one page at a time inside a modal dialog, and prints it or saves it as
 * PDF. ShowPage clamps the page index, updates the label and buttons, and calls Render. Render
 * turns the zoom list's choice into a painting resolution, dpi_, and paints the page into a
 * pixmap. The zoom list's signal, resizing (in the fit modes only) and showing all call Render
 * again. StepZoom reads dpi_ back to choose a neighbouring fixed scale. Print and SavePdf hand the
 * same document to the paint functions.
 */
#include "gui/reports/report_preview.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/common/pictures.h"
#include "gui/common/prompter.h"
#include "paint/report_painter.h"

namespace rvm::gui {
namespace {

// The zoom list: two that follow the window, then fixed scales.
enum ZoomEntry { kFitWidth, kFitPage, kFirstScale };
// Percentages of the screen's logical resolution. ZoomBox index kFirstScale + i selects
// kScales[i], so index 2 means 50 % and index 4 means 100 %.
const int kScales[] = {50, 75, 100, 125, 150, 200};
constexpr int kGap = 12;  // grey around the page

QImage Picture(const QString& name) { return ProgramPicture(name).toImage(); }

// Text-only buttons that take no focus, so that every key reaches the dialog's keyPressEvent.
QToolButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(QString::fromUtf8(tip));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TReportPreview::TReportPreview(report::Document document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(Q(document_.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    resize(kWidth, kHeight);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    FirstButton = Button(this, "FirstButton", "|◀", "Първа страница (Home)");
    PriorButton = Button(this, "PriorButton", "◀", "Предишна страница (Page Up)");
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageLabel->setMinimumWidth(110);
    PageLabel->setAlignment(Qt::AlignCenter);
    NextButton = Button(this, "NextButton", "▶", "Следваща страница (Page Down)");
    LastButton = Button(this, "LastButton", "▶|", "Последна страница (End)");
    ZoomBox = new QComboBox(this);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->addItem(QString::fromUtf8("По ширина"));
    ZoomBox->addItem(QString::fromUtf8("Цяла страница"));
    for (int scale : kScales) ZoomBox->addItem(QStringLiteral("%1 %").arg(scale));
    ZoomBox->setToolTip(QString::fromUtf8("Мащаб (+ и - го променят)"));
    ZoomBox->setFocusPolicy(Qt::NoFocus);
    PrintButton = Button(this, "PrintButton", "Печат...", "Отпечатване (Ctrl+P)");
    SaveButton = Button(this, "SaveButton", "Запис в PDF...", "Запис като PDF файл (Ctrl+S)");
    CloseButton = Button(this, "CloseButton", "Затвори", "Затваряне на прегледа (Esc)");
    // Hidden buttons match the key handler, which also refuses Ctrl+P and Ctrl+S unless the
    // document allows them.
    PrintButton->setVisible(document_.mayPrint);
    SaveButton->setVisible(document_.maySave);
    for (QWidget* w : std::initializer_list<QWidget*>{FirstButton, PriorButton, PageLabel,
                                                      NextButton, LastButton})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(ZoomBox);
    bar->addStretch(1);
    bar->addWidget(PrintButton);
    bar->addWidget(SaveButton);
    bar->addWidget(CloseButton);

    PageView = new QLabel;
    PageView->setObjectName(QStringLiteral("PageView"));
    PageView->setAlignment(Qt::AlignCenter);
    PageView->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #777; }"));
    auto* ground = new QWidget;
    ground->setStyleSheet(QStringLiteral("background: #8a8a8a;"));
    auto* groundLayout = new QVBoxLayout(ground);
    groundLayout->setContentsMargins(kGap, kGap, kGap, kGap);
    groundLayout->addWidget(PageView, 0, Qt::AlignHCenter | Qt::AlignTop);
    PageArea = new QScrollArea(this);
    PageArea->setObjectName(QStringLiteral("PageArea"));
    PageArea->setWidget(ground);
    PageArea->setWidgetResizable(true);
    PageArea->setAlignment(Qt::AlignCenter);
    PageArea->setStyleSheet(QStringLiteral("QScrollArea { background: #8a8a8a; }"));
    // The window takes the keys itself: Page Up and Page Down turn pages
    // rather than scroll, and the arrows scroll.
    PageArea->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(PageArea, 1);

    connect(FirstButton, &QToolButton::clicked, this, [this] { ShowPage(0); });
    connect(PriorButton, &QToolButton::clicked, this, [this] { ShowPage(page_ - 1); });
    connect(NextButton, &QToolButton::clicked, this, [this] { ShowPage(page_ + 1); });
    connect(LastButton, &QToolButton::clicked, this,
            [this] { ShowPage(int(document_.pages.size()) - 1); });
    // Changing the list, including from StepZoom, repaints at once.
    connect(ZoomBox, &QComboBox::currentIndexChanged, this, [this] { Render(); });
    connect(PrintButton, &QToolButton::clicked, this, [this] { Print(); });
    connect(SaveButton, &QToolButton::clicked, this, [this] { SavePdf(); });
    connect(CloseButton, &QToolButton::clicked, this, &QDialog::accept);

    // The page area has no real size yet. showEvent renders again once it does.
    ShowPage(0);
}

void TReportPreview::ShowPage(int index) {
    const int count = int(document_.pages.size());
    // With no pages the bound is 0, so page_ stays 0 and the label reads 0 of 0 with every
    // navigation button disabled.
    page_ = qBound(0, index, qMax(0, count - 1));
    PageLabel->setText(QString::fromUtf8("Страница %1 от %2").arg(count ? page_ + 1 : 0).arg(count));
    FirstButton->setEnabled(page_ > 0);
    PriorButton->setEnabled(page_ > 0);
    NextButton->setEnabled(page_ + 1 < count);
    LastButton->setEnabled(page_ + 1 < count);
    Render();
    // Each page change starts at the page's top. This runs after Render so that the scroll range
    // fits the new pixmap.
    PageArea->verticalScrollBar()->setValue(0);
}

void TReportPreview::Render() {
    const double screenDpi = logicalDpiX();
    // The room left for the page inside the viewport: kGap of grey on each side plus PageView's
    // 1-pixel border on each side.
    const QSize room = PageArea->viewport()->size() - QSize(2 * kGap + 2, 2 * kGap + 2);
    const double fitWidth = room.width() / document_.pageWidth;
    const double fitPage = qMin(fitWidth, room.height() / document_.pageHeight);
    const int zoom = ZoomBox->currentIndex();
    // The fit modes divide the room by the page's size. A fixed scale multiplies the screen's
    // resolution, so 100 % on a 96-dpi screen gives 96.
    dpi_ = zoom == kFitWidth  ? fitWidth
           : zoom == kFitPage ? fitPage
                              : screenDpi * kScales[zoom - kFirstScale] / 100.0;
    // The room can be tiny or negative, for example in a very small window, so 10 is the lowest
    // resolution used.
    dpi_ = qMax(dpi_, 10.0);
    const double ratio = devicePixelRatioF();
    // The page is painted at device pixels and tagged with the ratio, so it stays sharp on
    // high-density screens while keeping its logical size.
    QPixmap page = QPixmap::fromImage(paint::RenderPage(document_, page_, dpi_ * ratio, Picture));
    page.setDevicePixelRatio(ratio);
    PageView->setPixmap(page);
    // Two extra pixels leave room for the 1-pixel border on each side.
    PageView->setFixedSize(page.deviceIndependentSize().toSize() + QSize(2, 2));
}

void TReportPreview::StepZoom(int step) {
    // From whatever the window shows now to the next fixed scale up or down.
    const double percent = dpi_ / logicalDpiX() * 100;
    int next = -1;
    if (step > 0) {
        for (int i = 0; i < int(std::size(kScales)) && next < 0; ++i)
            if (kScales[i] > percent + 0.5) next = i;
    } else {
        for (int i = int(std::size(kScales)) - 1; i >= 0 && next < 0; --i)
            if (kScales[i] < percent - 0.5) next = i;
    }
    // At either end of the list next stays -1 and nothing changes. Otherwise the index change
    // renders through the list's signal.
    if (next >= 0) ZoomBox->setCurrentIndex(kFirstScale + next);
}

void TReportPreview::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_PageDown: ShowPage(page_ + 1); return;
        case Qt::Key_PageUp: ShowPage(page_ - 1); return;
        case Qt::Key_Home: ShowPage(0); return;
        case Qt::Key_End: ShowPage(int(document_.pages.size()) - 1); return;
        case Qt::Key_Up:
            PageArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Down:
            PageArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_Left:
            PageArea->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Right:
            PageArea->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case Qt::Key_Plus:
        // Equal shares the zoom-in with Plus, so the unshifted key works as well.
        case Qt::Key_Equal: StepZoom(1); return;
        case Qt::Key_Minus: StepZoom(-1); return;
        case Qt::Key_P:
            if (ctrl && document_.mayPrint) return Print();
            // Without Ctrl, or when printing is not allowed, the key falls through to QDialog's
            // handling.
            break;
        case Qt::Key_S:
            if (ctrl && document_.maySave) return SavePdf();
            break;
        default: break;
    }
    QDialog::keyPressEvent(event);
}

void TReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Fixed scales do not depend on the window's size, so only the two fit modes repaint.
    if (ZoomBox->currentIndex() < kFirstScale) Render();
}

void TReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Render();  // the page area has its real size only now
}

void TReportPreview::Print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    paint::SetPageLayout(printer, document_);
    printer.setDocName(Q(document_.title));
    printer.setCopyCount(document_.copies);
    // Setting the range to 0..0 offers the dialog no page range, and the loop below then reads 0
    // as the whole document.
    printer.setFromTo(0, 0);
    // A cancelled dialog prints nothing.
    if (!Prompt().PrintSetup(this, printer)) return;
    Guarded(this, [&] {
        QPainter painter;
        // The throw ends the lambda, leaving the failure to Guarded.
        if (!painter.begin(&printer)) throw Error("Печатът не може да започне.");
        const int last = int(document_.pages.size());
        // Page numbers from the dialog are 1-based and clipped to the page count. An empty
        // document gives from 1 and to 0, so no page is painted.
        const int from = printer.fromPage() > 0 ? qMin(printer.fromPage(), last) : 1;
        const int to = printer.toPage() > 0 ? qMin(printer.toPage(), last) : last;
        // A printer that cannot make the copies itself gets them one after another.
        const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
        bool first = true;
        for (int copy = 0; copy < copies; ++copy)
            for (int i = from; i <= to; ++i) {
                // A new sheet goes before every page except the very first, so copies also follow
                // one another without a blank sheet.
                if (!first) printer.newPage();
                first = false;
                paint::PaintPage(painter, document_, i - 1, Picture);
            }
        painter.end();
    });
}

void TReportPreview::SavePdf() {
    // The proposed name is fileName, or the title when fileName is empty.
    const std::string& name = document_.fileName.empty() ? document_.title : document_.fileName;
    QString folder = Q(document_.saveFolder);
    // The folder falls back from the document's own folder to the user's documents folder and then
    // to the home folder, each only when the previous one is empty or missing.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString path = Prompt().SaveFileName(this, QString::fromUtf8("Запис като PDF"),
                                         folder + QLatin1Char('/') + Q(name) + QStringLiteral(".pdf"),
                                         QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // The suffix test ignores case, so "letter.PDF" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    BusyCursor busy;
    Guarded(this, [&] { paint::WritePdf(document_, path, Picture); });
}

void ShowReportPreview(QWidget* parent, const report::Document& document) {
    // The constructor takes the document by value, so the preview works on its own copy. exec
    // blocks until the dialog closes.
    TReportPreview preview(document, parent);
    preview.exec();
}

}  // namespace rvm::gui
