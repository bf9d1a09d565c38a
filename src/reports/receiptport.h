#pragma once

#include <QByteArray>
#include <QString>

// The receipt printer's port: a device (a parallel or USB printer port, a
// FIFO of a printer daemon) or a network receipt printer's address
// "IP:9100" (raw TCP). A device is opened only when it exists as a character
// device or a FIFO, never created; every write has a deadline, and the
// window's thread keeps running while a worker thread writes.
namespace ReceiptPort {

// The printer's reset (ESC @), which every text receipt starts with.
inline const QByteArray Reset("\x1b\x40", 2);
// A partial cut (GS V 1), which ends the receipt when the shop ticks the cut.
inline const QByteArray Cut("\x1d\x56\x01", 3);

// The receipt's bytes as the printer gets them: the reset, the text and,
// when asked for, the cut.
QByteArray framed(const QByteArray &text, bool cut);

// True with host and TCP port when `port` reads as "host:port" (an IPv4
// address or a name, a port of 1 ... 65535) rather than a device path.
bool isNetworkAddress(const QString &port, QString *host = nullptr, quint16 *tcpPort = nullptr);

struct Result
{
    bool ok = false;
    QString error; // in the operator's words, naming the port
    explicit operator bool() const { return ok; }
};

// Writes the bytes to the port on the calling thread within `timeoutMs`.
Result write(const QString &port, const QByteArray &bytes, int timeoutMs);

// The same on a worker thread, while the calling thread goes on handling
// its events (painting, timers; not the operator's input), for at most the
// timeout. The default timeout is a few seconds.
Result send(const QString &port, const QByteArray &bytes);

int timeoutMs();
// Test seam: another timeout; 0 restores the default.
void setTimeoutMs(int ms);

} // namespace ReceiptPort
