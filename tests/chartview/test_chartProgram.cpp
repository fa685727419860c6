// The real program on a private X display: a settings file opens a window in the chart view that
// connects by itself, a peer on 127.0.0.1 feeds it a slow ramp of three numbers per line, and a
// picture of the screen shows the three traces in their default colours.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The trace colours, told apart by hue: the lines are antialiased, so most of their pixels are
// lighter mixes of the colour with the white plot area.
enum class Hue { Blue, Green, Red, Cyan };

void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One line of the ramp: three series rising and falling at different speeds.
QByteArray rampLine(int i)
{
    return QByteArray::number(i * 0.2, 'f', 1) + ' ' + QByteArray::number(20 - i * 0.3, 'f', 1) +
           ' ' + QByteArray::number(5 + (i % 10), 'f', 1) + '\n';
}

bool hasHue(QRgb pixel, Hue hue)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    switch (hue) {
    case Hue::Blue:
        return b - std::max(r, g) >= 60;
    case Hue::Green:
        return g - std::max(r, b) >= 60;
    case Hue::Red:
        return r - std::max(g, b) >= 60;
    case Hue::Cyan:
        return std::min(g, b) - r >= 60;
    }
    return false;
}

int pixelsOf(const QImage &image, Hue hue)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += hasHue(line[x], hue);
    }
    return count;
}

// The three default trace colours, each a line across the plot far longer than its legend
// sample, and no fourth trace: only a few mixed pixels where the blue and green lines cross.
void expectThreeTraces(const QImage &screen)
{
    EXPECT_GT(pixelsOf(screen, Hue::Blue), 300);
    EXPECT_GT(pixelsOf(screen, Hue::Green), 300);
    EXPECT_GT(pixelsOf(screen, Hue::Red), 300);
    EXPECT_LT(pixelsOf(screen, Hue::Cyan), 30);
}

class ChartProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
        ASSERT_TRUE(display.isUp());
        config = dir.filePath("config");
        TestFiles::restoringPreferences(config);
    }

    // Opens a chart window on the settings file that connects to the server by itself.
    QString openChartWindow(ProgramRun &run, const LoopbackServer &server)
    {
        const QString settings = dir.filePath("Chart.BrenvaleSettings");
        TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\n"
                                                  "ViewerMode = Chart\nHandleANSIFormatting = "
                                                  "True\nConnectionTimeout = 2\n")
                                       .arg(server.port())
                                       .toUtf8());
        run.useDisplay(display.name());
        if (!run.start({settings}))
            return {};
        return display.waitForWindow("^Chart\\.BrenvaleSettings$");
    }

    // The whole screen, kept next to the test program for a look.
    QImage screenshot(const QString &name)
    {
        const QString path = QDir::current().filePath(name);
        QProcess import;
        import.start(QStringLiteral("import"),
                     {QStringLiteral("-display"), display.name(), QStringLiteral("-window"),
                      QStringLiteral("root"), path});
        import.waitForFinished(20000);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    XvfbDisplay display;
    QTemporaryDir dir;
    QString config;
};

} // namespace

TEST_F(ChartProgram, ARampFromAPeerShowsThreeTracesInTheDefaultColours)
{
    LoopbackServer server(false);
    ProgramRun run(config);
    ASSERT_FALSE(openChartWindow(run, server).isEmpty()) << run.dialogs().toStdString();
    ASSERT_TRUE(server.waitForClient(20000)) << run.dialogs().toStdString();
    for (int i = 0; i < 50; ++i) {
        server.sendToClient(rampLine(i));
        pumpFor(100);
    }
    pumpFor(1000);
    const QImage screen = screenshot(QStringLiteral("chart-program-ramp.png"));
    ASSERT_FALSE(screen.isNull());
    expectThreeTraces(screen);
    EXPECT_TRUE(run.quit()) << run.dialogs().toStdString();
}

TEST_F(ChartProgram, ColouredAndGarbledLinesAmongTheNumbersAreSkipped)
{
    LoopbackServer server(false);
    ProgramRun run(config);
    ASSERT_FALSE(openChartWindow(run, server).isEmpty()) << run.dialogs().toStdString();
    ASSERT_TRUE(server.waitForClient(20000)) << run.dialogs().toStdString();
    for (int i = 0; i < 30; ++i) {
        server.sendToClient(rampLine(i));
        // Digits inside words make no numbers: were they taken, the line's five fields would add
        // traces, the fourth in cyan.
        if (i % 3 == 0)
            server.sendToClient("\x1b[1;31mALARM 1a2 3c4 5x6 7y8\x1b[0m\n");
        if (i % 4 == 0)
            server.sendToClient("#$%&*!@ \x01\x02\x7f garbage ~~~\n");
        pumpFor(60);
    }
    pumpFor(1000);
    const QImage screen = screenshot(QStringLiteral("chart-program-mixed.png"));
    ASSERT_FALSE(screen.isNull());
    expectThreeTraces(screen);
    EXPECT_TRUE(run.quit()) << run.dialogs().toStdString();
}
