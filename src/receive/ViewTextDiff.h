#pragma once

#include "AnsiStyler.h"

#include <QList>
#include <QStringView>

#include <optional>

// Finds how a text view that shows one styled text can be brought to show the next one with a
// small edit: a full redraw of a ring buffer mostly drops old text at the front and adds new
// text at the end, and editing only those parts costs far less than filling the view anew.
class ViewTextDiff
{
public:
    struct Edit
    {
        qsizetype dropped = 0;    // characters of the old text removed from its front
        qsizetype prefix = 0;     // the new text's first characters, put in their place
        qsizetype appendFrom = 0; // the new text from here on is appended
        qsizetype restyleTo = 0;  // the new text up to here gets its styles set again

        bool operator==(const Edit &) const = default;
    };

    // The edit that turns old into text with every character in the same style, or nothing when
    // there is none. A few new characters may stand before the kept part (a sequence cut in two
    // at the front reads differently). Where the kept part arrives in other styles (a colour
    // sequence dropped with the front), it is styled again up to the end of the last such stretch.
    // The view counts CR LF as one line break, so an edit that would cut such a pair or join one
    // from a CR at the old end and an LF of the new part is refused too. plain: no styles to
    // compare (every character has the view's base style).
    static std::optional<Edit> frontDropAndAppend(QStringView old,
                                                  const QList<AnsiStyleSpan> &oldSpans,
                                                  QStringView text,
                                                  const QList<AnsiStyleSpan> &spans, bool plain);

    // The number of CR LF pairs in text: the view holds each as one character.
    static qsizetype crLfPairs(QStringView text);

private:
    static qsizetype restyleEnd(const QList<AnsiStyleSpan> &oldSpans, qsizetype from,
                                const QList<AnsiStyleSpan> &spans, qsizetype newFrom,
                                qsizetype length);
};
