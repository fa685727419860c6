/*
 * Loads the page templates from the program's resources, keeps them for the whole run, and fills
 * their tags with escaped text.
 */
#include "servers/HttpPages.h"

#include <QFile>

namespace HttpPages {

namespace {

// Each template is read once per run.
QString page(const QString &name)
{
    QFile file(QStringLiteral(":/http/") + name);
    // A template that cannot be opened gives an empty page, and the callers keep that result too.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every occurrence, letter case ignored; the value goes in escaped and is not searched again.
void replaceTag(QString &text, QLatin1String tag, const QString &value)
{
    const QString escaped = value.toHtmlEscaped();
    qsizetype at = 0;
    while ((at = text.indexOf(tag, at, Qt::CaseInsensitive)) >= 0) {
        text.replace(at, tag.size(), escaped);
        // Going on behind the inserted text keeps the loop from searching it.
        at += escaped.size();
    }
}

} // namespace

QString bv_form()
{
    static const QString text = page(QStringLiteral("bv_form.html"));
    return text;
}

QString bv_success()
{
    static const QString text = page(QStringLiteral("bv_success.html"));
    return text;
}

QString bv_error()
{
    static const QString text = page(QStringLiteral("bv_error.html"));
    return text;
}

QString ReplaceTags(const QString &page, const Tags &tags)
{
    // Works on a copy, so the stored template keeps its tags for the next reply. The tags are
    // filled one after another over the whole text; a value holding "<error>" is not filled in by
    // a later pass, because escaping has made it "&lt;error&gt;".
    QString text = page;
    replaceTag(text, QLatin1String("<version>"), tags.version);
    replaceTag(text, QLatin1String("<platform>"), tags.platform);
    replaceTag(text, QLatin1String("<response>"), tags.response);
    replaceTag(text, QLatin1String("<error>"), tags.error);
    return text;
}

} // namespace HttpPages
