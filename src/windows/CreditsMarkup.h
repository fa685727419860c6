#pragma once

#include <QList>
#include <QString>

// The about box's small markup: "<b>", "</b>", "<i>", "</i>", a font tag whose first double-quoted
// value is a size in points, and "</font>". Each tag restyles all the text after it, up to the
// end, until a later tag changes it again; tags are removed and unknown ones vanish. A "<" with
// no ">" after it ends the reading and stays in the text.
namespace CreditsMarkup {

struct Run
{
    QString text;
    bool bold = false;
    bool italic = false;
    int size = 0; // points; 0 only from a malformed font tag
    bool operator==(const Run &) const = default;
};

// The text with its tags turned into runs of one style each, starting from the base size.
QList<Run> parse(const QString &markup, int baseSize);

} // namespace CreditsMarkup
