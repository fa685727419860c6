#pragma once

#include <QByteArray>

#include <memory>

class QString;
class ReceiveState;
class winTerm;

// The window's receive path: every block of received or injected bytes passes GetReceivedData
// once, in a fixed order of steps, before it reaches the ring buffer and the view. It keeps the
// state that lasts from one block to the next.
class WindowReceive
{
public:
    explicit WindowReceive(winTerm &window);
    ~WindowReceive();

    // Takes injected bytes plus everything the connection holds through the receive chain.
    void GetReceivedData(const QByteArray &text = QByteArray());
    // The same for text whose characters are bytes (0 to 255), as the tick and automation pass it.
    void GetReceivedData(const QString &text);
    // Injects bytes as if received (automation, forwarding); needs an open port.
    void Receive(const QByteArray &text);
    void DoBell(const QByteArray &data);
    void DoPlayRXSound();
    void DoEscClear(QByteArray &data, const QByteArray &code, bool clearView);
    void DoHomeDisplay();
    void DoXonXoff(const QByteArray &block);
    void DoLocalEcho(const QByteArray &data);
    // Copies of received or sent data go to other windows, found by title each time.
    void ForwardData(const QByteArray &data, const QString &kind);
    // Whether received blocks are appended to the plain view instead of redrawing it.
    bool usesDirectDisplay() const;

    // Decoder, styler, stamper and hold-back state kept between blocks; made on first use.
    ReceiveState &receiveState();
    // The same, shared with watchers that must notice when it is gone.
    const std::shared_ptr<ReceiveState> &sharedReceiveState();

private:
    // Appends to the ring buffer, which cuts its front between characters of the encoding that
    // the plain view reads (the core hands the buffer that encoding).
    void appendToBuffer(const QByteArray &block);

    winTerm &w;
    std::shared_ptr<ReceiveState> mReceive;
};
