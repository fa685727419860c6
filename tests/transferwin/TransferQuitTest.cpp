// Quit (or a close that comes from elsewhere) while a window sends to rb: that window asks before
// it closes and says that its transfer runs; its progress window stays while the question waits and
// after a Cancel, and the transfer goes on whole; a result that comes while the question waits
// shows after the answer, never during it; Close ends the transfer as closing the window does, rb
// told, with no box after it.
#include "../terminal/ConnectFixture.h"
#include "DialogLog.h"
#include "FileBytes.h"
#include "LiveWait.h"
#include "LrzszProcess.h"

#include "platform/MessageDialog.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>

#include <ostream>

namespace {

enum class Answer { CancelAtOnce, CancelAfterTheEnd, Close };

struct Case
{
    const char *name;
    bool quit; // Quit, or the window's close alone (as Close All in another window closes it)
    Answer answer;
};

const Case cases[] = {
    {"QuitCancelAtOnce", true, Answer::CancelAtOnce},
    {"QuitCancelAfterTheEnd", true, Answer::CancelAfterTheEnd},
    {"QuitClose", true, Answer::Close},
    {"CloseWindowClose", false, Answer::Close},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// Enough that the send still runs when the question comes, however fast the pty.
constexpr int SentBytes = 4 << 20;
// The whole send, on a busy machine.
constexpr int TransferWithinMs = 60000;
// rb waits ten seconds for a word at each step: one that leaves sooner was told.
constexpr int ToolToldWithinMs = 5000;

// What the question found as it was asked.
struct AtTheQuestion
{
    int asked = 0;
    bool progressShown = false;
    bool running = false;
    QString explanation;
    int resultsDuring = -1;
};

class TransferQuit : public ConnectTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        ASSERT_TRUE(ourDir.isValid() && peerDir.isValid());
        // The window Quit is chosen in; it has nothing to ask.
        other = factory.open();
    }
    void TearDown() override
    {
        Platform::setDialogResponder({});
        Platform::allowDialogs();
        ConnectTest::TearDown();
    }

    int results()
    {
        int count = 0;
        for (const QJsonObject &entry : factory.dialogs().entries())
            count += entry.value("title").toString().startsWith("Brenvale - File Transfer");
        return count;
    }
    QString lastResult()
    {
        QString message;
        for (const QJsonObject &entry : factory.dialogs().entries()) {
            if (entry.value("title").toString().startsWith("Brenvale - File Transfer"))
                message = entry.value("message").toString();
        }
        return message;
    }

    QTemporaryDir ourDir;
    QTemporaryDir peerDir;
    QPointer<winTerm> other;
};

TEST_P(TransferQuit, TheQuestionSaysTheTransferAndTheAnswerHolds)
{
    connectSerial();
    const QByteArray data = FileBytes::random(SentBytes, 85);
    const QString file = FileBytes::write(ourDir.filePath("big.bin"), data);
    LrzszProcess rb;
    ASSERT_TRUE(rb.startOnFd("rb", {"-b", "-q"}, peerDir.path(), pty.masterFd()));
    ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::YMODEM));
    const QPointer<multiModem> xm = window->fileTransfer().xm();
    const QPointer<QWidget> progress = window->fileTransfer().progressWindow();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitLive([&] { return window->core().counters().ByteCountTX > 64 * 1024; },
                         TransferWithinMs));
    const auto ended = [&] {
        return !window->transfer().FileXferRunning() && !window->fileTransfer().progressWindow();
    };

    const Answer answer = GetParam().answer;
    AtTheQuestion seen;
    Platform::setDialogResponder([&](const Platform::DialogRequest &request) {
        if (!request.title.startsWith("Connection open"))
            return request.defaultButton;
        ++seen.asked;
        seen.progressShown = progress && progress->isVisible();
        seen.running = window->transfer().FileXferRunning();
        seen.explanation = request.explanation;
        if (answer == Answer::CancelAfterTheEnd) {
            EXPECT_TRUE(waitLive(ended, TransferWithinMs));
            seen.resultsDuring = results();
        }
        return answer == Answer::Close ? 0 : 1;
    });
    if (GetParam().quit)
        factory.app().Quit();
    else
        window->close();

    EXPECT_EQ(seen.asked, 1);
    EXPECT_TRUE(seen.progressShown);
    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.explanation.startsWith("A file transfer is running in this window. Close ends "
                                            "the transfer"))
        << seen.explanation.toStdString();
    if (answer == Answer::Close) {
        // Ended as the close ends it, before anything else runs; the window goes, no box follows.
        ASSERT_TRUE(xm);
        EXPECT_EQ(xm->Status, ModemState::Failed);
        EXPECT_TRUE(window->isClosing());
        EXPECT_TRUE(waitLive([&] { return !rb.running(); }, ToolToldWithinMs));
        EXPECT_NE(rb.exitCode(), 0);
        TerminalFactory::flushDeletes();
        EXPECT_EQ(results(), 0) << lastResult().toStdString();
        return;
    }
    // Cancel: the window stays with its transfer as it was, shown.
    EXPECT_FALSE(window->isClosing());
    if (answer == Answer::CancelAtOnce) {
        EXPECT_TRUE(window->transfer().FileXferRunning());
        EXPECT_TRUE(progress && progress->isVisible());
    } else {
        EXPECT_EQ(seen.resultsDuring, 0);
    }
    ASSERT_TRUE(waitLive(ended, TransferWithinMs));
    ASSERT_TRUE(waitLive([&] { return results() == 1; }));
    EXPECT_TRUE(lastResult().startsWith("Transmission successful.")) << lastResult().toStdString();
    ASSERT_TRUE(waitLive([&] { return !rb.running(); }, ToolToldWithinMs));
    EXPECT_EQ(rb.exitCode(), 0) << rb.errors().toStdString();
    EXPECT_EQ(FileBytes::read(peerDir.filePath("big.bin")), data);
}

INSTANTIATE_TEST_SUITE_P(Answers, TransferQuit, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
