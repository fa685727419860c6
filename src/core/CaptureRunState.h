#pragma once

#include <QIODevice>
#include <QPointer>
#include <QString>

#include <memory>

class CaptureWriter;

// The open capture: its file, the device that writes it and what went into it so far.
struct CaptureRunState
{
    bool CaptureEnabled = false;
    QPointer<QIODevice> CaptureStream; // the open capture file; a capture is open while set
    QString CaptureFile;
    quint64 ByteCount = 0; // bytes handed to the open capture since it started
    std::shared_ptr<CaptureWriter> writer;
    std::shared_ptr<QIODevice> device; // owns what CaptureStream points to
    bool capturingSent = false;        // inside a call from the transmit path
};
