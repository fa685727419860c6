#include "windows/HelpPage.h"

#include "menus/MenuShortcut.h"
#include "menus/MenuTable.h"
#include "transmit/MacroMenuModel.h"

#include <QFile>
#include <QKeySequence>
#include <QStringList>

namespace {

// The keys as the menus show them.
QString keysText(const QString &written)
{
    return MenuShortcut::toKeySequence(written).toString(QKeySequence::NativeText);
}

QString row(const QString &what, const QString &keys)
{
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
        .arg(what.toHtmlEscaped(), keys.toHtmlEscaped());
}

// A caption as the help's text names it: no accelerator mark, no "..." of an item that opens
// a dialog.
QString bare(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption;
}

// "Connection ▸ File Capture ▸ Start": the item's caption after those of the menus that hold it.
QString menuPath(const MenuItemSpec &spec)
{
    QString path = bare(spec.caption);
    for (const MenuItemSpec *holder = MenuTable::find(spec.parent); holder;
         holder = MenuTable::find(holder->parent))
        path = bare(holder->caption) + QStringLiteral(" \u25B8 ") + path;
    return path;
}

// Rows for the macros from the first on, while the keys last: a row for each run of macros
// whose keys carry the same modifiers.
QString macroRuns(bool useFkeys, const QString &suffix)
{
    QString rows;
    int first = 0;
    QString runStart;
    Qt::KeyboardModifiers runModifiers;
    const auto close = [&](int end) {
        if (end > first)
            rows += row(QStringLiteral("Macros %1 to %2%3").arg(first + 1).arg(end).arg(suffix),
                        runStart + QStringLiteral(" to ") +
                            keysText(MacroMenuModel::shortcutText(end - 1, useFkeys, false)));
    };
    int index = 0;
    for (;; ++index) {
        const QString written = MacroMenuModel::shortcutText(index, useFkeys, false);
        if (written.isEmpty())
            break;
        const Qt::KeyboardModifiers modifiers =
            MenuShortcut::toKeySequence(written)[0].keyboardModifiers();
        if (index == 0 || modifiers != runModifiers) {
            close(index);
            first = index;
            runStart = keysText(written);
            runModifiers = modifiers;
        }
    }
    close(index);
    return rows;
}

} // namespace

QString HelpPage::resourcePath()
{
    return QStringLiteral(":/help/index.html");
}

QString HelpPage::menuRowsMark()
{
    return QStringLiteral("<!-- menu shortcut rows -->");
}

QString HelpPage::macroRowsMark()
{
    return QStringLiteral("<!-- macro shortcut rows -->");
}

QString HelpPage::menuRows()
{
    QString rows;
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        if (spec.kind == MenuItemSpec::Item && !spec.shortcut.isEmpty())
            rows += row(menuPath(spec), keysText(spec.shortcut));
        // The views share one shortcut, which goes to the view after the one shown.
        if (spec.name == MenuTable::viewCycleItems().constLast()) {
            QStringList views;
            for (const QString &name : MenuTable::viewCycleItems())
                views << bare(MenuTable::find(name)->caption);
            rows += row(menuPath(*MenuTable::find(MenuTable::viewCycleItems().constFirst())) +
                            QStringLiteral(", ") + views.mid(1).join(QStringLiteral(", ")) +
                            QStringLiteral(": the next view"),
                        keysText(MenuTable::viewCycleShortcut()));
        }
    }
    const MenuItemSpec *window = MenuTable::find(QStringLiteral("WindowMenu"));
    rows +=
        row(bare(window->caption) + QStringLiteral(" \u25B8 ") + MenuTable::windowCycleCaption(),
            keysText(MenuTable::windowCycleShortcut()));
    return rows;
}

QString HelpPage::macroRows()
{
    return macroRuns(false, QString()) + macroRuns(true, QStringLiteral(", on the F-keys"));
}

QString HelpPage::html()
{
    QFile page(resourcePath());
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(page.readAll());
    text.replace(menuRowsMark(), menuRows());
    text.replace(macroRowsMark(), macroRows());
    return text;
}
