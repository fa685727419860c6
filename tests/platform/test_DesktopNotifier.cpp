/*
 * Tests how desktop notifications are worded, recorded by a fake and sent over D-Bus. The bus
 * tests each start a private session bus, put a mock notification service on it, post through a
 * DBusNotifier and read the mock's record of calls. Delivery needs the event loop, so the calls
 * are waited for and not expected at once.
 */
#include "platform/DBusNotifier.h"
#include "platform/DesktopNotifier.h"

#include "PrivateSessionBus.h"
#include "RecordingNotifier.h"

#include <QTest>

#include <gtest/gtest.h>

using Platform::DBusNotifier;
using Platform::DesktopNotification;

TEST(DesktopNotifier, BodyIsSubtitleLineBreakTextEscapedOnlyForMarkupServers)
{
    struct Case
    {
        QString subtitle, text;
        bool markup;
        QString body;
    };
    // An empty subtitle takes its line break with it. The same file name comes with and without
    // markup, so only the flag can account for the escaping.
    const Case cases[] = {
        {"ttyUSB0", "Port found", false, "ttyUSB0\nPort found"},
        {"", "File transmission complete", false, "File transmission complete"},
        {"a<b>&c.txt", "done", true, "a&lt;b&gt;&amp;c.txt\ndone"},
        {"a<b>&c.txt", "done", false, "a<b>&c.txt\ndone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        EXPECT_EQ(DBusNotifier::bodyText({"Brenvale", c.subtitle, c.text, 0}, c.markup), c.body);
    }
}

TEST(DesktopNotifier, RecordingFakeReceivesWhatTheProgramPosts)
{
    // Creating the recorder is enough to have instance() deliver to it, so it must exist before
    // the post.
    RecordingNotifier recorder;
    Platform::DesktopNotifier::instance().post({"Brenvale", "notes.txt", "Done", 1});
    ASSERT_EQ(recorder.posted.size(), 1);
    EXPECT_EQ(recorder.posted[0].title, "Brenvale");
    EXPECT_EQ(recorder.posted[0].subtitle, "notes.txt");
    EXPECT_EQ(recorder.posted[0].text, "Done");
    EXPECT_EQ(recorder.posted[0].delaySeconds, 1);
}

TEST(DesktopNotifier, PostsNotifyOnTheSessionBus)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    ASSERT_TRUE(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
    DBusNotifier notifier(bus.connection());
    notifier.post({"Brenvale", "ttyUSB0", "Serial port <found>", 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("Notify") == 1; }, 10000))
        << bus.callLog().toStdString();
    const QString line = bus.callLog();
    EXPECT_TRUE(line.contains("\"Brenvale\"")) << line.toStdString();
    // The mock's default capabilities include body-markup, so the body arrives escaped.
    EXPECT_TRUE(line.contains("\"ttyUSB0\nSerial port &lt;found&gt;\"")) << line.toStdString();
}

TEST(DesktopNotifier, DelayedNotificationWaitsItsSeconds)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
    DBusNotifier notifier(bus.connection());
    notifier.post({"Brenvale", "", "later", 1});
    // Half of the one second delay, at which point nothing may have been sent.
    QTest::qWait(500);
    EXPECT_TRUE(bus.callCount("Notify") == 0);
    // The negation binds tighter than the comparison, so this reads as (!count) == 0 and holds as
    // soon as one call has come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bus.callCount("Notify") == 0; }, 10000));
}

TEST(DesktopNotifier, WithoutAServiceNothingHappensAndALaterServiceIsUsed)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    DBusNotifier notifier(bus.connection());
    notifier.post({"Brenvale", "", "lost", 0});
    // Lets the first post run its course while no service exists; the service is started only
    // afterwards.
    QTest::qWait(300);
    ASSERT_TRUE(bus.startTemplate("notification_daemon", "org.freedesktop.Notifications"));
    notifier.post({"Brenvale", "", "found", 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.callCount("Notify") == 0; }, 10000));
    // Gives a late first notification time to turn up before the count is taken as final.
    QTest::qWait(100);
    EXPECT_EQ(bus.callCount("Notify"), 1);
    EXPECT_TRUE(bus.callLog().contains("\"found\""));
    EXPECT_FALSE(bus.callLog().contains("\"lost\""));
}

TEST(DesktopNotifier, WithoutAFakeTheProgramUsesTheDBusNotifier)
{
    // No recorder exists in this test. The cast gives nullptr for any other kind of notifier, and
    // the second call must return the same object.
    Platform::DesktopNotifier &notifier = Platform::DesktopNotifier::instance();
    EXPECT_NE(dynamic_cast<DBusNotifier *>(&notifier), nullptr);
    EXPECT_EQ(&Platform::DesktopNotifier::instance(), &notifier);
}
