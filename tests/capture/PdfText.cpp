/*
 * Runs pdftotext, pdfinfo and pdftoppm as child processes and turns their output or exit code into
 * a result. Each call waits up to 30 seconds, and a tool that does not start, finish in time or
 * exit with 0 gives an empty list, -1 or false.
 */
#include "PdfText.h"

#include <QProcess>

namespace PdfText {

QStringList pages(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    QStringList out = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

int pageCount(const QString &pdf)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {pdf});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return -1;
    for (const QString &line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
        // The prefix is six characters long, so "Pages:   3" leaves "   3", which is trimmed and
        // read as 3.
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

bool pagePicture(const QString &pdf, int page, const QString &pngBase)
{
    QProcess tool;
    // First and last page are the same, and -singlefile leaves out the page number, so the picture
    // is pngBase plus ".png".
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-singlefile"), pdf, pngBase});
    return tool.waitForFinished(30000) && tool.exitCode() == 0;
}

} // namespace PdfText
