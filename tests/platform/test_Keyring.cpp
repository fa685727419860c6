/*
 * Exercises secret storage through the single instance that callers reach with
 * Keyring::instance(). A FakeKeyring takes that place while it is in scope, and the system keyring
 * answers again once the fake is gone. The last test builds a SystemKeyring of its own with no
 * reachable bus and checks that it reports this and leaves no file behind.
 */
#include "platform/Keyring.h"
#include "platform/SystemKeyring.h"

#include "FakeKeyring.h"
#include "TempConfigHome.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using Platform::Keyring;
using Status = Platform::Keyring::Status;

TEST(Keyring, FakeRoundTripsSecretsThroughTheInstalledInstance)
{
    FakeKeyring fake;
    Keyring &keyring = Keyring::instance();
    ASSERT_EQ(&keyring, &fake);

    const QString secrets[] = {QStringLiteral("pa55"), QStringLiteral("ünïcødé €"),
                               QStringLiteral("line\nbreak"), QString()};
    for (const QString &secret : secrets) {
        ASSERT_EQ(keyring.writeSecret("Pref_ProxyPassword", secret), Status::Ok);
        const Keyring::ReadResult read = keyring.readSecret("Pref_ProxyPassword");
        EXPECT_EQ(read.status, Status::Ok);
        EXPECT_EQ(read.secret, secret);
    }
    EXPECT_EQ(keyring.removeSecret("Pref_ProxyPassword"), Status::Ok);
    EXPECT_EQ(keyring.readSecret("Pref_ProxyPassword").status, Status::NotFound);
    // Removing an entry that is already gone still counts as Ok, so a caller need not look for it
    // first.
    EXPECT_EQ(keyring.removeSecret("Pref_ProxyPassword"), Status::Ok);
}

TEST(Keyring, FakeWithoutServiceReportsUnavailable)
{
    FakeKeyring fake;
    // The entry goes in directly, so the last check can show that the refused write left "v" in
    // place.
    fake.entries.insert("k", "v");
    fake.available = false;
    EXPECT_EQ(Keyring::instance().readSecret("k").status, Status::Unavailable);
    EXPECT_TRUE(Keyring::instance().readSecret("k").secret.isEmpty());
    EXPECT_EQ(Keyring::instance().writeSecret("k", "w"), Status::Unavailable);
    EXPECT_EQ(fake.entries.value("k"), "v");
}

TEST(Keyring, InstallingNothingBringsTheSystemKeyringBack)
{
    {
        FakeKeyring fake;
        EXPECT_EQ(&Keyring::instance(), &fake);
    }
    EXPECT_NE(dynamic_cast<Platform::SystemKeyring *>(&Keyring::instance()), nullptr);
}

TEST(Keyring, SystemKeyringWithoutAnyServiceIsUnavailableAndWritesNoFile)
{
    TempConfigHome home;
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // No socket exists at this path, so a connection to the session bus cannot succeed.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brenvale-test-bus");
    Platform::SystemKeyring keyring(QStringLiteral("BrenvaleTest"), 20000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(keyring.writeSecret("Pref_ProxyPassword", "secret"), Status::Unavailable);
    const Keyring::ReadResult read = keyring.readSecret("Pref_ProxyPassword");
    EXPECT_EQ(read.status, Status::Unavailable);
    EXPECT_TRUE(read.secret.isEmpty());
    // Both calls together must take under 20000 ms, the number the constructor was given.
    EXPECT_LT(clock.elapsed(), 20000);
    // qgetenv() gives an empty array for an unset variable too, hence the separate flag: the
    // variable is set again only if it was set before.
    if (hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}
