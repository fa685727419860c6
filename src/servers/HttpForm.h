#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The command form's fields as the HTTP server reads them from a post's body, and the
// blank-separated arguments with double quotes.
namespace HttpForm {

struct Fields
{
    QString command;
    QString window = QStringLiteral("-1");
    QString data;
};

// The fields from the first "WINID=" on (letter case ignored), split at "&"; a pair counts
// only with exactly one "=". CMD and WINID are percent-decoded, DATA has "+" made a blank
// first. False when no CMD pair follows: the post is invalid.
bool ParseData(const QByteArray &body, Fields *fields);

// The source split at every delimiter outside double quotes; with stripQuotes a double quote
// that begins an element goes, with one that ends it. An unclosed quote keeps the rest whole.
QStringList SplitQuoted(const QString &source, const QString &delimiter, bool stripQuotes);

// The 1-based position of find at or after start, outside double quotes; 0 for none.
qsizetype InStrQuoted(qsizetype start, const QString &source, const QString &find);

} // namespace HttpForm
