#pragma once

#include <QString>

// The HTTP server's three pages: templates compiled into the program, with the tags
// "<version>", "<platform>", "<response>" and "<error>" (any letter case) filled in, every
// inserted text HTML-escaped so that nothing a device or a caller sends becomes markup.
namespace HttpPages {

QString bv_form();
QString bv_success();
QString bv_error();

struct Tags
{
    QString version;
    QString platform;
    QString response;
    QString error;

    bool operator==(const Tags &) const = default;
};

QString ReplaceTags(const QString &page, const Tags &tags);

} // namespace HttpPages
