/*
 * These tests feed clipboard text, dropped files and dropped text into a terminal window and read
 * the bytes that come out at a peer on the other end of its connection. Input enters through the
 * Edit menu, through WindowTransmit or as real drag events on the data view. The expected bytes
 * are read with a generous timeout, while a refusal is shown by a short read that comes back
 * empty. The window, the peer and the sender come from the shared fixture.
 */
#include "TxWindowFixture.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "terminal/WinSendProgress.h"
#include "terminal/window/WindowTransmit.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using TxPasteAndFiles = TxWindowFixture;

TEST_F(TxPasteAndFiles, PasteSendsTextOrHexBytesAndRefusesGarbage)
{
    // In the hex view "41 42 43" becomes the three bytes 0x41 0x42 0x43, which read "ABC". "414"
    // has an odd number of digits and goes out as typed, while one bad digit among pairs, as in
    // "4G", stops the whole paste.
    struct Case
    {
        const char *name;
        int viewerMode;
        QString clipboard;
        QByteArray wire; // empty: nothing sent
    } cases[] = {
        {"plain view", 0, QStringLiteral("AT\r\nZ"), "AT\r\nZ"},
        {"hex pairs", 1, QStringLiteral("41 42 43"), "ABC"},
        {"odd digits as text", 1, QStringLiteral("414"), "414"},
        {"ordinary text in the hex view", 1, QStringLiteral("Hello OK\r"), "Hello OK\r"},
        {"mistyped hex", 1, QStringLiteral("41 4G 43"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->SwitchViewerMode(c.viewerMode);
        QGuiApplication::clipboard()->setText(c.clipboard);
        Menu::instance()->dispatch(QStringLiteral("EditPaste")); // Edit > Paste
        // A read asks for exactly the expected size, so surplus bytes would turn up in the next
        // case's read.
        if (c.wire.isEmpty())
            EXPECT_TRUE(peer.read(1, 60).isEmpty());
        else
            EXPECT_EQ(peer.read(c.wire.size(), 3000), c.wire);
    }
    window->core().link().PortOpen = false;
    // The clipboard still holds "41 4G 43". The plain view would send that as text, so the silence
    // below can only come from the closed port.
    window->core().settings().view.ViewerMode = 0;
    window->transmit().PasteText();
    window->core().link().PortOpen = true;
    EXPECT_TRUE(peer.read(1, 60).isEmpty());
}

TEST_F(TxPasteAndFiles, AMegabyteTextFileArrivesWholeAndIsAnnounced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    const QByteArray data = textOfSize(1 << 20);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing flushes QFile's buffer, so the sender finds the whole megabyte on disk.
    file.close();

    QStringList announced;
    sender().settings.SendTextSoundEnable = true;
    sender().sendDone = [&](const QString &name) { announced << name; };
    int progressWindows = 0;
    QObject::connect(&sender(), &TxSender::progressOpened, [&] { ++progressWindows; });

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(path)});
    window->transmit().ProcessFileDrop(&drop, Qt::CopyAction);
    const QByteArray received = peer.read(data.size(), 60000);
    // The size is checked first and the content by digest, so a mismatch prints a few bytes
    // instead of a megabyte.
    ASSERT_EQ(received.size(), data.size());
    EXPECT_EQ(QCryptographicHash::hash(received, QCryptographicHash::Sha256),
              QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    // The peer can hold the last byte before the run has wound up, so the announcement and the
    // cleared file name are checked only once the sender is idle.
    ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
    EXPECT_EQ(progressWindows, 1);
    EXPECT_EQ(announced, QStringList{QStringLiteral("data.txt")});
    EXPECT_TRUE(sender().CurrentSendFile.isEmpty());
}

// A file dragged onto the data view and let go sends it, whether the drag offers the file only
// as an address list or as text too, as file managers do either way.
TEST_F(TxPasteAndFiles, AFileDraggedOntoTheViewIsSentWhateverFormatsTheDragOffers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dropped file\n");
    file.close();
    QWidget *surface = window->txtDataWrap()->viewport();
    for (const bool withText : {false, true}) {
        SCOPED_TRACE(withText);
        QMimeData drag;
        drag.setUrls({QUrl::fromLocalFile(path)});
        // The text offered is the file's URL. If the view preferred it to the address list, the
        // peer would read the URL instead of the 13 bytes of content.
        if (withText)
            drag.setText(QUrl::fromLocalFile(path).toString());
        const QPoint at(10, 10);
        // As the desktop's drag does: an event counts as taken only when a handler takes it.
        QDragEnterEvent enter(at, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(surface, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        move.ignore();
        QApplication::sendEvent(surface, &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &drop);
        EXPECT_EQ(peer.read(13, 5000), "dropped file\n");
        // The second pass must not start while the first send is still finishing.
        ASSERT_TRUE(waitUntil([&] { return idle(); }, 5000));
    }
}

TEST_F(TxPasteAndFiles, DropsOfSeveralFilesOrWhileClosedSendNothing)
{
    QTemporaryDir dir;
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a"))),
                 QUrl::fromLocalFile(dir.filePath(QStringLiteral("b")))});
    window->transmit().ProcessFileDrop(&two, Qt::CopyAction);
    EXPECT_TRUE(peer.read(1, 60).isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    window->core().link().PortOpen = false;
    window->transmit().ProcessFileDrop(&text, Qt::CopyAction);
    EXPECT_TRUE(peer.read(1, 60).isEmpty());
    // The same payload now goes through, which shows that the closed port alone held it back. A
    // copy queued by the earlier attempt would follow as extra bytes and fail the last read of
    // this test.
    window->core().link().PortOpen = true;
    window->transmit().ProcessFileDrop(&text, Qt::CopyAction);
    EXPECT_EQ(peer.read(7, 3000), "dropped");

    // No such file is ever created in the directory, so there is nothing to read and the queue
    // must stay empty.
    window->transmit().SendTextFile(dir.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(window->core().tx().TxBuffer.isEmpty());
    EXPECT_TRUE(peer.read(1, 60).isEmpty());
}
