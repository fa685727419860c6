// Getting received data out of the views: copy, save to a file, the context menus of the plain
// and hex views, and the font zoom of both.
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/winTerm.h"

#include "common/FileChooser.h"
#include "controls/NewEditField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "platform/RegularFile.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowTransmit.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <array>
#include <unistd.h>

namespace {

// The font sizes the wheel steps through; 0, the default size, stands where 12 would.
constexpr std::array<int, 18> SizeLadder = {8,  9,  10, 11, 0,  13, 14, 16, 18,
                                            20, 24, 30, 36, 48, 64, 72, 96, 144};

// Looks for the exact size first, because 0 stands out of order between 11 and 13: a search for a
// larger size alone would stop at 8 for it. A size between rungs gives the next larger one, so 15
// gives the place of 16, index 7; one beyond 144 gives the last, index 17.
int ladderPosition(int size)
{
    for (int i = 0; i < int(SizeLadder.size()); ++i) {
        if (SizeLadder[i] == size)
            return i;
    }
    for (int i = 0; i < int(SizeLadder.size()); ++i) {
        if (SizeLadder[i] > size)
            return i;
    }
    return int(SizeLadder.size()) - 1;
}

bool clipboardHasText()
{
    // The clipboard may give no data object at all, which counts as no text.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The menu owns the action. Its caption is also its key: the action handlers below compare the
// chosen item's text, so a caption has to change in both places.
QAction *addItem(QMenu *menu, const QString &caption, bool enabled)
{
    QAction *item = menu->addAction(caption);
    item->setEnabled(enabled);
    return item;
}

} // namespace

// Moves one rung per call, whatever the size of delta; only its sign counts. From 11 a step up
// gives 0, the default, and the next gives 13. True means that a new size was stored, which
// fontZoomWheel uses to mark the window's contents as changed.
bool WindowDataViews::ChangeFontSize(int view, int delta)
{
    // Without this a delta of 0 would count as a step down.
    if (delta == 0)
        return false;
    const int current = view == 0 ? w.core().settings().view.TextFontSize : HexFontSize();
    const int last = int(SizeLadder.size()) - 1;
    // The clamp keeps a step down from 8 at index 0 and a step up from 144 at index 17.
    const int position = std::clamp(ladderPosition(current) + (delta > 0 ? 1 : -1), 0, last);
    // A custom size beyond the ladder has no larger rung; a step down returns to the ladder.
    const int size = current > SizeLadder.back() ? (delta > 0 ? current : SizeLadder.back())
                                                 : SizeLadder[position];
    // Reached at either end of the ladder, and by a step up from a custom size such as 200; a step
    // down from 200 gives 144 instead.
    if (size == current)
        return false;
    if (view == 0) {
        // Stored first, since ApplyTextSize reads the size back from the settings.
        w.core().settings().view.TextFontSize = size;
        ApplyTextSize();
        DoPauseDisplay(false);
    } else if (view == 1) {
        w.settings().setSettingValue(SettingId::HexFontSize, qint64(size));
        w.ApplyFontSettings();
        w.DoRefresh();
    }
    return true;
}

bool WindowDataViews::_EditSelectAll_Action()
{
    if (w.core().settings().view.ViewerMode != 1)
        return false;
    // The last index is inclusive: 256 bytes give {0, 255}. An empty buffer and a missing one both
    // give -1 as the last index.
    mHexView.setHexCharClicked(
        {0, w.core().RXBuffer() ? int(w.core().RXBuffer()->DataLength()) - 1 : -1});
    // In a scroll area the content is painted on the viewport, so updating the list itself would
    // not redraw it.
    w.listData()->viewport()->update();
    return true;
}

QByteArray WindowDataViews::GetHexSelection() const
{
    const auto [first, last] = mHexView.selectedRange();
    if (first < 0 || !w.core().RXBuffer())
        return {};
    // Both ends are inclusive: 4 to 9 takes 6 bytes from position 4. Should the buffer hold fewer,
    // mid() returns what there is.
    return w.core().RXBuffer()->Data().mid(first, last - first + 1);
}

void WindowDataViews::DoCopy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (w.core().settings().view.ViewerMode) {
    case 1:
        // With nothing selected the clipboard keeps what it had.
        if (mHexView.hasSelection())
            clipboard->setText(AppState::hexadecimal(GetHexSelection()));
        break;
    case 2: {
        // The menu item's current caption decides whether time stamps are copied. The comparison
        // includes the ampersand, and a missing item means a copy without them.
        const QAction *copy = Menu::instance()->item(QStringLiteral("EditCopy"));
        w.chart().DoCopyChartData(copy && copy->text() == QLatin1String("&Copy with Time Stamps"));
        break;
    }
    default:
        clipboard->setText(txtData()->selectedPlainText());
        break;
    }
}

// Asks for a path and appends the bytes as given; callers do any conversion to UTF-8 or hex first.
// A cancelled dialog changes nothing, not even the remembered folder.
void WindowDataViews::SaveText(const QByteArray &text)
{
    const QString title = w.WindowTitle().remove(QLatin1Char('*')).trimmed();
    const QString name = QStringLiteral("Brenvale Data (") + title + QStringLiteral(").txt");
    const AppState *app = AppState::instance();
    // The window's own folder comes first, then the application's; with neither, the dialog gets
    // the bare file name.
    QString folder = w.dialogMemory().LastSaveFolder();
    if (folder.isEmpty() && app)
        folder = app->LastSaveFolder;
    const QString start = folder.isEmpty() ? name : QDir(folder).filePath(name);
    FileChooser::Words words{QStringLiteral("Capture to Text File"), QString(),
                             QStringLiteral("Select a filename and destination for the data")};
    // The text is added to a file that exists: asking whether to replace it would be a lie.
    words.confirmOverwrite = false;
    const QString path =
        FileChooser::save(&w, words, start, QStringLiteral("Text File (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Remembered before the file is opened, so the folder is kept even if writing fails.
    w.dialogMemory().setLastSaveFolder(QFileInfo(path).absolutePath());
    if (AppState *application = AppState::instance())
        application->LastSaveFolder = w.dialogMemory().LastSaveFolder();
    // Saving adds to the file; what it held stays in front. Only a regular file is opened, so a
    // FIFO or a device chosen by mistake never holds the window.
    QFile file;
    const int fd = Platform::openRegularFileForWriting(path, true);
    const bool opened = fd >= 0 && file.open(fd, QIODevice::Append, QFileDevice::AutoCloseHandle);
    // After a successful open the QFile closes the descriptor. If open() fails, the descriptor
    // still belongs to this method.
    if (fd >= 0 && !opened)
        ::close(fd);
    // A write that takes fewer bytes than given is reported like a file that did not open.
    if (!opened || file.write(text) != text.size()) {
        if (AppState *application = AppState::instance())
            application->ErrorMessage(
                QStringLiteral("Capture to Text File"), QStringLiteral("An error occured."),
                QStringLiteral("The file could not be written."), nullptr, false, 3);
    }
}

bool WindowDataViews::PlainTextConstructContextMenu(NewEditField *area, QMenu *menu)
{
    // The selection is asked of the area itself; the hex menu asks mHexView, where its selection
    // is kept.
    const bool selected = area->textCursor().hasSelection();
    addItem(menu, QStringLiteral("Copy"), selected);
    // Pasting sends the text through the transmit side, so it also needs an open port.
    addItem(menu, QStringLiteral("Paste"), clipboardHasText() && w.core().link().PortOpen);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Save Selection..."), selected);
    addItem(menu, QStringLiteral("Save Receive Buffer Contents..."),
            w.core().RXBuffer() && w.core().RXBuffer()->DataLength() > 0);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Font Settings..."), true);
    return true;
}

void WindowDataViews::PlainTextContextMenuAction(NewEditField *area, QAction *chosen)
{
    // A menu closed without a choice gives an empty caption, which matches no branch. A saved
    // selection is written as UTF-8, the whole buffer as its raw bytes.
    const QString caption = chosen ? chosen->text() : QString();
    if (caption == QLatin1String("Copy"))
        DoCopy();
    else if (caption == QLatin1String("Paste"))
        w.transmit().PasteText();
    else if (caption == QLatin1String("Save Selection..."))
        SaveText(area->selectedPlainText().toUtf8());
    else if (caption == QLatin1String("Save Receive Buffer Contents...") && w.core().RXBuffer())
        SaveText(w.core().RXBuffer()->Data());
    else if (caption == QLatin1String("Font Settings..."))
        w.ShowFontSettings();
}

bool WindowDataViews::HexViewConstructContextMenu(HexView *, QMenu *menu)
{
    const bool selected = mHexView.hasSelection();
    addItem(menu, QStringLiteral("Copy (Hex)"), selected);
    addItem(menu, QStringLiteral("Paste"), clipboardHasText() && w.core().link().PortOpen);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Save Selection (Hex)..."), selected);
    addItem(menu, QStringLiteral("Save Receive Buffer Contents (Hex)..."),
            w.core().RXBuffer() && w.core().RXBuffer()->DataLength() > 0);
    menu->addSeparator();
    addItem(menu, QStringLiteral("Font Settings..."), true);
    return true;
}

void WindowDataViews::HexViewContextMenuAction(HexView *, QAction *chosen)
{
    // The same caption matching as in the plain menu, but both saves write hexadecimal text
    // instead of the bytes. The selection is tested again here, so without one no file dialog
    // opens.
    const QString caption = chosen ? chosen->text() : QString();
    if (caption == QLatin1String("Copy (Hex)"))
        DoCopy();
    else if (caption == QLatin1String("Paste"))
        w.transmit().PasteText();
    else if (caption == QLatin1String("Save Selection (Hex)...") && mHexView.hasSelection())
        SaveText(AppState::hexadecimal(GetHexSelection()).toLatin1());
    else if (caption == QLatin1String("Save Receive Buffer Contents (Hex)...") &&
             w.core().RXBuffer())
        SaveText(AppState::hexadecimal(w.core().RXBuffer()->Data()).toLatin1());
    else if (caption == QLatin1String("Font Settings..."))
        w.ShowFontSettings();
}
