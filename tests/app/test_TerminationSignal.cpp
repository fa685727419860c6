// Termination signals on the event loop: a storm of them never blocks the threads it lands on,
// is one wake-up, and the handlers stay once the reader has gone.
#include "app/TerminationSignal.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

namespace {

bool handledByTheProgram(int signal)
{
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

} // namespace

// Each raise runs the handler on this thread at once: a handler that waited for room in a full
// wake-up channel would never return.
TEST(TerminationSignal, AStormOfSignalsIsOneWakeUpAndNeverBlocksTheThreadItLandsOn)
{
    constexpr int storm = 20000;
    int received = 0;
    {
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::received, [&] { ++received; });
        const int kinds[] = {SIGINT, SIGHUP, SIGTERM};
        for (int i = 0; i < storm; ++i)
            ASSERT_EQ(::raise(kinds[i % 3]), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received > 0; }, 10000));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(received, 1);
        // A later signal wakes it again.
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received == 2; }, 10000));
    }
    // Gone, it leaves its handlers: a signal now ends nothing.
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
        EXPECT_TRUE(handledByTheProgram(signal)) << signal;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(::raise(signal), 0);
    }
    // A new one takes the signals over again.
    TerminationSignal again;
    int later = 0;
    QObject::connect(&again, &TerminationSignal::received, [&] { ++later; });
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later >= 1; }, 10000));
    EXPECT_EQ(received, 2);
}
