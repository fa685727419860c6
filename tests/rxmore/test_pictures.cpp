// Pictures of the views for review: the hex view with a selection and the plain view with its
// context menu open. They are kept in the temporary folder; the checks look at their colours.
#include "RxMoreWindow.h"

#include "controls/NewEditField.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks at every second pixel of every second row, which is enough for filled areas such as a
// selection; a line one pixel wide at an odd position can be missed. Alpha plays no part in the
// comparison.
bool holdsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

// Twelve readable lines followed by five bytes that are not plain text. The length is given for
// those because the first of them is zero.
QByteArray sample()
{
    QByteArray bytes;
    for (int line = 0; line < 12; ++line)
        bytes += "Line " + QByteArray::number(line) + ": temperature=21.5 humidity=40\r\n";
    return bytes + QByteArray("\x00\x01\x1b\x7f\xff", 5);
}

TEST(Pictures, HexViewWithASelection)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->resize(900, 520);
    w->show();
    QCoreApplication::processEvents();
    w->SwitchViewerMode(1);
    t.receive(sample());
    // The range is inclusive and crosses a line end: the first line takes 38 bytes, so 18 of the
    // 26 selected bytes belong to it and 8 to the next. It is set directly on the hex view, so a
    // repaint is requested and the events are processed before the picture is taken.
    w->dataViews().hexView().setHexCharClicked({20, 45});
    w->listData()->viewport()->update();
    QCoreApplication::processEvents();
    const QImage shot = w->grab().toImage();
    shot.save(QDir::temp().filePath("brenvale-hex-view.png"));
    const QPalette colours = w->listData()->palette();
    // Which highlight colour is drawn depends on whether the window is active, and that depends on
    // the platform the test runs on, so either is accepted.
    EXPECT_TRUE(holdsColour(shot, colours.color(QPalette::Active, QPalette::Highlight)) ||
                holdsColour(shot, colours.color(QPalette::Inactive, QPalette::Highlight)));
    EXPECT_TRUE(holdsColour(shot, QColor(0xEDF3FE)));
}

TEST(Pictures, PlainViewWithItsContextMenu)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->resize(900, 520);
    w->show();
    QCoreApplication::processEvents();
    t.receive(sample());
    QTextCursor cursor(w->dataViews().txtData()->document());
    cursor.setPosition(6);
    // Keeping the anchor at 6 selects the 24 characters up to position 30.
    cursor.setPosition(30, QTextCursor::KeepAnchor);
    w->dataViews().txtData()->setTextCursor(cursor);
    QMenu menu(w->dataViews().txtData());
    ASSERT_TRUE(w->dataViews().txtDataWrap_ConstructContextualMenu(w->dataViews().txtData(), &menu,
                                                                   200, 120));
    const QPoint at = w->dataViews().txtData()->viewport()->mapToGlobal(QPoint(200, 120));
    // popup returns at once, unlike exec, so the test can go on while the menu is open. The wait
    // below runs the event loop so that the menu is drawn.
    menu.popup(at);
    QTest::qWait(200);
    ASSERT_TRUE(menu.isVisible());
    // The menu is a window of its own: the picture puts it over the window where it opened.
    QImage shot = w->grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(w->mapFromGlobal(menu.pos()), menu.grab());
    // The painter has to let go of the image before it is saved and searched.
    painter.end();
    shot.save(QDir::temp().filePath("brenvale-plain-menu.png"));
    // This picture is only kept, not checked, as a platform may have no screen to grab.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir::temp().filePath("brenvale-plain-menu-screen.png"));
    menu.close();
    // Separators count as actions too: five entries and two separators.
    EXPECT_EQ(menu.actions().size(), 7);
    const QPalette colours = w->dataViews().txtData()->palette();
    EXPECT_TRUE(holdsColour(shot, colours.color(QPalette::Active, QPalette::Highlight)) ||
                holdsColour(shot, colours.color(QPalette::Inactive, QPalette::Highlight)));
}

} // namespace
