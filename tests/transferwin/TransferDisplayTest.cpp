// What a terminal window shows of its running transfer, and how it reports the end: each report
// shows as it comes, the end at once, a send whose end alone went unanswered says what is known,
// and a failure's log can always be found.
#include "FakeOpener.h"
#include "FileBytes.h"
#include "QtPrinters.h"
#include "RecordingNotifier.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"
#include "windows/transfer/WinFileXferProgress.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QVariantMap snapshot(qint64 status,
                     std::initializer_list<std::pair<const char *, QVariant>> more = {})
{
    QVariantMap map{{"Mode", 3},
                    {"Task", 1},
                    {"Status", status},
                    {"CurFileName", "a.bin"},
                    {"CurFileSize", 300 * 1024},
                    {"CurFileNo", 1},
                    {"CRCmode", true},
                    {"CurPacketSize", 1024},
                    {"PacketSize", 1024},
                    {"TotalPackets", 0},
                    {"NumFiles", 1},
                    {"ErrorCount", 0},
                    {"LastMsg", "last line"}};
    for (const auto &[key, value] : more)
        map.insert(QLatin1String(key), value);
    return map;
}

const QString EndUnconfirmed =
    "Every block was acknowledged, but the receiver did not confirm the end of the file.\n\n"
    "The receiver may have kept the file. Check on the receiving side whether a.bin (5000 bytes) "
    "arrived.";

class TransferDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = factory.open();
        w->setWindowTitle("Lab");
        w->ConnectionTimer()->stop(); // its tick sets the lamps too
        w->DeviceMonitor()->stop();
    }
    void TearDown() override { Platform::setDialogResponder({}); }

    // The progress window as a transfer's start opens it.
    WinFileXferProgress *openProgress()
    {
        WindowDialogs::installed()->openTransferProgress(*w);
        return qobject_cast<WinFileXferProgress *>(w->fileTransfer().progressWindow());
    }
    void handle(multiModem &transfer, const QList<QVariantMap> &batch)
    {
        w->transfer().FileXferStatusUpdateHandler(&transfer, batch);
    }
    QList<QJsonObject> dialogs() { return factory.dialogs().entries(); }

    TerminalFactory factory;
    winTerm *w = nullptr;
};

// Each batch shows as it comes (the transfer sends them at a rate people can read): the progress
// window and the lamps show the newest, the counters count every one.
TEST_F(TransferDisplay, EachBatchShowsItsNewestAndCountsEveryByte)
{
    multiModem transfer(nullptr, 3, 16, 20);
    WinFileXferProgress *progress = openProgress();
    ASSERT_NE(progress, nullptr);
    QSignalSpy shows(progress->progXfer(), &QProgressBar::valueChanged);
    const int batches = 300;
    // Even batches end with bytes sent, odd ones with bytes received: each leaves the lamps
    // otherwise than the one before.
    for (int i = 0; i < batches; ++i) {
        handle(transfer, {snapshot(-2, {{"TotalPackets", i + 1}}),
                          i % 2 ? QVariantMap{{"RXbytes", 3}} : QVariantMap{{"TXbytes", 1024}}});
        ASSERT_EQ(progress->lbProg()->text(), QString("Pkt %1/300").arg(i + 1));
        ASSERT_EQ(w->LEDTX()->State(), i % 2 ? 1 : 0) << i;
        ASSERT_EQ(w->LEDRX()->State(), i % 2 ? 0 : 1) << i;
    }
    EXPECT_EQ(shows.count(), batches);
    EXPECT_EQ(progress->progXfer()->value(), 300);
    EXPECT_EQ(progress->lbDesc()->text(), "Sending: a.bin");
    EXPECT_EQ(w->core().counters().ByteCountTX, 150u * 1024);
    EXPECT_EQ(w->core().counters().ByteCountRX, 150u * 3);
    EXPECT_FALSE(transfer.isDone);
    EXPECT_TRUE(dialogs().isEmpty());
}

// The end shows with the batch that ends the transfer: the progress window closes and the result
// is reported, once.
TEST_F(TransferDisplay, TheEndShowsAtOnce)
{
    struct Case
    {
        qint64 status;
        int reports;
    };
    for (const Case c : {Case{307200, 1}, Case{-1, 1}, Case{0, 1}, Case{-10, 0}}) {
        factory.dialogs().clear();
        w->core().flags().ScriptIsRunning = false;
        multiModem transfer(nullptr, 3, 16, 20);
        QPointer<WinFileXferProgress> progress = openProgress();
        handle(transfer, {snapshot(-2, {{"TotalPackets", 1}}), {{"TXbytes", 1024}}});
        handle(transfer, {snapshot(-2, {{"TotalPackets", 2}}), {{"TXbytes", 1024}}});
        ASSERT_EQ(progress->lbProg()->text(), "Pkt 2/300") << c.status;
        handle(transfer, {{{"RXbytes", 1}}, snapshot(c.status, {{"TotalPackets", 300}})});
        EXPECT_EQ(w->fileTransfer().progressWindow(), nullptr) << c.status;
        EXPECT_FALSE(progress->isVisible()) << c.status;
        EXPECT_EQ(w->LEDTX()->State(), 1) << c.status;
        EXPECT_EQ(w->LEDRX()->State(), 0) << c.status; // its last byte came in the batch
        EXPECT_TRUE(transfer.isDone) << c.status;
        EXPECT_EQ(dialogs().size(), c.reports) << c.status;
        handle(transfer, {snapshot(c.status)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isNull(); })) << c.status;
        EXPECT_EQ(dialogs().size(), c.reports) << c.status;
    }
}

// A send whose every block was acknowledged and whose end alone went unanswered: the failure box
// with its log, or a script's notification, leads with that.
TEST_F(TransferDisplay, AnUnconfirmedEndSaysWhatIsKnown)
{
    RecordingNotifier notifier;
    factory.app().Pref_AllowNotifications = true;
    w->core().settings().connection.UseConnectionErrorNotifications = true;
    const QVariantMap end =
        snapshot(-1, {{"EndUnconfirmed", true},
                      {"CurFileSize", 5000},
                      {"LastMsg", "send: sent, the end not confirmed: EOT got no answer 2 times; "
                                  "every block was acknowledged, 5120 bytes"}});
    for (const bool scripted : {false, true}) {
        factory.dialogs().clear();
        multiModem transfer(nullptr, 3, 16, 20);
        transfer.Status = ModemState::Failed;
        w->core().flags().ScriptIsRunning = scripted;
        handle(transfer, {end});
        EXPECT_EQ(transfer.Status, ModemState::Failed); // what scripts read stays
        EXPECT_FALSE(w->core().flags().ScriptIsRunning);
        const auto lines = dialogs();
        if (scripted) {
            EXPECT_TRUE(lines.isEmpty());
            ASSERT_EQ(notifier.posted.size(), 1);
            EXPECT_EQ(notifier.posted[0].text, EndUnconfirmed);
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - File Transfer (Lab)");
        EXPECT_EQ(lines[0]["message"].toString(), EndUnconfirmed);
        EXPECT_EQ(lines[0]["buttons"].toArray().toVariantList(),
                  QVariantList({"Ok", "Show log..."}));
        EXPECT_EQ(lines[0]["icon"].toString(), "caution");
        EXPECT_TRUE(notifier.posted.isEmpty());
    }
}

// "Show log..." opens the written log; where nothing can open it (the desktop's opener fails, or
// there is none), a box says where it is.
TEST_F(TransferDisplay, ShowLogSaysWhereTheLogIsWhenNothingOpensIt)
{
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
    Platform::setDialogResponder([](const Platform::DialogRequest &request) {
        const int log = int(request.buttons.indexOf("Show log..."));
        return log >= 0 ? log : request.defaultButton;
    });
    const QTemporaryDir temp;
    for (const bool opener : {true, false}) {
        FakeOpener xdgOpen(opener ? 0 : 3);
        factory.dialogs().clear();
        const QDir folder(temp.filePath(opener ? "opened" : "not opened"));
        ASSERT_TRUE(folder.mkpath("."));
        qputenv("TMPDIR", QFile::encodeName(folder.path()));
        multiModem transfer(nullptr, 1, 16, 20);
        transfer.Log = QStringList{"first", "send error: error_count reached 16, aborting."};
        handle(transfer, {snapshot(-1, {{"LastMsg", transfer.Log.constLast()}})});
        // Once the opener's end is taken, what follows it has followed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !xdgOpen.opened().isEmpty() && xdgOpen.allEnded(); }, 10000));
        const auto lines = dialogs();
        const QStringList written = folder.entryList({"Brenvale_XMODEM_*"}, QDir::Files);
        ASSERT_EQ(written.size(), 1) << opener;
        const QString path = folder.absoluteFilePath(written.constFirst());
        EXPECT_EQ(FileBytes::read(path), "first\nsend error: error_count reached 16, aborting.");
        if (opener) {
            EXPECT_EQ(lines.size(), 1);
            EXPECT_EQ(xdgOpen.opened(),
                      QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
            continue;
        }
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[1]["title"].toString(), "Brenvale - File Transfer (Lab)");
        EXPECT_EQ(lines[1]["message"].toString(), "The transfer log could not be opened.");
        EXPECT_EQ(lines[1]["explanation"].toString(), "It was written to this file:\n" + path);
        EXPECT_EQ(lines[1]["icon"].toString(), "caution");
    }
}

// Counts what a widget is sent: its paints, and its style's animation steps.
class EventCount : public QObject
{
public:
    int paints = 0;
    int steps = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        steps += event->type() == QEvent::StyleAnimationUpdate;
        return false;
    }
};

// An endless bar (a transfer of unknown length) moves a few times a second, not at every step of
// its style's animation.
TEST_F(TransferDisplay, AnEndlessBarMovesAFewTimesASecond)
{
    WinFileXferProgress *progress = openProgress();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
    progress->Update("Receiving: a.bin", "Pkt 1", "", "", 1, 0);
    EventCount count;
    progress->progXfer()->installEventFilter(&count);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.steps >= 40; }, 20000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(count.paints, 1);
    EXPECT_LE(count.paints, 2 + elapsed / WinFileXferProgress::ReadingRateMs)
        << count.steps << " steps in " << elapsed << " ms";
    progress->close();
}

} // namespace
