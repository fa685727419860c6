/*
 * Holds the fixed table of toolbar buttons and builds live buttons from it. Each row becomes one
 * action with its label, starting state and a light and a dark icon; a drop-down row also gets a
 * menu whose captions come from the button's name. The row name becomes the object name, which is
 * what a toolbar configuration is matched against. The built buttons show neither icon nor words
 * until their Update runs.
 */
#include "terminal/toolbar/ToolbarCatalogue.h"

#include "common/AppPictures.h"
#include "terminal/toolbar/BetterToolbarButton.h"

#include <QMenu>

// The reference stays valid for the whole run, as the table is a static built on the first call.
const QList<ToolbarCatalogue::Row> &ToolbarCatalogue::rows()
{
    // The columns are name, label, picture, drop-down and enabled at the start. Several rows share
    // a label and picture, such as ViewToggle and ViewHex, so the name alone identifies a row.
    static const QList<Row> table = {
        {"New", "New", "icon_new", false, true},
        {"Open", "Open", "icon_open", false, true},
        {"Save", "Save", "icon_save", false, true},
        {"Print", "Print", "icon_print", false, true},
        {"ConnectionToggle", "Connect", "icon_connect", false, true},
        {"Connect", "Connect", "icon_connect", false, true},
        {"Disconnect", "Disconnect", "icon_disconnect", false, false},
        {"PortMenu", "Port Actions", "icon_port_commands", true, true},
        {"Reset", "Reset Port", "icon_port_reset", false, false},
        {"Break", "Send Break", "icon_port_break", false, false},
        {"Flush", "Flush Port", "icon_port_flush", false, true},
        {"Options", "Options", "icon_options", false, true},
        {"SendString", "Send String", "icon_send_line", false, true},
        {"SendFiles", "Send Files", "icon_send_file", false, false},
        {"ReceiveFiles", "Receive Files", "icon_receive_file", false, false},
        {"CaptureMenu", "Capture", "icon_file_capture", true, true},
        {"CaptureStart", "Start Capture", "icon_record_start", false, true},
        {"CapturePause", "Pause Capture", "icon_record_pause", false, false},
        {"CaptureStop", "Stop Capture", "icon_record_stop", false, false},
        {"ViewMenu", "View", "icon_views", true, true},
        {"ViewToggle", "View Hex", "icon_hex", false, true},
        {"ViewPlain", "View Plain", "icon_ascii", false, false},
        {"ViewHex", "View Hex", "icon_hex", false, true},
        {"ViewChart", "View Chart", "icon_chart", false, true},
        {"WrapToggle", "Disable Wrap", "icon_wrap_off", false, true},
        {"WrapTextOn", "Enable Wrap", "icon_wrap_on", false, false},
        {"WrapTextOff", "Disable Wrap", "icon_wrap_off", false, true},
        {"PauseToggle", "Pause", "icon_display_pause", false, true},
        {"PauseOn", "Pause", "icon_display_pause", false, true},
        {"PauseOff", "Unpause", "icon_display_resume", false, false},
        {"TimestampsToggle", "Enable TS", "icon_timestamps_on", false, true},
        {"TimestampsOn", "Enable TS", "icon_timestamps_on", false, true},
        {"TimestampsOff", "Disable TS", "icon_timestamps_off", false, false},
        {"Clear", "Clear Data", "icon_clear_data", false, true},
        {"MacrosMenu", "Macros", "icon_macros", true, true},
        {"Help", "Help", "icon_help", false, true},
    };
    return table;
}

QStringList ToolbarCatalogue::menuItems(const QString &button, bool withRaster)
{
    // addMenu switches entries off by position, so a change of order here needs the same change
    // there.
    if (button == QLatin1String("PortMenu"))
        return {"Reset Port", "Send Break", "Flush Port"};
    if (button == QLatin1String("CaptureMenu"))
        return {"Start...", "PauseOn", "Stop"};
    if (button == QLatin1String("ViewMenu")) {
        QStringList items = {"View Plain", "View Hex", "View Chart"};
        // Added at the end, so the positions of the other three entries are the same with and
        // without it.
        if (withRaster)
            items << QStringLiteral("View Raster");
        return items;
    }
    if (button == QLatin1String("MacrosMenu"))
        return {"Manage Macros...", "-"};
    // An unknown name gives an empty list, not an error.
    return {};
}

namespace {

void addMenu(BetterToolbarButton *button, const QStringList &items)
{
    // Made without a parent, because a QMenu accepts just a widget as parent and the button is an
    // action.
    auto *menu = new QMenu;
    menu->setObjectName(button->objectName());
    // setMenu does not take ownership, so the menu is tied to the life of its button here.
    QObject::connect(button, &QObject::destroyed, menu, &QObject::deleteLater);
    for (const QString &caption : items) {
        if (caption == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(caption);
    }
    // Separators count as actions too and would shift the positions used below.
    const QList<QAction *> actions = menu->actions();
    if (button->objectName() == QLatin1String("PortMenu")) {
        // Reset Port and Send Break start disabled, like the Reset and Break rows of the table;
        // Flush Port stays enabled.
        actions.at(0)->setEnabled(false);
        actions.at(1)->setEnabled(false);
    } else if (button->objectName() == QLatin1String("CaptureMenu")) {
        // The first entry, "Start...", stays enabled, and the two after it start disabled.
        actions.at(1)->setEnabled(false);
        actions.at(2)->setEnabled(false);
    }
    button->setMenu(menu);
}

} // namespace

QList<BetterToolbarButton *> ToolbarCatalogue::build(QObject *parent, bool withRaster)
{
    QList<BetterToolbarButton *> buttons;
    for (const Row &row : rows()) {
        auto *button = new BetterToolbarButton(row.name,
                                               row.dropDown ? BetterToolbarButton::DropDownMenu
                                                            : BetterToolbarButton::PushButton,
                                               parent);
        button->Label = row.label;
        button->setEnabled(row.enabled);
        // A picture that comes back null gives null icons, and the button then shows an empty
        // icon.
        const PictureRef picture = AppPictures::byName(row.picture);
        // Both versions are made now, so a change of appearance later just picks the other one.
        button->LightIcon = BetterToolbarButton::CreateIcon(picture, false);
        button->DarkIcon = BetterToolbarButton::CreateIcon(picture, true);
        if (row.dropDown)
            addMenu(button, menuItems(row.name, withRaster));
        buttons << button;
    }
    return buttons;
}
