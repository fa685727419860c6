/*
 * Lists the rows from which the main menu bar is built, with their captions, shortcuts, starting
 * visibility and enabling rule. Small helpers make a row of each kind, four functions group the
 * rows by menu, and mainBar joins them once into the list that Menu reads. Order matters: a row
 * names its menu as parent, which must come earlier, and menus and items appear in table order.
 * The names are the keys for lookup, handlers and enabling, so a name changed here must change
 * wherever it is used.
 */
#include "menus/MenuTable.h"

namespace {

using K = MenuItemSpec::Kind;

// A top menu has no parent and no shortcut. Menu::updateItemsFor skips top menus, so autoEnabled
// has no effect there.
MenuItemSpec top(const char *name, const char *caption, bool autoEnabled, bool visible = true)
{
    return {QString::fromLatin1(name),
            QString::fromUtf8(caption),
            {},
            autoEnabled,
            visible,
            {},
            K::TopMenu};
}

// The shortcut stays in its written form, because Menu groups doubled shortcuts by that text and
// converts it only when applying it; "" means none. With autoEnabled false, each update turns the
// item off until enabling code turns it on.
MenuItemSpec item(const char *parent, const char *name, const char *caption, const char *shortcut,
                  bool autoEnabled, bool visible = true)
{
    return {QString::fromLatin1(name),
            QString::fromUtf8(caption),
            QString::fromLatin1(shortcut),
            autoEnabled,
            visible,
            QString::fromLatin1(parent),
            K::Item};
}

// The name serves twice: rows inside the submenu give it as their parent, and Menu finds the
// submenu's own action by it.
MenuItemSpec sub(const char *parent, const char *name, const char *caption, bool autoEnabled,
                 bool visible = true)
{
    return {QString::fromLatin1(name),
            QString::fromUtf8(caption),
            {},
            autoEnabled,
            visible,
            QString::fromLatin1(parent),
            K::Submenu};
}

// Separators have names too, so one can be found like an item. The "-" gives way to an empty text
// when the bar is built.
MenuItemSpec sep(const char *parent, const char *name, bool autoEnabled = true, bool visible = true)
{
    return {QString::fromLatin1(name),   QStringLiteral("-"), {}, autoEnabled, visible,
            QString::fromLatin1(parent), K::Separator};
}

// The Find rows have "EditFind" as parent and so must follow its row. Menu also knows EditUndo and
// EditSelectAll by name, for the focused text field; renaming them only here would cut that off.
QList<MenuItemSpec> fileMenus()
{
    const char *f = "FileMenu";
    const char *s = "SessionMenu";
    const char *e = "EditMenu";
    return {
        top(f, "&File", false),
        item(f, "FileNewTerm", "&New", "Cmd+N", true),
        item(f, "FileOpen", "&Open...", "Cmd+O", true),
        sub(f, "FileOpenRecent", "Open &Recent", false),
        item(f, "FileCloseWindow", "&Close Window", "Cmd+W", false),
        item(f, "FileCloseAll", "Close &All", "Cmd+Option+W", false),
        sep(f, "UntitledSeparator0"),
        item(f, "FileSave", "&Save", "Cmd+S", false),
        item(f, "FileSaveAs", "Save &As...", "Cmd+Shift+S", false),
        item(f, "FileSaveAsDefault", "Save As &Default", "", false),
        sep(f, "UntitledMenu4", false),
        item(f, "FileOpenSettingsLocation", "S&how File Location", "", false),
        sep(f, "UntitledSeparator7"),
        item(f, "FilePrint", "&Print...", "Cmd+P", false),
        item(f, "FilePageSetup", "Page Set&up...", "Cmd+Shift+P", false),
        sep(f, "UntitledSeparator6"),
        item(f, "FilePreferences", "&Preferences...", "Cmd+,", true),
        sep(f, "UntitledSeparator1"),
        item(f, "FileQuit", "&Quit", "Cmd+Q", true),
        top(s, "&Session", true),
        item(s, "SessionOpenSession", "&Open Session...", "Cmd+Option+O", true),
        sep(s, "UntitledSeparator12"),
        item(s, "SessionSaveSession", "&Save Session", "Cmd+Option+S", false),
        item(s, "SessionSaveSessionAs", "Save Session &As...", "Cmd+Shift+Option+S", true),
        sep(s, "UntitledSeparator13"),
        item(s, "SessionShowSessionLocation", "S&how Session Location", "", false),
        top(e, "&Edit", false),
        item(e, "EditUndo", "&Undo", "Cmd+Z", false),
        sep(e, "UntitledMenu2", false),
        item(e, "EditCut", "Cu&t", "Cmd+X", false),
        item(e, "EditCopy", "&Copy", "Cmd+C", false),
        item(e, "EditPaste", "&Paste", "Cmd+V", true),
        item(e, "EditClear", "&Delete", "", false),
        sep(e, "UntitledMenu1", false),
        item(e, "EditSelectAll", "Select &All", "Cmd+A", true),
        sep(e, "UntitledSeparator9"),
        sub(e, "EditFind", "Find", false),
        item("EditFind", "FindFind", "Find...", "Cmd+F", false),
        item("EditFind", "FindFindNext", "Find Next", "Cmd+G", false),
    };
}

// No item here is auto-enabled, so each waits for enabling code. Two rows share
// "Cmd+Shift+Option+R"; when both are enabled, the earlier one, ConnectionToggleRTS, gets the key.
// Lookup minds the case: "CapturetoTextFileAppend" has a capital F that its neighbours lack.
QList<MenuItemSpec> connectionMenu()
{
    const char *c = "ConnectionMenu";
    const char *cap = "ConnectionCapturetoTextfile";
    return {
        top(c, "&Connection", true),
        item(c, "ConnectionConnect", "&Connect", "Cmd+K", false),
        sep(c, "UntitledSeparator5"),
        item(c, "ConnectionOptions", "&Options...", "Cmd+I", false),
        sep(c, "UntitledSeparator"),
        item(c, "ConnectionResetPort", "&Reset Port", "", false),
        item(c, "ConnectionSendBreak", "Send Serial &Break", "Cmd+B", false),
        item(c, "ConnectionFlushSerialPort", "&Flush Serial Port", "Cmd+Shift+F", false),
        sep(c, "sepToggleLineStates"),
        item(c, "ConnectionToggleRTS", "Toggle RTS", "Cmd+Shift+Option+R", false),
        item(c, "ConnectionToggleDTR", "Toggle DTR", "Cmd+Shift+Option+D", false),
        item(c, "ConnectionToggleBreak", "Toggle Break State", "Cmd+Shift+Option+B", false),
        sep(c, "UntitledSeparator8"),
        item(c, "ConnectionSendString", "Send &String...", "Cmd+T", false),
        sep(c, "UntitledSeparator15"),
        item(c, "ConnectionSendFiles", "Send File(s)...", "Cmd+Shift+T", false),
        item(c, "ConnectionSendAgain", "Send Again", "Cmd+Shift+Option+T", false),
        item(c, "ConnectionReceiveFiles", "Receive File(s)...", "Cmd+Shift+R", false),
        item(c, "ConnectionReceiveAgain", "Receive Again", "Cmd+Shift+Option+R", false),
        sep(c, "UntitledSeparator14"),
        sub(c, cap, "File C&apture", false),
        item(cap, "CapturetoTextfileStart", "&Start...", "Cmd+R", false),
        item(cap, "CapturetoTextFileAppend", "Append...", "", false),
        item(cap, "CapturetoTextfilePause", "&Pause", "Cmd+Option+R", false),
        item(cap, "CapturetoTextfileStop", "S&top", "Cmd+Control+R", false),
    };
}

// The zoom submenu and sepView start hidden. A final "-" can be the key itself: "Cmd+Option+-"
// gives Ctrl+Alt and minus. EditClearData lands in the View menu through its parent argument; the
// prefix of a name has no effect.
QList<MenuItemSpec> viewMenus()
{
    const char *m = "MacrosMenu";
    const char *v = "ViewMenu";
    const char *z = "ViewZoomChart";
    return {
        top(m, "Macros", true),
        item(m, "MacrosManageMacros", "Manage Macros...", "", false),
        sep(m, "MacroSeparator"),
        top(v, "&View", true),
        item(v, "ViewPlainText", "&Plain Text", "", false),
        item(v, "ViewHex", "&Hex", "", false),
        item(v, "ViewChart", "&Chart", "", false),
        sep(v, "sepView", true, false),
        item(v, "ViewWrapText", "&Wrap Text", "Cmd+Shift+W", false),
        sub(v, z, "Zoom Chart", false, false),
        item(z, "ZoomChartZoominX", "Zoom in X", "Cmd+=", false),
        item(z, "ZoomChartZoomoutX", "Zoom out X", "Cmd+-", false),
        item(z, "ZoomChartZoominY", "Zoom in Y", "Cmd+Shift+=", false),
        item(z, "ZoomChartZoomoutY", "Zoom out Y", "Cmd+Shift+-", false),
        sep(z, "UntitledSeparator10"),
        item(z, "ZoomChartZoomAll", "Zoom to fit", "Cmd+Option+-", false),
        sep(v, "UntitledSeparator11"),
        item(v, "ViewScroll", "&Pause Display", "Cmd+Shift+A", false),
        item(v, "ViewTimeStamps", "Add &Timestamps", "Cmd+Option+T", false),
        sep(v, "UntitledSeparator4"),
        item(v, "ViewRXBuffer", "Rcv Buffer: 0% full", "", false),
        item(v, "EditClearData", "C&lear Data", "Cmd+Shift+DEL", false),
    };
}

// The Remote menu starts hidden. The row "wNon" must keep its name: Menu looks up the window item
// by it and uses the result without a null test.
QList<MenuItemSpec> lastMenus()
{
    const char *r = "RemoteMenu";
    const char *w = "WindowMenu";
    const char *h = "HelpMenu";
    return {
        top(r, "Remote", true, false),
        item(r, "RemoteStatus", "Disconnected", "", false),
        item(r, "RemoteDisconnect", "Disconnect", "", false),
        top(w, "&Window", false),
        item(w, "wNon", "No open windows", "", false),
        top(h, "&Help", true),
        item(h, "HelpHelp", "&Help...", "", true),
        sep(h, "UntitledSeparator2"),
        item(h, "HelpCheckforUpdate", "&Check for Update...", "", true),
        item(h, "HelpDonate", "&Donate...", "", true),
        item(h, "HelpVisitWebsite", "&Visit Website...", "", true),
        sep(h, "UntitledSeparator3"),
        item(h, "AppleAbout", "&About Brenvale...", "", true),
    };
}

} // namespace

// The list is built on the first call and never changes, so references and pointers into it stay
// valid while the program runs.
const QList<MenuItemSpec> &MenuTable::mainBar()
{
    static const QList<MenuItemSpec> table =
        fileMenus() + connectionMenu() + viewMenus() + lastMenus();
    return table;
}

// "wCycle" gives null, since the table knows the window item only as "wNon".
const MenuItemSpec *MenuTable::find(const QString &name)
{
    for (const MenuItemSpec &spec : mainBar()) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

QString MenuTable::windowCycleCaption()
{
    return QStringLiteral("Cycle through windows");
}

// MenuShortcut reads this as Ctrl+Shift and the backquote key.
QString MenuTable::windowCycleShortcut()
{
    return QStringLiteral("Cmd+`");
}

// These are names of View menu rows and must change together with them.
const QStringList &MenuTable::viewCycleItems()
{
    static const QStringList names = {QStringLiteral("ViewPlainText"), QStringLiteral("ViewHex"),
                                      QStringLiteral("ViewChart")};
    return names;
}

// toKeySequence takes hyphens like plus signs, so this becomes Ctrl+Alt+Shift+M. No table row has
// this shortcut, so building the bar doesn't bind it.
QString MenuTable::viewCycleShortcut()
{
    return QStringLiteral("CMD-SHIFT-M");
}
