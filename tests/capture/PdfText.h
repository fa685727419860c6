#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading back what was printed to a PDF file: the text of each page (pdftotext, layout kept)
// and a page as a PNG picture (pdftoppm).
namespace PdfText {
QStringList pages(const QString &pdf);
// The number of pages pdfinfo reports; -1 when it cannot read the file.
int pageCount(const QString &pdf);
bool pagePicture(const QString &pdf, int page, const QString &pngBase);
} // namespace PdfText
