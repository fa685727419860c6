/*
 * Sends notifications over a private session bus and reads back from the bus's call log what
 * arrived. NotifierOnBus makes a notifier for that bus the installed one during a test, so it is
 * created after the bus and destroyed before it. The tests cover the content of a call, the order
 * and timing of delayed ones, and a bus on which no notification service runs.
 */
#include "app/App.h"
#include "platform/DBusNotifier.h"
#include "platform/DesktopNotifier.h"
#include "stores/NotificationsGlobals.h"

#include "PrivateSessionBus.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Installs a notifier on the test's own bus for its lifetime.
class NotifierOnBus
{
public:
    explicit NotifierOnBus(const QDBusConnection &bus)
        : notifier(bus)
    {
        Platform::DesktopNotifier::install(&notifier);
    }
    // The destructor's body runs before the member is destroyed, so the installed pointer is
    // cleared while the notifier still exists.
    ~NotifierOnBus() { Platform::DesktopNotifier::install(nullptr); }
    Platform::DBusNotifier notifier;
};

} // namespace

TEST(Notifications, ATestNotificationArrivesWithItsSummaryAndBody)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
    NotifierOnBus installed(bus.connection());
    App app;
    NotificationsGlobals::CreateNotificationCenter();
    EXPECT_TRUE(app.NotificationCenter);
    NotificationsGlobals::SendNotification("This is a test", "Brenvale", "Test Notification", 0,
                                           5000, 0);
    // The wait runs the event loop, which lets the call go out and be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("Notify") == 1; }, 10000));
    const QString call = bus.callLog();
    EXPECT_TRUE(call.contains("\"Brenvale\"")) << call.toStdString();
    // The title, passed third, and the message, passed first, arrive as one string with a newline
    // between them.
    EXPECT_TRUE(call.contains("\"Test Notification\nThis is a test\"")) << call.toStdString();
}

// Delays count from the moment of posting: posted last-first, they still arrive in the order
// of their delays.
TEST(Notifications, DelaysOfZeroOneAndTwoSecondsArriveInOrder)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
    NotifierOnBus installed(bus.connection());
    QElapsedTimer clock;
    clock.start();
    // The posting order 2, 0, 1 differs from the expected 0, 1, 2, so arrival in posting order
    // would be noticed.
    for (int delay : {2, 0, 1})
        NotificationsGlobals::SendNotification(QString("after %1").arg(delay), "Brenvale",
                                               "Found New Serial Port:", 1, 5000, delay);
    QList<qint64> arrivals;
    for (int count = 1; count <= 3; ++count) {
        // "At least" is needed because two calls may arrive during one wait; an exact count could
        // then be missed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("Notify") >= count; }, 10000));
        arrivals << clock.elapsed();
    }
    static const QRegularExpression order("after (\\d)");
    QStringList seen;
    for (auto it = order.globalMatch(bus.callLog()); it.hasNext();)
        seen << it.next().captured(1);
    EXPECT_EQ(seen, QStringList({"0", "1", "2"}));
    // Only lower bounds are checked, since a busy machine can deliver late. The clock starts
    // before posting, and 50 ms are allowed for a timer that fires a little early. Index 1 is the
    // one-second message, index 2 the two-second one.
    EXPECT_GE(arrivals[1], 950);
    EXPECT_GE(arrivals[2], 1950);
}

TEST(Notifications, WithoutAServiceNothingFails)
{
    PrivateSessionBus bus;
    // The bus is up but no service is started on it, so the call has nobody to answer it.
    ASSERT_TRUE(bus.isUp());
    NotifierOnBus installed(bus.connection());
    App app;
    NotificationsGlobals::CreateNotificationCenter();
    NotificationsGlobals::SendNotification("lost", "Brenvale", "", 0, 5000, 0);
    // Gives an error reply time to come in while the notifier is still installed. Nothing is
    // compared afterwards: the test passes by getting this far.
    QTest::qWait(300);
    SUCCEED();
}
