/*
 * Sends receipt bytes to a printer port, which is either a character device or FIFO, or a TCP
 * "host:port". The whole attempt runs under one deadline measured from its start. write picks the
 * path through isNetworkAddress. writeDevice and writeNetwork both open the port non-blocking and
 * hand the descriptor to writeAll, which polls for writability with whatever time the shared
 * QElapsedTimer has left. send runs write on a detached thread; the calling thread waits on a
 * shared mutex and condition in 20 ms slices, handling non-input events when it is the
 * application's thread.
 */
#include "receiptport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ReceiptPort {
namespace {

constexpr int DefaultTimeoutMs = 5000;
// Zero means no override, and timeoutMs() then gives DefaultTimeoutMs; atomic so it can be set and
// read from different threads without a lock.
std::atomic<int> timeoutOverride{0};

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

QString seconds(int ms)
{
    // Rounds up to whole seconds: 5000 ms gives "5", 1500 ms gives "2" and 1 ms gives "1".
    return QString::number((ms + 999) / 1000);
}

QString noAnswer(const QString &port, int ms)
{
    return QStringLiteral("小票打印机没有响应（%1 在 %2 秒内没有收下小票），请检查打印机是否开机、有纸、连接是否正常")
        .arg(port, seconds(ms));
}

// Milliseconds left until the deadline, at least 0.
int left(const QElapsedTimer &clock, int timeoutMs)
{
    // Clamped at zero because poll waits for ever on a negative timeout; with 0 it returns at once
    // and the caller reports no answer.
    return std::max<qint64>(0, timeoutMs - clock.elapsed());
}

// Writes everything to a non-blocking descriptor before the deadline.
Result writeAll(int fd, bool socket, const QString &port, const QByteArray &bytes, const QElapsedTimer &clock,
                int timeoutMs)
{
    // A non-blocking write may take only part of the buffer, so done counts what was accepted and
    // each pass writes the rest: of 300 bytes, if 128 go first, the next write starts at offset
    // 128.
    qsizetype done = 0;
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, left(clock, timeoutMs));
        // An interrupted poll is retried, and left() recomputes the time remaining so the deadline
        // does not stretch.
        if (r < 0 && errno == EINTR)
            continue;
        // poll returned 0: the deadline passed and the descriptor never became writable.
        if (r == 0)
            return {false, noAnswer(port, timeoutMs)};
        if (r < 0)
            return {false, QStringLiteral("小票打印机 %1 写入失败：%2").arg(port, errnoText(errno))};
        // MSG_NOSIGNAL makes a closed connection give EPIPE instead of SIGPIPE; the device path
        // gets the same from the signal mask in writeDevice.
        const ssize_t n = socket ? ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL)
                                 : ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            // EAGAIN after POLLOUT means the buffer filled again in between; the loop goes back to
            // poll, still bounded by the deadline.
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return {false, QStringLiteral("小票打印机 %1 写入失败：%2").arg(port, errnoText(errno))};
        }
        done += n;
    }
    // Empty bytes skip the loop and succeed without any poll.
    return {true, {}};
}

Result writeDevice(const QString &port, const QByteArray &bytes, int timeoutMs)
{
    // Started before stat and open, so open retries count against the same deadline as the write.
    QElapsedTimer clock;
    clock.start();
    const QByteArray path = port.toLocal8Bit();
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {false, QStringLiteral("找不到小票打印机 %1，请检查打印机的连接和端口设置").arg(port)};
    // A regular file or directory is refused, and open below has no O_CREAT, so a mistyped path
    // never creates or overwrites a file.
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return {false, QStringLiteral("%1 不是打印机端口（不是设备），请在“店铺信息”中检查小票打印机端口").arg(port)};
    // Non-blocking: a FIFO nobody reads refuses at once (ENXIO) instead of
    // waiting for ever; it is tried again until the deadline.
    int fd = -1;
    while (true) {
        fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0)
            break;
        const int e = errno;
        if (e == EINTR)
            continue;
        // Retried every 50 ms, or less near the deadline: with a 5000 ms timeout and 4980 ms gone,
        // it sleeps 20 ms and then gives up.
        if (e == ENXIO || e == EAGAIN || e == EBUSY) {
            if (left(clock, timeoutMs) == 0)
                return {false, noAnswer(port, timeoutMs)};
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, left(clock, timeoutMs))));
            continue;
        }
        // The node vanished between stat and open, or no hardware stands behind it.
        if (e == ENOENT || e == ENODEV)
            return {false, QStringLiteral("找不到小票打印机 %1，请检查打印机的连接和端口设置").arg(port)};
        return {false, QStringLiteral("无法打开小票打印机 %1：%2").arg(port, errnoText(e))};
    }
    // A reader that goes away gives EPIPE here, not the end of the program.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // SIGPIPE is blocked only on this thread and only around the write; the old mask is kept to
    // restore afterwards.
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    Result r = writeAll(fd, false, port, bytes, clock, timeoutMs);
    ::close(fd);
    const timespec none{0, 0};
    // A SIGPIPE raised while blocked stays pending; taking each one with a zero wait keeps the
    // unblock below from delivering it and ending the program.
    while (sigtimedwait(&pipe, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return r;
}

Result writeNetwork(const QString &port, const QString &host, quint16 tcpPort, const QByteArray &bytes,
                    int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // AF_UNSPEC lets the name resolve to IPv4 or IPv6; only the first address returned is tried.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(tcpPort).constData(), &hints, &found) != 0
        || !found)
        return {false, QStringLiteral("找不到网络小票打印机 %1，请检查打印机的地址").arg(port)};
    // The guard frees the getaddrinfo list on every return from here on.
    std::unique_ptr<addrinfo, void (*)(addrinfo *)> guard(found, ::freeaddrinfo);
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0)
        return {false, QStringLiteral("无法连接网络小票打印机 %1：%2").arg(port, errnoText(errno))};
    // Closes the socket on every return path, including after a successful write.
    std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    // A non-blocking connect normally reports EINPROGRESS; its completion is awaited by the poll
    // for writability below, under the same deadline.
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS)
        return {false, QStringLiteral("无法连接网络小票打印机 %1：%2").arg(port, errnoText(errno))};
    pollfd p{fd, POLLOUT, 0};
    int r = 0;
    do
        r = ::poll(&p, 1, left(clock, timeoutMs));
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return {false, noAnswer(port, timeoutMs)};
    // A finished non-blocking connect also shows as writable when it failed; SO_ERROR holds the
    // real result, for example a refused connection.
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
    if (r < 0 || soError != 0)
        return {false, QStringLiteral("无法连接网络小票打印机 %1：%2").arg(port, errnoText(r < 0 ? errno : soError))};
    Result w = writeAll(fd, true, port, bytes, clock, timeoutMs);
    if (w)
        ::shutdown(fd, SHUT_WR);
    return w;
}

} // namespace

QByteArray framed(const QByteArray &text, bool cut)
{
    // Text "AB" with cut gives Reset, "AB", Cut; without cut nothing follows the text.
    return Reset + text + (cut ? Cut : QByteArray());
}

bool isNetworkAddress(const QString &port, QString *host, quint16 *tcpPort)
{
    const QString p = port.trimmed();
    // A leading slash marks a device path even when the path ends in a colon and digits.
    if (p.startsWith(u'/'))
        return false;
    const qsizetype colon = p.lastIndexOf(u':');
    // No colon at all, or a colon first (empty host), is not an address.
    if (colon <= 0)
        return false;
    bool digits = false;
    const uint n = p.mid(colon + 1).toUInt(&digits);
    if (!digits || n == 0 || n > 65535)
        return false;
    if (host)
        *host = p.left(colon);
    if (tcpPort)
        *tcpPort = quint16(n);
    return true;
}

Result write(const QString &port, const QByteArray &bytes, int timeoutMs)
{
    QString host;
    quint16 tcpPort = 0;
    if (isNetworkAddress(port, &host, &tcpPort))
        return writeNetwork(port, host, tcpPort, bytes, timeoutMs);
    return writeDevice(port, bytes, timeoutMs);
}

int timeoutMs()
{
    const int t = timeoutOverride.load();
    return t > 0 ? t : DefaultTimeoutMs;
}

void setTimeoutMs(int ms)
{
    timeoutOverride = std::max(0, ms);
}

Result send(const QString &port, const QByteArray &bytes)
{
    // Read once, so the worker and the wait below use the same value even if setTimeoutMs runs
    // meanwhile.
    const int timeout = timeoutMs();
    // The worker owns its copies; if it should outlive the wait (a device
    // that blocks in close), it finishes on its own and is not waited for.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Result result;
    };
    // Held by shared_ptr in both threads, so it lives until whichever of them finishes last; the
    // detached worker may still fill it after send returned.
    auto shared = std::make_shared<Shared>();
    // port and bytes are captured by value, so the worker never refers to the caller's arguments
    // after send returns.
    std::thread([shared, port, bytes, timeout] {
        Result r = write(port, bytes, timeout);
        // finished is set under the lock, so the waiting predicate never sees it true before
        // result is stored.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(r);
        shared->finished = true;
        shared->done.notify_all();
    }).detach();

    QElapsedTimer clock;
    clock.start();
    // A little grace beyond the worker's own deadline.
    const int limit = timeout + 1000;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            // The predicate also catches a notify that came before the wait began.
            if (shared->done.wait_for(lock, std::chrono::milliseconds(20), [&] { return shared->finished; }))
                return shared->result;
        }
        if (clock.elapsed() > limit)
            return {false, noAnswer(port, timeout)};
        // Events run only on the application's thread; ExcludeUserInputEvents keeps clicks and
        // keys from acting while the receipt is sent, each pass for at most 20 ms.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
}

} // namespace ReceiptPort
