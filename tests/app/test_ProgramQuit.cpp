// How the real program ends: on SIGTERM, SIGHUP and SIGINT, and when the documents it was started
// with all fail.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// The dialogs of the log but the start-up's warning of a machine without serial ports.
QList<QJsonObject> dialogLines(const QString &log)
{
    // The log holds one JSON object to a line. A line that does not parse gives an empty object,
    // which is kept and so still counts as a dialog.
    QList<QJsonObject> lines;
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts)) {
        const QJsonObject dialog = QJsonDocument::fromJson(line.toUtf8()).object();
        if (dialog.value("message").toString() != "No Serial Ports found.")
            lines.append(dialog);
    }
    return lines;
}

QString configWithPreferences(const QTemporaryDir &dir)
{
    const QString config = dir.filePath("config");
    TestFiles::restoringPreferences(config);
    return config;
}

void expectPreferencesWritten(const QString &config)
{
    EXPECT_TRUE(
        TestFiles::read(config + "/Brenvale/Brenvale_Prefs.plist").contains("<key>Version</key>"));
}

// Whether the process ignores (field "SigIgn") or catches ("SigCgt") the signal, as the kernel
// lists it in /proc.
bool inSignalSet(qint64 pid, const QByteArray &field, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps the name from matching a longer field. The rest of the line is a
        // hexadecimal mask in which signal n has bit n - 1: SIGTERM is 15, so a mask of 4000
        // shifted right by 14 gives 1.
        if (line.startsWith(field + ':'))
            return (line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) &
                   1;
    }
    // A missing field reads as "not in the set", as does a process whose status cannot be opened,
    // so a caller that polls just goes on waiting.
    return false;
}

} // namespace

// SIGTERM, SIGHUP (the terminal that started the program closed) and SIGINT (Ctrl+C in it) alike.
TEST(ProgramQuit, SignalWithAnOpenConnectionQuitsAtOnceWithoutAsking)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    // Each signal gets its own folder, server and program, so files written in one round cannot
    // satisfy the checks of the next.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir dir;
        const QString config = configWithPreferences(dir);
        LoopbackServer server(false);
        const QString settings = dir.filePath("Live.BrenvaleSettings");
        TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n")
                                       .arg(server.port())
                                       .toUtf8());
        ProgramRun run(config);
        ASSERT_TRUE(run.start({settings}));
        // The signal may only be sent once the connection is open; earlier there would be nothing
        // to ask about and the test would prove nothing.
        ASSERT_TRUE(server.waitForClient(30000));
        QElapsedTimer clock;
        clock.start();
        run.sendSignal(signal);
        ASSERT_TRUE(run.waitForExit());
        // This bound is what "at once" means here, apart from the time waitForExit itself allows.
        EXPECT_LT(clock.elapsed(), 10000);
        // File > Quit does ask this question when a connection is open; a signal must not.
        EXPECT_FALSE(run.dialogs().contains("The connection is still open"))
            << run.dialogs().toStdString();
        // Quit's own work was done: the last session and the preferences are written.
        EXPECT_EQ(TestFiles::read(config + "/Brenvale/LastSession.ini"),
                  "Live.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
        expectPreferencesWritten(config);
    }
}

// A signal that was ignored when the program started (under nohup, in a shell's background job)
// stays ignored; the others the program takes over.
TEST(ProgramQuit, SignalsIgnoredAtStartStayIgnored)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    const struct
    {
        const char *name;
        QList<int> ignored;
        int ending; // one the program takes over, which then ends it
    } cases[] = {
        {"none ignored", {}, SIGHUP},
        {"under nohup", {SIGHUP}, SIGINT},
        {"a background job under nohup", {SIGHUP, SIGINT}, SIGTERM},
        {"SIGTERM ignored", {SIGTERM}, SIGINT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString config = configWithPreferences(dir);
        ProgramRun run(config);
        // This has to come before the start: an ignored signal stays ignored in the program that
        // is then executed, while a caught one would go back to its default action.
        for (const int signal : c.ignored)
            run.ignoreAtStart(signal);
        ASSERT_TRUE(run.start({}));
        // The program takes over its signals some time after the process begins. A signal sent
        // before that would meet the default action and end the process without saving.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return inSignalSet(run.processId(), "SigCgt", c.ending); }, 30000));
        // Each signal must be in exactly one of the two sets: ignored if it was so at the start,
        // caught if not.
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            EXPECT_EQ(inSignalSet(run.processId(), "SigIgn", signal), c.ignored.contains(signal))
                << strsignal(signal);
            EXPECT_EQ(inSignalSet(run.processId(), "SigCgt", signal), !c.ignored.contains(signal))
                << strsignal(signal);
        }
        // The ignored signals go first and must have no effect; the ending one then brings about
        // the quit. In the first row this loop sends nothing.
        for (const int signal : c.ignored)
            run.sendSignal(signal);
        run.sendSignal(c.ending);
        ASSERT_TRUE(run.waitForExit());
        expectPreferencesWritten(config);
    }
}

// A storm of termination signals while a window captures a flood: one quit, status 0, the capture
// whole up to the quit and everything saved.
TEST(ProgramQuit, AStormOfSignalsWhileAWindowCapturesQuitsOnceWithStatusZero)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    // An upper limit: the loop below stops earlier if the process is gone.
    constexpr int storm = 20000;
    const struct
    {
        const char *name;
        QList<int> kinds;
    } cases[] = {
        {"SIGINT", {SIGINT}},
        {"SIGHUP", {SIGHUP}},
        {"SIGTERM", {SIGTERM}},
        {"all three", {SIGINT, SIGHUP, SIGTERM}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString config = configWithPreferences(dir);
        LoopbackServer server(false);
        const QString settings = dir.filePath("Flood.BrenvaleSettings");
        // The document alone has to bring about both the connection and the capture, as this test
        // presses no keys. The capture goes to flood.bin in the test's own folder.
        TestFiles::write(
            settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n"
                                     "ViewerMode = Hex\nCaptureFormat = Raw\nCapturePath = %2\n"
                                     "CaptureAutoAppend = True\n"
                                     "CaptureAutostart = True\nCaptureAutoFilename = flood.bin\n")
                          .arg(server.port())
                          .arg(dir.path())
                          .toUtf8());
        ProgramRun run(config);
        ASSERT_TRUE(run.start({settings}));
        ASSERT_TRUE(server.waitForClient(30000));
        QByteArray flood(8 * 1024 * 1024, Qt::Uninitialized);
        // The pattern repeats after 251 bytes, a prime, so it does not line up with blocks whose
        // size is a power of two. A lost or repeated block of such a size shifts the bytes after
        // it and shows in the comparison.
        for (qsizetype i = 0; i < flood.size(); ++i)
            flood[i] = char(i % 251);
        server.sendToClient(flood);
        const QString capture = dir.filePath("flood.bin");
        // The storm waits until bytes have reached the file, so that it hits a capture already
        // under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(capture).size() > 0; }, 30000));
        const pid_t pid = pid_t(run.processId());
        int sent = 0;
        // kill fails once the process no longer exists, which ends the loop before the full count.
        // The kinds are taken in turn: with three of them, signal number 4 counted from 0 uses
        // index 1, SIGHUP.
        while (sent < storm && ::kill(pid, c.kinds.at(sent % c.kinds.size())) == 0)
            ++sent;
        EXPECT_GT(sent, 0);
        ASSERT_TRUE(run.waitForExit()) << "exit code " << run.exitCode();
        EXPECT_EQ(TestFiles::read(config + "/Brenvale/LastSession.ini"),
                  "Flood.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
        expectPreferencesWritten(config);
        // What was captured is the flood's beginning, byte for byte.
        QFile captureFile(capture);
        ASSERT_TRUE(captureFile.open(QIODevice::ReadOnly));
        const QByteArray captured = captureFile.readAll();
        // This check is needed beside the next one, because an array starts with an empty array
        // whatever it holds.
        EXPECT_GT(captured.size(), 0);
        // A beginning is enough, since the quit may come before all 8 MiB have arrived.
        EXPECT_TRUE(flood.startsWith(captured)) << captured.size();
    }
}

TEST(ProgramQuit, StartDocumentsThatAllFailAreReportedAndThenTheProgramEnds)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty name: the file is not made
        QString message;
        QString explanationEnd;
    };
    // The binary row gives its length of 11 because the bytes include zeros, at which a plain
    // literal would be taken to end. Its first byte is a literal of its own, since the E after it
    // would otherwise be read as another hexadecimal digit.
    const QList<Case> cases = {
        {"gone.BrenvaleSettings", {}, "Error opening settings file.", " does not exist."},
        {"notes.txt", "BaudRate = 300\n", "Error opening settings file.",
         " is not a settings or session file."},
        {"empty.BrenvaleSession", "", "The session could not be loaded.", "empty.BrenvaleSession"},
        {"binary.BrenvaleSession",
         QByteArray("\x7f"
                    "ELF\x02\x01\0\0\0\t\x01",
                    11),
         "The session could not be loaded.", "binary.BrenvaleSession"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString config = configWithPreferences(dir);
        const QString document = dir.filePath(c.name);
        // A null array and an empty one differ here: {} makes no file for the first row, while ""
        // makes a file of zero bytes for empty.BrenvaleSession.
        if (!c.bytes.isNull())
            TestFiles::write(document, c.bytes);
        ProgramRun run(config);
        ASSERT_TRUE(run.start({document}));
        // No signal or key is sent, so the program has to end by itself after reporting the
        // failure.
        ASSERT_TRUE(run.waitForExit(30000)) << c.name;
        const QList<QJsonObject> shown = dialogLines(run.dialogs());
        // Exactly one dialog, so the failure is neither passed over nor reported twice.
        ASSERT_EQ(shown.size(), 1) << c.name << run.dialogs().toStdString();
        const QString text = shown.at(0).value("message").toString() + "\n" +
                             shown.at(0).value("explanation").toString();
        // Only the two ends are compared, because the document's full path depends on the
        // temporary folder.
        EXPECT_TRUE(text.startsWith(c.message)) << c.name << qPrintable(text);
        EXPECT_TRUE(text.endsWith(c.explanationEnd)) << c.name << qPrintable(text);
        EXPECT_TRUE(
            TestFiles::read(config + "/Brenvale/Brenvale_Prefs.plist").contains("<key>Version"))
            << c.name;
    }
}
