#include "LoopbackServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../brenvale");
}

// The program started headless on its own configuration folder with the given arguments.
class Program
{
public:
    explicit Program(const QString &configHome)
    {
        EXPECT_TRUE(m_dialogs.open());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", configHome);
        environment.insert("BRENVALE_TEST_DIALOGS", m_dialogs.fileName());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGTERM);
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }
    bool start(const QStringList &arguments)
    {
        m_process.start(programPath(), arguments);
        return m_process.waitForStarted(10000);
    }

private:
    QTemporaryFile m_dialogs;
    QProcess m_process;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray loopbackSettings(quint16 port)
{
    return QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\nConnectionTimeout = 2\n")
        .arg(port)
        .toUtf8();
}

} // namespace

TEST(ProgramDocuments, SettingsFileOnTheCommandLineConnectsToALoopbackServer)
{
    ASSERT_TRUE(QFileInfo::exists(programPath())) << programPath().toStdString();
    QTemporaryDir dir;
    LoopbackServer server(false);
    const QString file = dir.filePath("Loop.BrenvaleSettings");
    writeFile(file, loopbackSettings(server.port()));
    Program program(dir.filePath("config"));
    ASSERT_TRUE(program.start({file}));
    EXPECT_TRUE(server.waitForClient(30000));
}

TEST(ProgramDocuments, SessionFileOnTheCommandLineOpensBothWindows)
{
    QTemporaryDir dir;
    LoopbackServer first(false);
    LoopbackServer second(false);
    const QString a = dir.filePath("A.BrenvaleSettings");
    const QString b = dir.filePath("B.BrenvaleSettings");
    writeFile(a, loopbackSettings(first.port()));
    writeFile(b, loopbackSettings(second.port()));
    const QString session = dir.filePath("Two.BrenvaleSession");
    writeFile(session, ("A.BrenvaleSettings\t" + a + "\nB.BrenvaleSettings\t" + b).toUtf8());
    Program program(dir.filePath("config"));
    ASSERT_TRUE(program.start({session}));
    EXPECT_TRUE(first.waitForClient(30000));
    EXPECT_TRUE(second.waitForClient(30000));
}
