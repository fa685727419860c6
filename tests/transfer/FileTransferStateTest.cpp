/*
 * Checks how the state holds a transfer and a progress window that can go away at other moments
 * than it does. A transfer given to replace stays reachable for status and cancel until the next
 * one takes its place.
 */
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FileTransferState, WithoutATransferNothingRunsAndCancelDoesNothing)
{
    FileTransferState state;
    EXPECT_EQ(state.xm(), nullptr);
    EXPECT_FALSE(state.running());
    EXPECT_EQ(state.status(), 0);
    state.cancel();
}

TEST(FileTransferState, CancelRaisesTheFlagOfTheTransferHeld)
{
    FileTransferState state;
    multiModem transfer(nullptr, 1, 16, 20);
    transfer.Status = 3;
    state.replace(&transfer);
    EXPECT_EQ(state.xm(), &transfer);
    // Holding a transfer is not running it.
    EXPECT_FALSE(state.running());
    EXPECT_EQ(state.status(), 3);
    state.cancel();
    EXPECT_TRUE(transfer.Cancel);
}

TEST(FileTransferState, AReplacedTransferIsDeletedLater)
{
    FileTransferState state;
    // It must be on the heap, since being replaced deletes it.
    auto *first = new multiModem(nullptr, 1, 16, 20);
    QPointer<multiModem> watch(first);
    state.replace(first);
    multiModem second(nullptr, 4, 16, 20);
    state.replace(&second);
    EXPECT_EQ(state.xm(), &second);
    EXPECT_FALSE(watch.isNull()); // not under its own feet: it may be returning from its run
    // No event loop runs here, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(FileTransferState, OnlyTheShownProgressWindowLetsGoOfItsPlace)
{
    FileTransferState state;
    QWidget shown;
    QWidget older;
    state.setProgressWindow(&shown);
    state.forgetProgressWindow(&older);
    EXPECT_EQ(state.progressWindow(), &shown);
    state.forgetProgressWindow(&shown);
    EXPECT_EQ(state.progressWindow(), nullptr);

    // A window deleted without being forgotten must leave no dangling pointer.
    auto *deleted = new QWidget;
    state.setProgressWindow(deleted);
    delete deleted;
    EXPECT_EQ(state.progressWindow(), nullptr);
}

} // namespace
