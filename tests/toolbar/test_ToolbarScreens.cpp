#include "../terminal/ConnectFixture.h"
#include "LoopbackServer.h"
#include "core/TerminalCore.h"

#include "controls/ToolButtonCanvas.h"
#include "menus/Menu.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowToolbar.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QToolBar>

namespace {

// Pictures go to BRENVALE_SCREENSHOT_DIR when set, else to a temporary folder.
QString screenshotFolder()
{
    return qEnvironmentVariable("BRENVALE_SCREENSHOT_DIR", QDir::tempPath());
}

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Light, QColor(75, 75, 78));
    dark.setColor(QPalette::Midlight, QColor(62, 62, 65));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    dark.setColor(QPalette::Shadow, QColor(10, 10, 10));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    return dark;
}

// The window with a menu drawn where it pops up, as a person sees it.
QImage windowWithMenu(winTerm *window, QMenu *menu)
{
    window->menuBar()->setActiveAction(menu->menuAction());
    const QPoint at = window->menuBar()->actionGeometry(menu->menuAction()).bottomLeft();
    menu->popup(window->menuBar()->mapToGlobal(at));
    QTest::qWait(60);
    QImage picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On a display the screen itself is read: the menu's own window is in the picture.
        const QRect frame = window->frameGeometry();
        picture = window->screen()
                      ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                      .toImage();
    } else {
        picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&picture);
        painter.drawImage(window->menuBar()->mapTo(window, at), menu->grab().toImage());
    }
    menu->hide();
    window->menuBar()->setActiveAction(nullptr);
    return picture;
}

// Mean lightness of a strip of the picture, 0 to 255.
int meanLightness(const QImage &picture, const QRect &area)
{
    qint64 sum = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += QColor(picture.pixel(x, y)).lightness();
    }
    return inside.isEmpty() ? -1 : int(sum / (qint64(inside.width()) * inside.height()));
}

} // namespace

class ToolbarScreens : public ConnectTest
{
protected:
    void TearDown() override
    {
        QApplication::setPalette(QPalette());
        ConnectTest::TearDown();
    }
};

// A connected TCP window with labelled toolbar buttons, its Connection menu open and the status
// bar, in a light and a dark palette. The pictures are kept for review.
TEST_F(ToolbarScreens, ConnectedWindowInLightAndDarkPalettes)
{
    LoopbackServer server;
    window->SetParameter("ToolbarConfig",
                         "New,Open,Save,Separator,ConnectionToggle,Options,Separator,"
                         "CaptureStart,PauseToggle,Clear,ViewMenu,MacrosMenu,FlexSpace,Help");
    window->core().settings().toolbar.ShowToolbarButtonLabels = true;
    window->toolbar().InitializeToolbar();
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(server.port());
    window->connection().DoConnect();
    ASSERT_TRUE(waitFor(
        [&] { return window->core().link().PortOpen && window->tPort()->TCPisConnected(); }));
    ASSERT_TRUE(server.waitForClient());
    server.sendToClient("Brenvale test peer ready\r\n> status\r\nOK 42\r\n");
    ASSERT_TRUE(waitFor([&] {
        window->connection().ConnectionTimerAction();
        return receivedText().contains("OK 42");
    }));
    QMenu *connection = Menu::instance()->menu(QStringLiteral("ConnectionMenu"));
    ASSERT_NE(connection, nullptr);

    const struct
    {
        const char *name;
        QPalette palette;
        bool dark;
    } looks[] = {{"light", QPalette(), false}, {"dark", darkPalette(), true}};
    for (const auto &look : looks) {
        // Nothing but the palette changes: the window follows on its own.
        QApplication::setPalette(look.palette);
        window->connection().ConnectionTimerAction();
        QTest::qWait(30);
        EXPECT_EQ(ToolButtonCanvas::darkAppearance(), look.dark);
        // Toggles show the icon of the button they stand for; the others their own.
        for (const char *name : {"New", "Save", "Options", "CaptureStart", "Clear", "ViewMenu",
                                 "MacrosMenu", "Help"}) {
            BetterToolbarButton *button = window->toolbar().toolButton(QLatin1String(name));
            EXPECT_EQ(button->shownIcon(), look.dark ? button->DarkIcon : button->LightIcon)
                << name;
        }
        BetterToolbarButton *disconnect =
            window->toolbar().toolButton(QStringLiteral("Disconnect"));
        EXPECT_EQ(window->toolbar().toolButton(QStringLiteral("ConnectionToggle"))->shownIcon(),
                  look.dark ? disconnect->DarkIcon : disconnect->LightIcon);
        EXPECT_TRUE(window->labStatus(1)->text().startsWith("Connected"));
        EXPECT_EQ(window->labStatus(1)->palette().color(QPalette::WindowText),
                  look.dark ? QColor(Qt::white) : QColor(Qt::black));
        const QImage picture = windowWithMenu(window, connection);
        ASSERT_FALSE(picture.isNull());
        // The menu bar and the toolbar strip are drawn in the palette's own colours, left of the
        // open menu where nothing covers them.
        const QPoint origin = window->mapToGlobal(QPoint(0, 0)) - window->frameGeometry().topLeft();
        const QWidget *strips[] = {window->menuBar(), window->mWinTermToolBar()};
        for (const QWidget *strip : strips) {
            const QRect area(strip->mapTo(window, QPoint(0, 0)) + origin,
                             QSize(120, strip->height()));
            const int lightness = meanLightness(picture, area);
            if (look.dark)
                EXPECT_LT(lightness, 110) << strip->metaObject()->className();
            else
                EXPECT_GT(lightness, 160) << strip->metaObject()->className();
        }
        picture.save(screenshotFolder() +
                     QStringLiteral("/menus_connected_%1.png").arg(QLatin1String(look.name)));
    }
    window->connection().DoDisconnect();
}
