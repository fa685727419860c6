/*
 * Turns a written shortcut into a Qt key sequence: toKeySequence splits off the key name, reads
 * the remaining parts as modifiers, and combines the result of mapModifiers with the key from
 * keyOf. An unknown modifier or key makes the whole sequence empty, so an item given such a text
 * has no shortcut.
 */
#include "menus/MenuShortcut.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

int keyOf(const QString &name)
{
    if (name == QLatin1String("DEL"))
        return Qt::Key_Delete;
    if (name == QLatin1String("`"))
        return Qt::Key_QuoteLeft;
    const QKeySequence parsed(name, QKeySequence::PortableText);
    // Zero, for anything but one key without modifiers, tells toKeySequence to give up.
    if (parsed.count() != 1 || parsed[0].keyboardModifiers() != Qt::NoModifier)
        return 0;
    return parsed[0].key();
}

} // namespace

Qt::KeyboardModifiers MenuShortcut::mapModifiers(const Modifiers &written)
{
    Qt::KeyboardModifiers mods;
    if (!written.cmd) {
        // Function-key shortcuts of the macros carry no Cmd: taken as written.
        if (written.shift)
            mods |= Qt::ShiftModifier;
        if (written.option)
            mods |= Qt::AltModifier;
        if (written.control)
            mods |= Qt::ControlModifier;
        return mods;
    }
    mods = Qt::ControlModifier;
    // Each combination gets its own set: Cmd+S becomes Ctrl+Shift+S, Cmd+Shift+S becomes
    // Ctrl+Alt+Shift+S and Cmd+Option+S becomes Ctrl+Alt+S. Beside Cmd, Control counts only when
    // neither Shift nor Option is written.
    if (written.shift && written.option)
        return mods | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if (written.shift)
        return mods | Qt::ShiftModifier | Qt::AltModifier;
    if (written.option)
        return mods | Qt::AltModifier;
    if (written.control)
        return mods | Qt::ShiftModifier | Qt::MetaModifier;
    return mods | Qt::ShiftModifier;
}

QKeySequence MenuShortcut::toKeySequence(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The last character is the key itself when it is "-" or "+" ("Cmd+-", "CMD--").
    QString body = text;
    QString keyName;
    const QChar last = text.back();
    if ((last == u'-' || last == u'+') && text.size() >= 2 &&
        (text.at(text.size() - 2) == u'-' || text.at(text.size() - 2) == u'+')) {
        keyName = last;
        body.chop(2);
    } else {
        // "CMD-SHIFT-M" is cut before the M, leaving "CMD-SHIFT"; "F3" has no separator, so cut is
        // -1 and the whole text is the key.
        const qsizetype cut = std::max(text.lastIndexOf(u'+'), text.lastIndexOf(u'-'));
        keyName = text.mid(cut + 1);
        body = cut < 0 ? QString() : text.left(cut);
    }
    Modifiers written;
    const QStringList parts =
        body.split(QRegularExpression(QStringLiteral("[+-]")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString p = part.toUpper();
        if (p == QLatin1String("CMD"))
            written.cmd = true;
        else if (p == QLatin1String("SHIFT"))
            written.shift = true;
        else if (p == QLatin1String("OPTION") || p == QLatin1String("ALT"))
            written.option = true;
        else if (p == QLatin1String("CONTROL") || p == QLatin1String("CTRL"))
            written.control = true;
        else
            return {};
    }
    const int key = keyOf(keyName.toUpper());
    if (key == 0)
        return {};
    return QKeySequence(QKeyCombination(mapModifiers(written), Qt::Key(key)));
}
