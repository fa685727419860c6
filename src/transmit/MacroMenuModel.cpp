/*
 * Builds the macro items of a menu as plain data. An empty list gives just a disabled placeholder;
 * otherwise the requested slice of entries becomes items, each split into caption and macro text
 * through MacroModule. Shortcuts depend on the entry's index in the whole list, not on its place
 * in the slice, so a submenu continues the numbering.
 */
#include "MacroMenuModel.h"

#include "MacroModule.h"

namespace {

const QString abortCaption = QStringLiteral("Abort current macro");

QString functionKeyShortcut(int index)
{
    static const char *const prefixes[] = {"", "ALT-", "SHIFT-", "ALT-SHIFT-"};
    if (index >= 48)
        return QString();
    // Twelve keys per prefix: index 13 takes prefix 13 / 12 = 1 and key 13 % 12 + 1 = 2, giving
    // "ALT-F2".
    return QString::fromLatin1(prefixes[index / 12]) + QLatin1Char('F') +
           QString::number(index % 12 + 1);
}

QString digitShortcut(int index)
{
    static const char *const prefixes[] = {"CMD-", "CMD-ALT-", "CMD-CTRL-", "CMD-ALT-SHIFT-"};
    if (index >= 40)
        return QString();
    // Ten digits per prefix, counted from 0: index 14 gives "CMD-ALT-4".
    return QString::fromLatin1(prefixes[index / 10]) + QString::number(index % 10);
}

MacroMenuItem macroItem(const QString &entry, bool enabled, const QString &shortcut)
{
    MacroMenuItem item;
    item.kind = MacroMenuItem::Kind::Macro;
    item.caption = MacroMenuModel::caption(MacroModule::GetMacroLabel(entry));
    item.macro = MacroModule::GetMacro(entry);
    item.enabled = enabled;
    item.shortcut = shortcut;
    return item;
}

} // namespace

QList<MacroMenuItem> MacroMenuModel::build(const QStringList &txMacros, bool portOpen,
                                           bool macroRunning, bool shortcutsAllowed, bool useFkeys,
                                           bool disableShortCuts, qsizetype first, qsizetype count)
{
    QList<MacroMenuItem> items;
    if (txMacros.isEmpty()) {
        items.append(
            {MacroMenuItem::Kind::Placeholder, QStringLiteral("No Macros defined"), {}, false, {}});
        return items;
    }
    if (macroRunning && first == 0)
        items.append({MacroMenuItem::Kind::Abort, abortCaption, {}, true, {}});
    // A negative count means up to the end of the list; a slice that reaches past the end is cut
    // there.
    const qsizetype end = count < 0 ? txMacros.size() : qMin(txMacros.size(), first + count);
    for (qsizetype i = qMax<qsizetype>(0, first); i < end; ++i) {
        // Capping the index at 48 keeps the cast to int lossless, and 48 has no shortcut in either
        // scheme.
        const QString shortcut =
            shortcutsAllowed ? shortcutText(int(qMin<qsizetype>(i, 48)), useFkeys, disableShortCuts)
                             : QString();
        items.append(macroItem(txMacros.at(i), portOpen && !macroRunning, shortcut));
    }
    return items;
}

QString MacroMenuModel::submenuCaption(qsizetype first, qsizetype count)
{
    return QStringLiteral("Macros %1-%2").arg(first + 1).arg(first + count);
}

QString MacroMenuModel::caption(const QString &label)
{
    if (label.size() <= 40)
        return label;
    // The size check above guarantees the 20 characters that first() and last() each require.
    return label.first(20) + QStringLiteral("...") + label.last(20);
}

QString MacroMenuModel::shortcutText(int index, bool useFkeys, bool disableShortCuts)
{
    if (index < 0)
        return QString();
    if (useFkeys)
        return functionKeyShortcut(index);
    if (disableShortCuts)
        return QString();
    return digitShortcut(index);
}
