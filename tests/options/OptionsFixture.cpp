/*
 * Prepares a terminal window with fixed settings and an empty serial catalogue, then works its
 * options dialog with simulated mouse and key input. The catalogue is replaced before the window
 * opens, so the machine's own devices play no part. The helpers act on the real pop-ups, so a test
 * passes through the same events as a user.
 */
#include "OptionsFixture.h"

#include "app/App.h"
#include "connection/PortObject.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

void OptionsFixture::SetUp()
{
    setSystemDevices({});
    window = factory.open();
    window->setWindowTitle(QStringLiteral("Modem.BrenvaleSettings"));
    window->core().link().BaudRates = rates;
    window->core().settings().connection.BaudRate = 9600;
    window->core().settings().connection.PortName = QStringLiteral("NULL");
}

void OptionsFixture::TearDown()
{
    // The enumerator is set through a static call and would otherwise stay in force for the next
    // test.
    Platform::SerialDeviceList::setEnumerator({});
}

WinConnOptions *OptionsFixture::openOptions()
{
    // A dialog closed earlier may still be waiting for deletion; it is cleared away so that
    // findChild cannot return it.
    TerminalFactory::flushDeletes();
    window->DoOptions(false);
    auto *dialog = window->findChild<WinConnOptions *>();
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    return dialog;
}

void OptionsFixture::setSystemDevices(const QList<Platform::SerialDeviceInfo> &devices)
{
    // Captured by value, so the list outlives the caller's argument.
    Platform::SerialDeviceList::setEnumerator([devices] {
        return Platform::SerialDeviceList::Enumeration{devices, false};
    });
}

void OptionsFixture::setPorts(const QList<PortObject> &ports)
{
    factory.app().Ports = ports;
}

Platform::SerialDeviceInfo OptionsFixture::device(const QString &name, const QString &manufacturer,
                                                  const QString &product)
{
    Platform::SerialDeviceInfo info;
    info.name = name;
    info.path = QStringLiteral("/dev/") + name;
    info.inputDriverName = info.path;
    info.outputDriverName = info.path;
    info.manufacturer = manufacturer;
    info.description = product;
    return info;
}

void OptionsFixture::choose(QComboBox *popup, int row)
{
    popup->showPopup();
    QAbstractItemView *list = popup->view();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QRect cell = list->visualRect(index);
    if (list->viewport()->rect().contains(cell)) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    } else { // a row the screen cannot show: reached with the keys instead
        list->setCurrentIndex(index);
        QTest::keyClick(list, Qt::Key_Return);
    }
    popup->hidePopup();
}

void OptionsFixture::choose(QComboBox *popup, const QString &text)
{
    const int row = popup->findText(text);
    // Leaves only this helper: the pop-up stays as it was and the calling test goes on.
    ASSERT_GE(row, 0) << text.toStdString();
    choose(popup, row);
}

void OptionsFixture::click(QWidget *widget, const QPoint &at)
{
    // A negative x, as in the default point, stands for the centre of the widget.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
}

QStringList OptionsFixture::pickFromMenu(QWidget *button, const QString &text)
{
    QStringList items;
    // Queued before the click, because a menu that runs its own event loop holds up click until it
    // closes. The timer fires inside that loop and closes the menu. It fills a local by reference,
    // so it must fire before this method returns.
    QTimer::singleShot(0, [&items, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *wanted = nullptr;
        for (QAction *action : menu->actions()) {
            items << action->text();
            if (!text.isEmpty() && action->text() == text)
                wanted = action;
        }
        if (wanted)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    click(button);
    return items;
}
