#pragma once

#include <QByteArray>
#include <QString>

// An openpty() pair in raw mode: the program opens slavePath(), the test plays the device on the
// master side. The waits keep the Qt event loop turning so the program side can read and write.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // The test's own descriptor of the slave: the tty's settings can be read through it.
    int slaveFd() const { return m_slave; }

    // Writes all of data to the master side; false when it did not fit within timeoutMs.
    bool writeMaster(const QByteArray &data, int timeoutMs = 5000);
    // Reads from the master side until count bytes came or timeoutMs passed.
    QByteArray readMaster(qint64 count, int timeoutMs = 5000);
    // Closes the test's own slave descriptor and the master: the device "goes away".
    void close();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
