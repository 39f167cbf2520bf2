#pragma once

#include <functional>

#include <QImage>
#include <QString>

#include "core/reports/report_document.h"

class QPagedPaintDevice;
class QPainter;

// Paints the core's report documents. One painting serves the preview, the
// printer and PDF alike, so what the preview shows is what is printed. It
// needs Qt Gui but no widgets: the command-line tool writes PDF with it on
// the offscreen platform.

namespace rvm::paint {

// The picture of a PictureItem by its name; a null image leaves the
// rectangle empty. The program's pictures live with its windows, so the
// caller that has them passes them in.
using PictureSource = std::function<QImage(const QString& name)>;

// Paints page `index` of `document` on `painter`, whose device's top left
// corner is the page's top left corner, at the device's resolution.
void PaintPage(QPainter& painter, const report::Document& document, int index,
               const PictureSource& pictures = {});

// Page `index` as a white image of `dotsPerInch` (the preview's zoom).
QImage RenderPage(const report::Document& document, int index, double dotsPerInch,
                  const PictureSource& pictures = {});

// Gives `device` the document's page size and orientation without margins,
// the page as the document describes it.
void SetPageLayout(QPagedPaintDevice& device, const report::Document& document);

// Paints every page of `document` on `painter`, begun on `device` (a
// printer or a PDF writer set up by SetPageLayout), `copies` times over.
void PaintDocument(QPainter& painter, QPagedPaintDevice& device,
                   const report::Document& document, int copies = 1,
                   const PictureSource& pictures = {});

// Writes `document` to a PDF file at `path`; an rvm::Error naming the file
// when it cannot be written.
void WritePdf(const report::Document& document, const QString& path,
              const PictureSource& pictures = {});

}  // namespace rvm::paint
