// The help page names only what the program has: menu paths, shortcuts, the hidden raster view,
// what the chart can save and where the Macros button is.
#include "core/SettingsKeyTable.h"
#include "menus/MenuShortcut.h"
#include "menus/MenuTable.h"
#include "terminal/toolbar/ToolbarCatalogue.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

const QChar Arrow(0x25B8);

QString helpText()
{
    QFile page(QStringLiteral(":/help/index.html"));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(page.readAll()));
    return document.toPlainText().simplified();
}

QString bare(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption;
}

// The longest caption of an item of the menu that the text starts with; its name, or empty.
QString itemAtStart(const QString &menu, const QString &text, QString *caption)
{
    QString found;
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        const QString shown = bare(spec.caption);
        if (spec.parent == menu && text.startsWith(shown) && shown.size() > caption->size()) {
            *caption = shown;
            found = spec.name;
        }
    }
    return found;
}

QString topMenuCalled(const QString &word)
{
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        if (spec.kind == MenuItemSpec::TopMenu && bare(spec.caption) == word)
            return spec.name;
    }
    return QString();
}

} // namespace

TEST(HelpMatchesProgram, EveryMenuPathLeadsToAnItem)
{
    const QString text = helpText();
    ASSERT_FALSE(text.isEmpty());
    const QRegularExpression path(QStringLiteral("(\\w+) %1 ").arg(Arrow));
    int paths = 0;
    qsizetype consumed = 0;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < consumed)
            continue; // a submenu of the path just followed
        const QString top = topMenuCalled(m.captured(1));
        ASSERT_FALSE(top.isEmpty()) << m.captured(0).toStdString();
        QString menu = top;
        int at = int(m.capturedEnd());
        // Follow "Menu ▸ Submenu ▸ Item" as far as it goes.
        while (true) {
            QString caption;
            const QString item = itemAtStart(menu, text.mid(at), &caption);
            ASSERT_FALSE(item.isEmpty())
                << "no item of " << menu.toStdString() << " at: " << text.mid(at, 40).toStdString();
            at += int(caption.size());
            const QString next = QStringLiteral(" %1 ").arg(Arrow);
            if (!text.mid(at).startsWith(next))
                break;
            menu = item;
            at += int(next.size());
        }
        consumed = at;
        ++paths;
    }
    EXPECT_GT(paths, 15);
}

TEST(HelpMatchesProgram, EveryShortcutInTheTableIsAMenuShortcut)
{
    QSet<QString> shortcuts;
    for (const MenuItemSpec &spec : MenuTable::mainBar())
        shortcuts << MenuShortcut::toKeySequence(spec.shortcut).toString();
    shortcuts << MenuShortcut::toKeySequence(QStringLiteral("Cmd+`")).toString();
    QFile page(QStringLiteral(":/help/index.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QString table = html.section(QStringLiteral("name=\"Shortcuts\""), 1)
                              .section(QStringLiteral("</table>"), 0, 0);
    const QRegularExpression keysCell(QStringLiteral("<td>(Ctrl[^<]*)</td></tr>"));
    int keys = 0;
    for (auto it = keysCell.globalMatch(table); it.hasNext();) {
        for (const QString &written : it.next().captured(1).split(QStringLiteral(", "))) {
            const QKeySequence sequence(written, QKeySequence::PortableText);
            EXPECT_TRUE(shortcuts.contains(sequence.toString())) << written.toStdString();
            ++keys;
        }
    }
    EXPECT_GT(keys, 25);
}

TEST(HelpMatchesProgram, TheRasterViewChartSavingAndMacrosButtonAreWhereTheHelpSays)
{
    const QString text = helpText();
    // The raster view: a hidden item of the toolbar's View button, there when Shift is held.
    EXPECT_TRUE(text.contains(QStringLiteral("\"View Raster\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Shift held")));
    EXPECT_TRUE(ToolbarCatalogue::menuItems(QStringLiteral("ViewMenu"), true)
                    .contains(QStringLiteral("View Raster")));
    EXPECT_FALSE(ToolbarCatalogue::menuItems(QStringLiteral("ViewMenu"), false)
                     .contains(QStringLiteral("View Raster")));
    EXPECT_FALSE(text.contains(QStringLiteral("raster view is chosen in the connection options")));
    // The chart saves its numbers as text; it makes no pictures.
    EXPECT_TRUE(text.contains(QStringLiteral("Save Chart Data...")));
    EXPECT_FALSE(text.contains(QStringLiteral("as pictures")));
    // The Macros button is not on the toolbar a new window has.
    EXPECT_FALSE(SettingsKeyTable::key(SettingId::ToolbarConfig)
                     .defaultValue.toString()
                     .contains(QStringLiteral("MacrosMenu")));
    EXPECT_FALSE(text.contains(QStringLiteral("the toolbar's Macros button")));
    EXPECT_TRUE(text.contains(QStringLiteral("Toolbar page")));
}
