// The help page names only what the program has: menu paths, shortcuts, the hidden raster view,
// what the chart can save and where the Macros button is; and its list of shortcuts names every
// shortcut of the menus and the macros with the keys the menus show.
#include "core/SettingsKeyTable.h"
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"
#include "menus/MenuTable.h"
#include "menus/winFindMenu.h"
#include "terminal/toolbar/ToolbarCatalogue.h"
#include "transmit/MacroMenuModel.h"
#include "windows/HelpPage.h"
#include "windows/winHelp.h"

#include "TempConfigHome.h"
#include "TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

const QChar Arrow(0x25B8);

// The page's text as the help shows it, its lists included.
QString helpText()
{
    QTextDocument document;
    document.setHtml(HelpPage::html());
    return document.toPlainText().simplified();
}

QString bare(QString caption)
{
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption;
}

// The longest caption of an item of the menu that the text starts with; its name, or empty. The
// Window menu's cycle item stands in for its placeholder while windows are open.
QString itemAtStart(const QString &menu, const QString &text, QString *caption)
{
    QString found;
    if (menu == QLatin1String("WindowMenu") && text.startsWith(MenuTable::windowCycleCaption())) {
        *caption = MenuTable::windowCycleCaption();
        found = QStringLiteral("wCycle");
    }
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        const QString shown = bare(spec.caption);
        if (spec.parent == menu && text.startsWith(shown) && shown.size() > caption->size()) {
            *caption = shown;
            found = spec.name;
        }
    }
    return found;
}

// Every written shortcut of the program: the menu table's (Copy's "Copy with Time Stamps" keys
// of the chart too), the views' and the Window menu's cycling keys and the macro keys, numbers
// and F-keys.
QSet<QString> programShortcuts()
{
    QStringList written = {MenuTable::windowCycleShortcut(), MenuTable::viewCycleShortcut(),
                           QStringLiteral("Cmd+Shift+C")};
    for (const MenuItemSpec &spec : MenuTable::mainBar())
        written << spec.shortcut;
    for (const bool fkeys : {false, true}) {
        for (int i = 0; !MacroMenuModel::shortcutText(i, fkeys, false).isEmpty(); ++i)
            written << MacroMenuModel::shortcutText(i, fkeys, false);
    }
    QSet<QString> keys;
    for (const QString &text : std::as_const(written)) {
        if (!text.isEmpty())
            keys << MenuShortcut::toKeySequence(text).toString();
    }
    return keys;
}

// The key combinations that a text writes ("Ctrl+Shift+K", "Alt+F3", "Meta+Ctrl+Shift+R").
QStringList keyCombinations(const QString &text)
{
    static const QRegularExpression combination(QStringLiteral(
        "(?<![\\w+])((?:(?:Ctrl|Alt|Shift|Meta)\\+)+(?:F\\d{1,2}|Del|[A-Z0-9]|[=,`-])"
        "(?![\\w+]))"));
    QStringList found;
    for (auto it = combination.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// The two-column rows of the tables of a document, the first column's text to the second's.
QMap<QString, QString> tableRows(QTextDocument *document)
{
    QMap<QString, QString> rows;
    const auto cellText = [](const QTextTableCell &cell) {
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText().simplified();
    };
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->columns() != 2)
            continue;
        for (int r = 0; r < table->rows(); ++r)
            rows.insert(cellText(table->cellAt(r, 0)), cellText(table->cellAt(r, 1)));
    }
    return rows;
}

// The menu path of a row of the table as the help writes it: "Connection ▸ File Capture ▸ Start".
QString pathOf(const MenuItemSpec &spec)
{
    QString path = bare(spec.caption);
    for (const MenuItemSpec *holder = MenuTable::find(spec.parent); holder;
         holder = MenuTable::find(holder->parent))
        path = bare(holder->caption) + QStringLiteral(" %1 ").arg(Arrow) + path;
    return path;
}

// The rows of the help page as the help window shows it.
QMap<QString, QString> shownRows()
{
    winHelp::Show(QString());
    QCoreApplication::processEvents();
    const QMap<QString, QString> rows = tableRows(winHelp::instance()->HelpViewer()->document());
    winHelp::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rows;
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

// Every key combination that the help page (as shown, its lists included) and the README write is
// a shortcut of the program; Ctrl with a letter alone is a control code for the device, never a
// shortcut.
TEST(HelpMatchesProgram, EveryKeyCombinationWrittenIsAShortcutOfTheProgram)
{
    const QSet<QString> shortcuts = programShortcuts();
    QTextDocument page;
    page.setHtml(HelpPage::html());
    const struct
    {
        const char *name;
        QString text;
        int atLeast;
    } documents[] = {
        {"help page", page.toPlainText(), 60},
        {"README", TestFiles::read(TestFiles::sourcePath(QStringLiteral("README.md"))), 15},
    };
    for (const auto &document : documents) {
        ASSERT_FALSE(document.text.isEmpty()) << document.name;
        int keys = 0;
        for (const QString &written : keyCombinations(document.text)) {
            const QKeySequence sequence(written, QKeySequence::PortableText);
            ASSERT_FALSE(sequence.isEmpty()) << written.toStdString();
            if (sequence[0].keyboardModifiers() == Qt::ControlModifier &&
                sequence[0].key() >= Qt::Key_A && sequence[0].key() <= Qt::Key_Z) {
                EXPECT_FALSE(shortcuts.contains(sequence.toString())) << written.toStdString();
                continue;
            }
            EXPECT_TRUE(shortcuts.contains(sequence.toString()))
                << document.name << ": " << written.toStdString();
            ++keys;
        }
        EXPECT_GE(keys, document.atLeast) << document.name;
    }
}

// The help window's list has a row for every item of the menus that has a shortcut, under the
// item's menu path, with the keys its menu shows; the help window's own menu bar agrees.
TEST(HelpMatchesProgram, EveryMenuShortcutIsListedWithItsKeys)
{
    TempConfigHome home;
    const QMap<QString, QString> rows = shownRows();
    int listed = 0;
    for (const MenuItemSpec &spec : MenuTable::mainBar()) {
        if (spec.kind != MenuItemSpec::Item || spec.shortcut.isEmpty())
            continue;
        const QString path = pathOf(spec);
        ASSERT_TRUE(rows.contains(path)) << path.toStdString();
        const QKeySequence shown(rows.value(path), QKeySequence::NativeText);
        EXPECT_EQ(shown, MenuShortcut::toKeySequence(spec.shortcut)) << path.toStdString();
        EXPECT_EQ(shown, Menu::instance()->item(spec.name)->shortcut()) << path.toStdString();
        ++listed;
    }
    EXPECT_GE(listed, 40);
    // The views' one shortcut, which sits on the item of the view after the one shown.
    QStringList views;
    for (const QString &name : MenuTable::viewCycleItems())
        views << bare(MenuTable::find(name)->caption);
    const QString viewsPath = pathOf(*MenuTable::find(MenuTable::viewCycleItems().first())) + ", " +
                              views.mid(1).join(", ") + ": the next view";
    ASSERT_TRUE(rows.contains(viewsPath)) << viewsPath.toStdString();
    EXPECT_EQ(QKeySequence(rows.value(viewsPath), QKeySequence::NativeText),
              MenuShortcut::toKeySequence(MenuTable::viewCycleShortcut()));
    QAction cycle;
    Menu::ShowWindowItem(&cycle, true, false);
    const QString cyclePath = QStringLiteral("Window %1 %2").arg(Arrow, cycle.text());
    ASSERT_TRUE(rows.contains(cyclePath));
    EXPECT_EQ(QKeySequence(rows.value(cyclePath), QKeySequence::NativeText), cycle.shortcut());
    // The reduced menu bar of the help and other small windows uses the same keys.
    for (QAction *action : winFindMenu::instance()->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        const MenuItemSpec *spec = MenuTable::find(action->objectName());
        ASSERT_NE(spec, nullptr) << action->objectName().toStdString();
        EXPECT_EQ(QKeySequence(rows.value(pathOf(*spec)), QKeySequence::NativeText),
                  action->shortcut())
            << action->objectName().toStdString();
    }
}

// The macro rows cover every macro that has keys, number keys and F-keys alike, in runs that
// start and end with the keys of their first and last macro and share their modifiers.
TEST(HelpMatchesProgram, EveryMacroKeyIsListed)
{
    TempConfigHome home;
    const QMap<QString, QString> rows = shownRows();
    const QRegularExpression run(QStringLiteral("^Macros (\\d+) to (\\d+)(, on the F-keys)?$"));
    for (const bool fkeys : {false, true}) {
        int covered = 0;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const QRegularExpressionMatch m = run.match(it.key());
            if (!m.hasMatch() || m.hasCaptured(3) != fkeys)
                continue;
            const int first = m.captured(1).toInt() - 1;
            const int last = m.captured(2).toInt() - 1;
            const QStringList ends = it.value().split(QStringLiteral(" to "));
            ASSERT_EQ(ends.size(), 2) << it.value().toStdString();
            const auto keys = [fkeys](int i) {
                return MenuShortcut::toKeySequence(MacroMenuModel::shortcutText(i, fkeys, false));
            };
            EXPECT_EQ(QKeySequence(ends[0], QKeySequence::NativeText), keys(first));
            EXPECT_EQ(QKeySequence(ends[1], QKeySequence::NativeText), keys(last));
            for (int i = first; i <= last; ++i) {
                ASSERT_FALSE(keys(i).isEmpty()) << i;
                EXPECT_EQ(keys(i)[0].keyboardModifiers(), keys(first)[0].keyboardModifiers());
            }
            covered += last - first + 1;
        }
        // Every macro with keys is in one run, and no run goes past them.
        int withKeys = 0;
        while (!MacroMenuModel::shortcutText(withKeys, fkeys, false).isEmpty())
            ++withKeys;
        EXPECT_EQ(covered, withKeys) << fkeys;
        EXPECT_GE(withKeys, 40);
    }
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
