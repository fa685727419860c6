#pragma once

#include <QByteArrayList>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

class QDBusPendingCall;
class QDeadlineTimer;

// One running program per user and desktop session. The first start takes the name
// org.brenvale.Brenvale on the session bus for the program's whole life and offers Open(as) and
// OpenPaths(aay) on the object below; a later start hands its documents (absolute paths, none
// for a plain start) to the holder and ends. Only without a session bus does a start run on its
// own: while the name is held, a start that gets no answer ends without opening anything, so
// that the documents never open in two programs. Its call stays out meanwhile: when the running
// program takes the documents after all, handedOverLate() says so.
class InstanceBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brenvale.Brenvale.Documents")

public:
    enum class Start { First, HandedOver, Alone, NoAnswer };

    static QString serviceName() { return QStringLiteral("org.brenvale.Brenvale"); }
    static QString objectPath() { return QStringLiteral("/org/brenvale/Brenvale/Documents"); }
    static QString interfaceName() { return QStringLiteral("org.brenvale.Brenvale.Documents"); }
    // How long a later start waits for the running program to take its documents: a program
    // busy for a few seconds still gets them.
    static constexpr int AnswerMs = 20000;

    explicit InstanceBus(const QDBusConnection &connection, QObject *parent = nullptr);
    // A program that is ending gives the name up: a start from now on becomes the first.
    ~InstanceBus() override;

    // The documents are paths in LocalPath's form: a name that is no UTF-8 goes over as bytes.
    Start start(const QStringList &documents);
    // What takes a later start's documents: true when they will open, false when the program
    // cannot take them now (it is quitting); the later start then tries again.
    void setReceiver(const std::function<bool(const QStringList &)> &receiver);

signals:
    // After start() gave up (NoAnswer), the running program took the documents all the same.
    void handedOverLate();

public slots:
    Q_SCRIPTABLE bool Open(const QStringList &documents);
    // The same, each path as its bytes: for names that are no UTF-8, which a D-Bus text cannot
    // carry.
    Q_SCRIPTABLE bool OpenPaths(const QByteArrayList &paths);

private:
    enum class Answer { Taken, NotNow, None };

    Answer handOver(const QStringList &documents, const QDeadlineTimer &deadline, QString &error);
    bool nameIsFree() const;
    Start alone(const QString &reason);
    Start noAnswer(const QString &error);
    void waitForLateAnswer(const QDBusPendingCall &call);

    QDBusConnection mConnection;
    std::function<bool(const QStringList &)> mReceiver;
    bool mFirst = false;
};
