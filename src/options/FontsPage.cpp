/*
 * Lets the user edit the fonts, sizes and colours of the text views, input fields and hex view,
 * with two previews that follow the controls. build creates the controls, connects them and loads
 * the previews; fill shows the values held in d.edited(), and apply writes the controls back
 * there. The three size pop-ups share one set of helpers picked by SizeMenu, and their custom
 * sizes live in the dialog d. fill must run before apply: it records in mFilledSize the size each
 * pop-up showed, and apply uses that to tell an untouched size from a chosen one.
 */
#include "options/FontsPage.h"

#include "controls/SmartColorWell.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/OptionLists.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winFontSize.h"
#include "stores/AppState.h"
#include "terminal/TerminalOptionsHost.h"
#include "terminal/ViewFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTreeWidget>

#include <algorithm>

namespace {

using Id = SettingId;

// These texts are kept here because a setting's label and its control are given the same one.
const QString TextColourHelp = QStringLiteral(
    "Text Color\n\nSets the color of the text in all plain text fields, such as the main window, "
    "the input line (in Line Mode), as well as the Send String window.");
const QString BackgroundHelp = QStringLiteral(
    "Background Color\n\nSets the background color of all plain text fields, such as the main "
    "window, the input line (in Line Mode), as well as the Send String window.");
const QString FontHelp = QStringLiteral(
    "Font\n\nSets the font of the text in all plain text fields, such as the main window, the "
    "input line (in Line Mode), as well as the Send String window.");
const QString TextSizeHelp = QStringLiteral(
    "Font Size, Terminal\n\nSets the font size of the text in the main plain text display.");
const QString InputSizeHelp =
    QStringLiteral("Font Size, Input Fields\n\nSets the font size of the text in the input line "
                   "(in Line Mode) as well as the Send String window.");
const QString EchoHelp = QStringLiteral(
    "Colorize Local Echo\n\nI checked, local echo text will be colorized using an alternate text "
    "color, selected here. \nNOTE: 'Handle ANSI formatting sequences' under 'Special Character "
    "Handling' must be enabled in order for the alternate color to be applied.");
const QString HexFontHelp =
    QStringLiteral("Font\n\nSets the font of the text in the main hex display. It is recommended "
                   "to use a mono spaced font for the hext display.");
const QString HexSizeHelp =
    QStringLiteral("Size\n\nSets the font size of the text in the main hex display.");

bool darkAppearance(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 splits it in half: a window grey of 37 counts as dark,
    // one of 237 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

// The hex preview: every second row shaded and a divider right of each column but the last, in
// the greys of the appearance in force; the texts 5 points in.
class HexPreviewDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool dark = darkAppearance(option.palette);
        // Rows count from 0, so the shading starts with the first row. It is filled before the
        // base class paints, or it would cover the text.
        if (index.row() % 2 == 0)
            painter->fillRect(option.rect, dark ? QColor(37, 37, 37) : QColor(237, 243, 254));
        if (index.column() < index.model()->columnCount() - 1) {
            // Saved and restored so that the divider's pen does not carry over into the text
            // drawing below.
            painter->save();
            painter->setPen(dark ? QColor(68, 68, 68) : QColor(217, 217, 217));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
        }
        // The option is const, so a copy is changed. Only its left edge moves; the shading and
        // divider above use the full cell.
        QStyleOptionViewItem inset = option;
        inset.rect.adjust(5, 0, 0, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
};

void setTextColour(QWidget *area, QPalette::ColorRole role, const QColor &colour)
{
    // Works on a copy of the whole palette and replaces one role, so setting the text colour
    // leaves the background colour as it was, and the reverse.
    QPalette palette = area->palette();
    palette.setColor(role, colour);
    area->setPalette(palette);
}

} // namespace

void FontsPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(8);
    QGroupBox *g = form.group(QStringLiteral("gTextViewerSettings"),
                              QStringLiteral("Text Viewer Settings"), {canvas, {5, 5, 326, 295}});
    // The order matters: connectHandlers and the two open methods reach the controls through d, so
    // both groups must exist first. Connecting after the groups are built also means that the
    // first rows put into the pop-ups run no handler.
    buildText(form, g);
    buildHex(form, canvas);
    connectHandlers();
    lSource_Open();
    lHex_Open();
}

void FontsPage::buildText(OptionsForm &form, QWidget *g)
{
    // Standard sizes only; fill replaces these rows through GetFontSizes, which also passes in the
    // stored and custom sizes.
    const QStringList sizes = OptionLists::fontSizeRows(OptionLists::fontSizes({}));
    form.label(QStringLiteral("StaticText4"), QStringLiteral("Text Color:"),
               {g, {10, 23, 173, 20}, 0}, TextColourHelp);
    form.label(QStringLiteral("StaticText5"), QStringLiteral("Background Color:"),
               {g, {10, 50, 173, 20}, 1}, BackgroundHelp);
    form.label(QStringLiteral("StaticText1"), QStringLiteral("Font:"), {g, {10, 107, 45, 20}, 2},
               FontHelp);
    // Starts with no rows and no selection; fillFontRows supplies the names when the page is
    // filled.
    form.popup(QStringLiteral("popFont"), {}, -1, {g, {67, 107, 251, 20}, 3}, FontHelp);
    form.label(QStringLiteral("labFontSizeTerminal"), QStringLiteral("Font Size, Terminal:"),
               {g, {10, 137, 173, 20}, 4}, TextSizeHelp);
    form.popup(QStringLiteral("popTextSize"), sizes, 0, {g, {214, 137, 59, 20}, 5}, TextSizeHelp);
    form.textArea(QStringLiteral("lSource"), {g, {10, 220, 308, 65}, 6});
    form.colorWell(QStringLiteral("cBackGroundColor"), {g, {214, 49, 64, 22}, 7}, BackgroundHelp);
    form.colorWell(QStringLiteral("cTextColor"), {g, {214, 22, 64, 22}, 8}, TextColourHelp);
    form.check(QStringLiteral("chkCondenseLines"), QStringLiteral("Condense Line Spacings"),
               {g, {10, 197, 201, 20}, 9},
               QStringLiteral("Condense Line Spacings\n\nReduces the spacing between text lines "
                              "in the main plain text display to allow for more text to be "
                              "visible."));
    form.popup(QStringLiteral("pSizeLineMode"), sizes, 0, {g, {214, 167, 59, 20}, 11},
               InputSizeHelp);
    form.label(QStringLiteral("labFontSizeInputFields"), QStringLiteral("Font Size, Input Fields:"),
               {g, {10, 167, 173, 20}, 12}, InputSizeHelp);
    form.check(QStringLiteral("chkColorizeLocalEcho"), QStringLiteral("Colorize Local Echo"),
               {g, {10, 77, 201, 20}, 13}, EchoHelp);
    form.colorWell(QStringLiteral("cLocalEchoColor"), {g, {214, 76, 64, 22}, 14}, EchoHelp);
    OptionsForm::keepDesignWidth(d.popFont());
    for (SmartColorWell *well : {d.cBackGroundColor(), d.cTextColor(), d.cLocalEchoColor()})
        well->PickerPromptText = QStringLiteral("Pick a color:");
}

void FontsPage::buildHex(OptionsForm &form, QWidget *canvas)
{
    QGroupBox *g =
        form.group(QStringLiteral("gHexViewerSettings"), QStringLiteral("Hex Viewer Settings"),
                   {canvas, {5, 312, 326, 163}, 1});
    form.label(QStringLiteral("StaticText2"), QStringLiteral("Font:"), {g, {10, 28, 45, 20}, 0},
               HexFontHelp);
    OptionsForm::keepDesignWidth(
        form.popup(QStringLiteral("popHexFont"), {}, -1, {g, {67, 28, 251, 20}, 1}, HexFontHelp));
    form.label(QStringLiteral("StaticText6"), QStringLiteral("Size:"), {g, {10, 58, 45, 20}, 2},
               HexSizeHelp);
    form.popup(QStringLiteral("popHexSize"), OptionLists::fontSizeRows(OptionLists::fontSizes({})),
               0, {g, {67, 58, 59, 20}, 3}, HexSizeHelp);
    QTreeWidget *hex = form.list(QStringLiteral("lHex"), 3, {g, {10, 88, 303, 65}, 4});
    hex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    hex->setSelectionMode(QAbstractItemView::SingleSelection);
    hex->header()->setSectionResizeMode(QHeaderView::Fixed);
    hex->setColumnWidth(0, 50);
    // Whole-number arithmetic gives 303 * 63 / 100 = 190 pixels. With the 50 of the address
    // column, that leaves 63 of the list's 303 for the characters, less the frame and scroll bar.
    hex->setColumnWidth(1, 303 * 63 / 100);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    hex->setItemDelegate(new HexPreviewDelegate(hex));
}

void FontsPage::connectHandlers()
{
    // A combo box reports index -1 when it has no current row, for example after its rows are
    // cleared. The check keeps the preview's font in that case instead of building one from an
    // empty name.
    QObject::connect(d.popFont(), &QComboBox::currentIndexChanged, &d, [this] {
        if (d.popFont()->currentIndex() >= 0)
            d.lSource()->setFont(viewFont(d.popFont()->currentText(), rowSize(d.popTextSize())));
    });
    QObject::connect(d.popHexFont(), &QComboBox::currentIndexChanged, &d, [this] {
        if (d.popHexFont()->currentIndex() >= 0)
            d.lHex()->setFont(viewFont(d.popHexFont()->currentText(), rowSize(d.popHexSize())));
    });
    // The input size has no preview but is connected too, because sizeChange also handles its
    // "Other..." row. The menu is captured by value, since the loop variable is gone when the
    // signal arrives.
    for (SizeMenu menu : {TextSize, InputSize, HexSize})
        QObject::connect(sizeMenu(menu), &QComboBox::currentIndexChanged, &d,
                         [this, menu] { sizeChange(menu); });
    QObject::connect(d.chkCondenseLines(), &QCheckBox::toggled, &d,
                     [this] { chkCondenseLines_Action(); });
    // The colour handlers touch the preview only; the settings change when apply reads
    // ColorSelected from the wells.
    QObject::connect(d.cTextColor(), &SmartColorWell::ColorChange, &d,
                     [this](const QColor &c) { setTextColour(d.lSource(), QPalette::Text, c); });
    QObject::connect(d.cBackGroundColor(), &SmartColorWell::ColorChange, &d,
                     [this](const QColor &c) { setTextColour(d.lSource(), QPalette::Base, c); });
    // Only one of the text and background pickers opens at a time; the echo well keeps clear of
    // the text colour's picker.
    d.cBackGroundColor()->setMouseDownHandler(
        [this](int, int) { return wellClickRefused(d.cTextColor()); });
    d.cTextColor()->setMouseDownHandler(
        [this](int, int) { return wellClickRefused(d.cBackGroundColor()); });
    d.cLocalEchoColor()->setMouseDownHandler(
        [this](int, int) { return wellClickRefused(d.cTextColor()); });
}

bool FontsPage::wellClickRefused(const SmartColorWell *otherPicker) const
{
    // This is the answer of a mouse-down handler: true turns the click down for as long as the
    // other well is picking.
    return otherPicker->pickingColor;
}

QStringList FontsPage::fontNames()
{
    QStringList names = QFontDatabase::families();
    // Both names are added without looking whether the font database has them, so a name can occur
    // twice; lastRowNamed then settles on the later row.
    names << QStringLiteral("SmallSystem") << QStringLiteral("System");
    // This comparison is case-sensitive, so capitals come before small letters: "Zapf" sorts ahead
    // of "arial".
    std::sort(names.begin(), names.end());
    return names;
}

int FontsPage::lastRowNamed(const QComboBox *popup, const QString &name)
{
    // The loop runs on after a match, so the last one wins: for the rows "Arial", "Courier",
    // "courier" the name "COURIER" gives 2. Without a match the result is -1, which as a combo box
    // index means no selection.
    int found = -1;
    for (int row = 0; row < popup->count(); ++row) {
        if (popup->itemText(row).compare(name, Qt::CaseInsensitive) == 0)
            found = row;
    }
    return found;
}

QList<QStringList> FontsPage::hexRows(const QString &nonPrintChar)
{
    QList<QStringList> rows;
    // Sixteen rows of sixteen cover the byte values 0 to 255. Row n = 4 has the address "0040",
    // the bytes "40 41 ... 4F" and the characters "@ABC" up to "O".
    for (int n = 0; n < 16; ++n) {
        QStringList bytes;
        QString characters;
        for (int b = 16 * n; b < 16 * n + 16; ++b) {
            // Padded to two digits and put in capitals, so 10 reads "0A".
            bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            // Only values below 32 get the placeholder; those from 127 up go in as their Latin-1
            // characters.
            characters += b < 32 ? nonPrintChar : QString(QChar::fromLatin1(char(b)));
        }
        rows << QStringList{QStringLiteral("%1").arg(16 * n, 4, 16, QLatin1Char('0')).toUpper(),
                            bytes.join(QLatin1Char(' ')), characters};
    }
    return rows;
}

void FontsPage::lSource_Open()
{
    QByteArray bytes;
    // Gives the 224 characters from the space to 255. The counter is an int because a one-byte
    // counter could not get past 255, and the loop would not end.
    for (int b = 32; b <= 255; ++b)
        bytes += char(b);
    QPlainTextEdit *source = d.lSource();
    source->setPlainText(QString::fromLatin1(bytes));
    // Reads the edited settings during build, so d.edited() must hold its values before the page
    // is built.
    source->setFont(viewFont(d.edited().view.TextFont, d.edited().view.TextFontSize));
    setTextColour(source, QPalette::Text, d.edited().view.TextFontColor);
    setTextColour(source, QPalette::Base, d.edited().view.TextBackgroundColor);
}

void FontsPage::lHex_Open()
{
    const AppState *app = AppState::instance();
    // Without an AppState instance a full stop stands in for the unprintable characters.
    const QString placeholder = app ? app->NonPrintChar : QStringLiteral(".");
    // Rows are appended without clearing the list, so a second call would show the table twice.
    // The list owns the items.
    for (const QStringList &row : hexRows(placeholder))
        d.lHex()->addTopLevelItem(new QTreeWidgetItem(row));
}

QComboBox *FontsPage::sizeMenu(SizeMenu menu) const
{
    // The hex view is the default branch here and in shownSize and customSize, so a new SizeMenu
    // value would be treated as the hex view until it gets its own case.
    switch (menu) {
    case TextSize:
        return d.popTextSize();
    case InputSize:
        return d.pSizeLineMode();
    default:
        return d.popHexSize();
    }
}

// The size the window draws with: a stored 0 stands for the text views' 12 points and for the
// font's own size elsewhere.
int FontsPage::shownSize(SizeMenu menu) const
{
    switch (menu) {
    case TextSize:
        // A stored 14 gives 14; a stored 0 gives 12.
        return d.edited().view.TextFontSize > 0 ? d.edited().view.TextFontSize : 12;
    case InputSize:
        return viewFontSize(d.edited().view.TextFont, d.edited().view.InputFontSize);
    default:
        return viewFontSize(d.edited().view.HexFont, d.edited().view.HexFontSize);
    }
}

QString FontsPage::shownFontName(const QString &stored)
{
    // A name made only of spaces counts as empty. Other names come back as stored, with no spaces
    // trimmed.
    return stored.trimmed().isEmpty() ? fixedFontFamily() : stored;
}

QString FontsPage::chosenFontName(const QComboBox *popup, const QString &stored)
{
    // With no row selected, the stored name is used by way of shownFontName, so a blank stored
    // name ends as the fixed-width family.
    const QString chosen = popup->currentIndex() >= 0 ? popup->currentText() : QString();
    return chosen.trimmed().isEmpty() ? shownFontName(stored) : chosen;
}

// The installed families with the stored names the machine lacks; those rows are drawn in the
// fixed-width font that stands in for them.
void FontsPage::fillFontRows(QComboBox *popup, const QStringList &storedNames)
{
    QStringList names = fontNames();
    QStringList missing{QStringLiteral("SmallSystem"), QStringLiteral("System")};
    for (const QString &name : storedNames) {
        // Ignoring case keeps a stored "courier new" from getting a second row beside "Courier
        // New". Since names grows inside the loop, a missing font used for both text and hex is
        // added once.
        if (!names.contains(name, Qt::CaseInsensitive)) {
            names << name;
            missing << name;
        }
    }
    // fontNames is already sorted, but the stored names were added at its end.
    std::sort(names.begin(), names.end());
    OptionsForm::setRows(popup, names);
    const QFont standIn = viewFont(QString(), 0);
    for (int row = 0; row < popup->count(); ++row) {
        // The exact comparison is enough, as the rows were made from the same strings that went
        // into missing.
        if (missing.contains(popup->itemText(row)))
            popup->setItemData(row, standIn, Qt::FontRole);
    }
}

int &FontsPage::customSize(SizeMenu menu) const
{
    // Returns a reference to the dialog's own field, so that afterCustomSize can assign through
    // it. The method can be const because the number belongs to d, not to the page.
    switch (menu) {
    case TextSize:
        return d.CustomTextFontSize;
    case InputSize:
        return d.CustomInputFontSize;
    default:
        return d.CustomHexFontSize;
    }
}

int FontsPage::rowSize(const QComboBox *popup)
{
    return OptionValues::wholeInt(popup->currentText());
}

void FontsPage::GetFontSizes(QComboBox *popup)
{
    // Passes both the stored and the shown sizes, because they differ when a stored size is 0,
    // together with the custom sizes of all three menus. Only the given pop-up gets new rows, and
    // the caller must select one afterwards.
    d.FontSizes = OptionLists::fontSizes(
        {d.edited().view.TextFontSize, d.edited().view.InputFontSize, d.edited().view.HexFontSize,
         shownSize(TextSize), shownSize(InputSize), shownSize(HexSize), d.CustomTextFontSize,
         d.CustomInputFontSize, d.CustomHexFontSize});
    OptionsForm::setRows(popup, OptionLists::fontSizeRows(d.FontSizes));
}

void FontsPage::selectSize(QComboBox *popup, int size)
{
    // findText compares the whole text by default, so 1 does not match "12". If the size has no
    // row, the current selection stays.
    const int row = popup->findText(QString::number(size));
    if (row >= 0)
        popup->setCurrentIndex(row);
}

// A pop-up still on the row it was filled with keeps the stored size: a stored 0 (the system's
// size) is shown as the size it draws with, and must not come back as that number.
int FontsPage::chosenSize(SizeMenu menu, int stored) const
{
    const int chosen = rowSize(sizeMenu(menu));
    // With a stored 0 shown as 12, the row 12 gives back 0 and the row 14 gives 14. Going to 14
    // and back to 12 gives 0 again. mFilledSize comes from fill, so the result has no meaning
    // before that.
    return chosen == mFilledSize[menu] ? stored : chosen;
}

void FontsPage::sizeChange(SizeMenu menu)
{
    QComboBox *popup = sizeMenu(menu);
    // An ordinary row only updates the preview. "Other..." asks for a number, and the pop-up stays
    // on that row until afterCustomSize moves it.
    if (popup->currentText().compare(QLatin1String("Other..."), Qt::CaseInsensitive) != 0) {
        previewSize(menu);
        return;
    }
    auto *dialog = new winFontSize(&d, shownSize(menu));
    // open() returns at once, so the result is handled when the dialog reports that it has
    // finished; the connection is made before it is shown.
    QObject::connect(dialog, &QDialog::finished, &d, [this, menu] { afterCustomSize(menu); });
    dialog->open();
}

void FontsPage::afterCustomSize(SizeMenu menu)
{
    // The size dialog can finish while d itself is closing; the pop-ups are then left alone.
    if (d.isClosing)
        return;
    QComboBox *popup = sizeMenu(menu);
    if (d.CustomFontSize > 0) {
        // Stored first, so that GetFontSizes passes the new size on and selectSize can find its
        // row.
        customSize(menu) = d.CustomFontSize;
        GetFontSizes(popup);
        selectSize(popup, d.CustomFontSize);
    } else {
        // Without a usable size the pop-up leaves "Other..." for the size in the edited settings.
        // With 12 stored and 14 picked before, it returns to 12, since apply has not yet written
        // the 14.
        selectSize(popup, shownSize(menu));
    }
}

void FontsPage::previewSize(SizeMenu menu)
{
    const int size = rowSize(sizeMenu(menu));
    // The cast gives the branches a common type, as the two previews are different widget classes.
    // The input fields have no preview and give null.
    QWidget *preview = menu == TextSize  ? static_cast<QWidget *>(d.lSource())
                       : menu == HexSize ? d.lHex()
                                         : nullptr;
    if (!preview)
        return;
    QFont font = preview->font();
    // QFont accepts only point sizes above 0, so other values are replaced by the default font's
    // size. Changing a copy of the current font keeps its family.
    font.setPointSize(size > 0 ? size : QFont().pointSize());
    preview->setFont(font);
}

void FontsPage::chkCondenseLines_Action()
{
    previewSize(TextSize);
    const int stored = d.host()->terminalCore().settings().view.TextFontSize;
    const int height = d.chkCondenseLines()->isChecked() ? (stored > 0 ? stored : 12) : 0;
    // A fixed line height in points; 0 gives the font's own spacing back.
    QTextDocument *document = d.lSource()->document();
    // Line spacing belongs to each paragraph's format, so every block of the document has to be
    // changed.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        if (height > 0)
            format.setLineHeight(height * d.lSource()->logicalDpiY() / 72.0,
                                 QTextBlockFormat::FixedHeight);
        else
            format.setLineHeight(0, QTextBlockFormat::SingleHeight);
        cursor.setBlockFormat(format);
    }
}

void FontsPage::fill(TerminalOptionsHost &)
{
    // Blank stored names are resolved first, so that the row looked up below is the font the views
    // draw with.
    const QString textFont = shownFontName(d.edited().view.TextFont);
    const QString hexFont = shownFontName(d.edited().view.HexFont);
    // Both pop-ups get both stored names, and this must come before the selection: it gives a font
    // missing from this machine a row to select.
    for (QComboBox *popup : {d.popFont(), d.popHexFont()})
        fillFontRows(popup, {textFont, hexFont});
    d.popFont()->setCurrentIndex(lastRowNamed(d.popFont(), textFont));
    d.popHexFont()->setCurrentIndex(lastRowNamed(d.popHexFont(), hexFont));
    for (SizeMenu menu : {TextSize, InputSize, HexSize}) {
        // The rows must be in place before selectSize looks for one. The shown size is recorded
        // for chosenSize, so that apply can return an untouched stored value.
        GetFontSizes(sizeMenu(menu));
        mFilledSize[menu] = shownSize(menu);
        selectSize(sizeMenu(menu), mFilledSize[menu]);
    }
    d.chkCondenseLines()->setChecked(d.edited().view.CondenseLines);
    d.cTextColor()->setColor(d.edited().view.TextFontColor);
    d.cBackGroundColor()->setColor(d.edited().view.TextBackgroundColor);
    d.chkColorizeLocalEcho()->setChecked(d.edited().view.ColorizeLocalEcho);
    d.cLocalEchoColor()->setColor(d.edited().view.LocalEchoColor);
}

void FontsPage::apply(TerminalOptionsHost &)
{
    SettingsAccess &s = d.editedAccess();
    // A font name is never stored empty: the views would not know what to draw with.
    d.edited().view.TextFont = chosenFontName(d.popFont(), d.edited().view.TextFont);
    // chosenSize compares with the sizes recorded by fill, so replacing the text font just above
    // does not disturb the input size, whose shown value can depend on that font.
    d.edited().view.TextFontSize = chosenSize(TextSize, d.edited().view.TextFontSize);
    d.edited().view.InputFontSize = chosenSize(InputSize, d.edited().view.InputFontSize);
    s.setSettingValue(Id::CondenseLines, d.chkCondenseLines()->isChecked());
    d.edited().view.TextFontColor = d.cTextColor()->ColorSelected;
    d.edited().view.TextBackgroundColor = d.cBackGroundColor()->ColorSelected;
    d.edited().view.ColorizeLocalEcho = d.chkColorizeLocalEcho()->isChecked();
    d.edited().view.LocalEchoColor = d.cLocalEchoColor()->ColorSelected;
    s.setSettingValue(Id::HexFont, chosenFontName(d.popHexFont(), d.edited().view.HexFont));
    s.setSettingValue(Id::HexFontSize, qint64(chosenSize(HexSize, d.edited().view.HexFontSize)));
}
