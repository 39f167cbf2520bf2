#pragma once

#include <QDialog>

#include "core/reports/report_document.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace rvm::gui {

// The preview of a printed report: one page at a time at the chosen zoom,
// with page navigation, printing through the print dialog (offering the
// document's copy count) and saving as PDF. What it shows is painted by the
// same code that prints, so the paper looks like the screen.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // The window's size whatever the report: the size the cover letter's
    // preview has always had.
    static constexpr int kWidth = 825;
    static constexpr int kHeight = 665;

    explicit TReportPreview(report::Document document, QWidget* parent = nullptr);

    QToolButton* FirstButton;
    QToolButton* PriorButton;
    QToolButton* NextButton;
    QToolButton* LastButton;
    QLabel* PageLabel;    // "Страница 1 от 2"
    QComboBox* ZoomBox;   // "По ширина", "Цяла страница", "50 %" ... "200 %"
    QToolButton* PrintButton;
    QToolButton* SaveButton;
    QToolButton* CloseButton;
    QScrollArea* PageArea;
    QLabel* PageView;     // the page as painted

    const report::Document& Document() const { return document_; }
    int CurrentPage() const { return page_; }  // from 0
    void ShowPage(int index);
    // The resolution the page is painted at, dots per inch of the screen.
    double PaintedDpi() const { return dpi_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Render();
    void Print();
    void SavePdf();
    void StepZoom(int step);

    report::Document document_;
    int page_ = 0;
    double dpi_ = 0;
};

// Shows `document` in a modal preview over `parent` and returns when the user
// closes it.
void ShowReportPreview(QWidget* parent, const report::Document& document);

}  // namespace rvm::gui
