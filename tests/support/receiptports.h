#pragma once

// Stand-ins for a receipt printer in the tests: a FIFO read by a thread (the
// printer behind a port) and a loopback TCP listener (a network receipt
// printer on IP:port). Each keeps every byte it gets.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TestPorts {

class Collector
{
public:
    // Waits until a writer has come and gone (or the time is up) and hands
    // over what it wrote.
    QByteArray take(int waitMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_closed) {
                    m_closed = false;
                    QByteArray out = m_bytes;
                    m_bytes.clear();
                    return out;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        QByteArray out = m_bytes;
        m_bytes.clear();
        return out;
    }

protected:
    void got(const char *data, ssize_t n)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes.append(data, qsizetype(n));
    }
    void writerLeft()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

private:
    std::mutex m_mutex;
    QByteArray m_bytes;
    bool m_closed = false;
};

// A FIFO at `path` with a reader behind it for as long as this lives.
class FifoPrinter : public Collector
{
public:
    explicit FifoPrinter(const QString &path) : m_path(path.toLocal8Bit())
    {
        ::mkfifo(m_path.constData(), 0600);
        // Non-blocking, so that opening does not wait for a writer.
        m_fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
    ~FifoPrinter()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

private:
    void run()
    {
        bool writing = false;
        char buffer[4096];
        while (!m_stop) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                writing = true;
                got(buffer, n);
                continue;
            }
            if (n == 0 && writing) { // the writer closed its end
                writing = false;
                writerLeft();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    QByteArray m_path;
    int m_fd = -1;
};

// A listener on 127.0.0.1 at a free port, taking one connection after
// another.
class TcpPrinter : public Collector
{
public:
    TcpPrinter()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~TcpPrinter()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            char buffer[4096];
            while (!m_stop) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::read(c, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                got(buffer, n);
            }
            ::close(c);
            writerLeft();
        }
    }
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace TestPorts
