/*
 * Shows a window's transmit macros and lets three of them be chosen by label. build creates the
 * empty controls and must come first, since the later steps look them up by name. fill hands over
 * to UpdateMacrosList, which takes the labels from the host and the choices from the edited
 * settings; the macro manager's applied signal leads to the same method. apply writes the shown
 * labels back. The settings hold label text, not a row number, so a choice survives a reordering
 * of the macros.
 */
#include "options/MacrosPage.h"

#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "options/ListRows.h"
#include "options/OptionLists.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/TerminalOptionsHost.h"
#include "transmit/MacroModule.h"
#include "windows/transmit/WinMacros.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

using Id = SettingId;

// The macro pop-ups and the settings they choose, in the order of writing back.
struct Choice
{
    const char *popup;
    // Holds the macro's label as text; an empty text means no macro.
    Id setting;
};
constexpr Choice Choices[] = {{"popAutoStartTxMacro", Id::AutoRunMacro},
                              {"popAutoPrefixTxMacro", Id::AutoPrefixMacro},
                              {"popAutoPostfixTxMacro", Id::AutoPostfixMacro}};

// Title, a blank line, then the body, for use as a tool tip. The two-argument arg fills both
// places in one pass, so a percent sign and digit inside the title would not be replaced.
QString helpText(const char *title, const char *body)
{
    return QStringLiteral("%1\n\n%2").arg(QLatin1String(title), QLatin1String(body));
}

} // namespace

// The last number of a place is its tab number, which sets the focus order whatever the order of
// creation: the three pop-ups (0 to 2), the list (3), then the manage button (4).
void MacrosPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(7);
    QGroupBox *g = form.group(QStringLiteral("GroupTXMacros"),
                              QStringLiteral("Transmit Macro Options"), {canvas, {5, 6, 326, 469}});
    const QString start = helpText("Automatically run macro on open",
                                   "Runs the selected macro automatically when the terminal opens. "
                                   "If the port is currently closed, the macro will be paused "
                                   "until the port opens.");
    const QString prefix =
        helpText("Prefix all transmitted data with macro:",
                 "Automatically prefixes all the transmitted data with the selected macro.");
    const QString postfix =
        helpText("Postfix all transmitted data with macro:",
                 "Automatically postfixes all the transmitted data with the selected macro.");
    // Created with no rows and no selection (-1); UpdateMacrosList supplies both once there is a
    // host.
    form.popup(QStringLiteral("popAutoStartTxMacro"), {}, -1, {g, {38, 327, 283, 20}, 0}, start);
    form.label(QStringLiteral("labAutoStartTxMacro"),
               QStringLiteral("Automatically run macro on open:"), {g, {15, 300, 297, 20}, 5},
               start);
    form.label(QStringLiteral("labAutoPrefixTxMacro"),
               QStringLiteral("Prefix all transmitted data with macro:"),
               {g, {15, 359, 297, 20}, 6}, prefix);
    form.popup(QStringLiteral("popAutoPrefixTxMacro"), {}, -1, {g, {38, 386, 283, 20}, 1}, prefix);
    form.popup(QStringLiteral("popAutoPostfixTxMacro"), {}, -1, {g, {38, 445, 283, 20}, 2},
               postfix);
    form.label(QStringLiteral("labAutoPostfixTxMacro"),
               QStringLiteral("Postfix all transmitted data with macro:"),
               {g, {15, 418, 297, 20}, 7}, postfix);
    QTreeWidget *list = form.list(QStringLiteral("lTxMacros"), 1, {g, {15, 56, 305, 205}, 3});
    // form.list hides the header and turns the horizontal scroll bar off, so this page shows the
    // header again and stretches the one column over the full width.
    list->setHeaderHidden(false);
    list->setHeaderLabels({QStringLiteral("Macro")});
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    ListRows::spaceRows(list);
    form.label(QStringLiteral("labTxMacros"), QStringLiteral("Available Transmit Macros"),
               {g, {15, 32, 296, 20}, 8});
    NewBevelButton *manage = form.bevel(
        QStringLiteral("btnManageMacros"), QStringLiteral("Manage Macros..."),
        {g, {15, 266, 170, 22}, 4}, helpText("Manage Macros...", "Opens the Macros window."));
    manage->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(manage, &NewBevelButton::Action, &d, [this] { btnManageMacros_Action(); });
    // Backspace and Delete take a macro out of the list's view only; the manager keeps it.
    ListRows::bindDeleteKeys(list);
    // Macro labels can be long; without this, a long one would widen its pop-up.
    for (const Choice &c : Choices)
        OptionsForm::keepDesignWidth(d.control<QComboBox>(QString::fromLatin1(c.popup)));
    for (const Choice &c : Choices)
        QObject::connect(d.control<QComboBox>(QString::fromLatin1(c.popup)),
                         &QComboBox::currentIndexChanged, &d,
                         [this] { d.DisplayRefreshRequired = true; });
}

void MacrosPage::fillChoice(QComboBox *popup, const QStringList &labels, const QString &stored)
{
    // setRows works with signals blocked and ends at -1, so it is the choice of a row afterwards
    // that signals a change.
    OptionsForm::setRows(popup, OptionLists::macroRows(labels));
    // The stored label is matched without regard to letter case: with the labels "Init" and
    // "Reset", a stored "reset" selects row 3, after "None", the divider and "Init".
    popup->setCurrentIndex(OptionLists::macroRow(labels, stored));
}

void MacrosPage::UpdateMacrosList()
{
    // Without a host the list and the pop-ups stay as they are.
    if (!d.host())
        return;
    TerminalOptionsHost &w = *d.host();
    QStringList labels;
    for (const QString &entry : w.TxMacros())
        labels << MacroModule::GetMacroLabel(entry);
    QTreeWidget *list = d.lTxMacros();
    list->clear();
    for (const QString &label : labels)
        list->addTopLevelItem(new QTreeWidgetItem({label}));
    SettingsAccess &s = d.editedAccess();
    for (const Choice &c : Choices)
        fillChoice(d.control<QComboBox>(QString::fromLatin1(c.popup)), labels, s.text(c.setting));
}

void MacrosPage::btnManageMacros_Action()
{
    if (!d.host())
        return;
    auto *manager = new WinMacros(&d, d.host()->optionsWindow());
    QObject::connect(manager, &WinMacros::macrosApplied, &d, [this] { UpdateMacrosList(); });
    manager->open();
}

void MacrosPage::fill(TerminalOptionsHost &)
{
    UpdateMacrosList();
}

void MacrosPage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    // A stored label that matches no macro was shown as "None" by macroRow, so it is written back
    // here as empty.
    for (const Choice &c : Choices) {
        QString label = d.control<QComboBox>(QString::fromLatin1(c.popup))->currentText();
        // A divider row reads as "-" and "None" stands for no macro.
        if (label.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0 ||
            label == QLatin1String("-"))
            label.clear();
        s.setSettingValue(c.setting, label);
    }
}
