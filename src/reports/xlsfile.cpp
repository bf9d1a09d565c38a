/*
 * Reads an .xls sheet through freexl in a forked child and streams its cells back over a pipe as
 * tagged binary records. The constructor forks, and the child runs readInChild. It writes either
 * one failure tag or a SheetSize record, Cell records and a closing tag through the Out buffer,
 * then exits. The parent calls open() once for the size record, then next() repeatedly; both pull
 * bytes through fill() and take(). The first status other than Ok is stored in m_done and returned
 * by every later call, and the destructor kills and reaps the child.
 */
#include "xlsfile.h"

#include <QFile>
#include <freexl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace XlsFile {
namespace {

// What the child sends, record by record: a tag, then fixed-size fields in
// this machine's byte order (both sides are the same program).
enum Tag : char {
    SheetSize = 'H',   // rows (u32), columns (u16)
    CannotOpen = 'N',
    NoSheets = 'O',
    BadSheet = 'D',
    // Int is followed by an i64 and Double by an f64; every other kind, dates and times included,
    // by a length-prefixed text.
    Cell = 'V',        // row (u32), column (u16), kind (u8), then i64, f64 or a text (u32 length, bytes)
    BadCell = 'X',     // row (u32), column (u16)
    SheetEnd = 'Z',
};

// No value read or written in this many milliseconds: the child hangs.
constexpr int Patience = 60000;

// The child's side: plain calls only (no Qt, no allocation of its own), into
// a buffer flushed to the pipe.
class Out
{
public:
    explicit Out(int fd) : m_fd(fd) {}
    // Copies into the 64 KiB buffer, flushing each time it fills, so a value of any size goes out
    // in buffer-sized writes.
    void put(const void *data, size_t size)
    {
        const char *p = static_cast<const char *>(data);
        while (size > 0) {
            if (m_used == sizeof m_buffer)
                flush();
            const size_t n = std::min(size, sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, p, n);
            m_used += n;
            p += n;
            size -= n;
        }
    }
    // Sends v's raw bytes, so each field keeps its C++ type's size and host byte order.
    template <class T>
    void field(T v) { put(&v, sizeof v); }
    void tag(Tag t) { field(char(t)); }
    void flush()
    {
        // Retries on EINTR and after short writes until the whole buffer is written.
        size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1); // the reader is gone
            done += size_t(n);
        }
        m_used = 0;
    }
    // Every child path ends here; _exit skips the atexit handlers and static destructors the child
    // inherited through fork.
    [[noreturn]] void end(Tag t)
    {
        tag(t);
        flush();
        _exit(0);
    }

private:
    int m_fd;
    char m_buffer[65536];
    size_t m_used = 0;
};

[[noreturn]] void readInChild(const char *path, int fd)
{
    // A crash here is the library's and ends this process only: the
    // program's own fatal-signal handling (the run log) stays out of it, and
    // so does anything the library or a checker would print.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS})
        std::signal(sig, SIG_DFL);
    // stderr goes to /dev/null, and stays as it was if that cannot be opened.
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0)
        ::dup2(devnull, STDERR_FILENO);

    Out out(fd);
    const void *handle = nullptr;
    // A failure here sends one tag and no SheetSize, which open() in the parent turns into a
    // status.
    if (freexl_open(path, &handle) != FREEXL_OK)
        out.end(CannotOpen);
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        out.end(NoSheets);
    // index starts at 0, so without a sheet named "Sheet1" the first sheet is read; the search
    // stops at 65535 because sheet indexes are unsigned short.
    unsigned short index = 0;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) == FREEXL_OK && name
            && std::strcmp(name, "Sheet1") == 0) {
            index = (unsigned short)i;
            break;
        }
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        out.end(BadSheet);
    out.tag(SheetSize);
    out.field(quint32(rows));
    out.field(quint16(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            // An unreadable cell sends BadCell with its position, then SheetEnd; next() stops at
            // the BadCell record.
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                out.tag(BadCell);
                out.field(quint32(r));
                out.field(quint16(c));
                out.end(SheetEnd);
            }
            Value::Kind kind;
            switch (v.type) {
            case FREEXL_CELL_INT: kind = Value::Kind::Int; break;
            case FREEXL_CELL_DOUBLE: kind = Value::Kind::Double; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: kind = Value::Kind::Text; break;
            case FREEXL_CELL_DATE: kind = Value::Kind::Date; break;
            case FREEXL_CELL_DATETIME: kind = Value::Kind::DateTime; break;
            case FREEXL_CELL_TIME: kind = Value::Kind::Time; break;
            // Other cell types send no record, so only cells holding a value reach the parent.
            default: continue;
            }
            out.tag(Cell);
            out.field(quint32(r));
            out.field(quint16(c));
            out.field(quint8(kind));
            if (kind == Value::Kind::Int) {
                out.field(qint64(v.value.int_value));
            } else if (kind == Value::Kind::Double) {
                out.field(v.value.double_value);
            } else {
                // A null text is sent as empty, and the length is clamped to fit the u32 length
                // field.
                const char *text = v.value.text_value ? v.value.text_value : "";
                const size_t length = std::strlen(text);
                out.field(quint32(std::min<size_t>(length, 0xffffffffu)));
                out.put(text, std::min<size_t>(length, 0xffffffffu));
            }
        }
    }
    out.end(SheetEnd);
}

} // namespace

Reader::Reader(const QString &path, qint64 maxValueBytes) : m_maxValueBytes(maxValueBytes)
{
    const QByteArray file = QFile::encodeName(path);
    int fds[2];
    // The pipe is close-on-exec. The parent closes the write end so that the child's exit makes
    // read() return 0 instead of blocking.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_done = Status::Broken;
        return;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(fds[0]);
        // readInChild never returns, so the child never runs the parent's code below.
        readInChild(file.constData(), fds[1]);
    }
    ::close(fds[1]);
    // A failed fork leaves m_child negative, so the destructor signals nothing, and Broken makes
    // open() and next() return at once.
    if (m_child < 0) {
        ::close(fds[0]);
        m_done = Status::Broken;
        return;
    }
    m_fd = fds[0];
}

Reader::~Reader()
{
    // With the read end closed, a child still writing fails its next write and exits; SIGKILL
    // stops it in any case, and waitpid reaps it, retrying on EINTR.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// Until `bytes` more are buffered; false when the child ended or hangs.
bool Reader::fill(qint64 bytes)
{
    // Consumed bytes are dropped only after more than 64 KiB of them pile up, so the buffer is not
    // shifted on every small take.
    if (m_pos > 65536) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    while (m_buffer.size() - m_pos < bytes) {
        pollfd p{m_fd, POLLIN, 0};
        // Each wait for data is bounded by Patience; a timeout or poll error returns false, which
        // callers turn into Broken.
        const int ready = ::poll(&p, 1, Patience);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[65536];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file before the requested bytes arrive means the child ended mid-record.
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
    }
    return true;
}

template <class T>
bool Reader::take(T &out)
{
    if (!fill(sizeof out))
        return false;
    // Copies sizeof(T) raw bytes, the mirror of Out::field, so each field must be read with the
    // type the child wrote.
    std::memcpy(&out, m_buffer.constData() + m_pos, sizeof out);
    m_pos += sizeof out;
    return true;
}

Status Reader::finish(Status status)
{
    // Stored so that every later open() or next() returns the same status without reading.
    m_done = status;
    return status;
}

Status Reader::open(quint32 &rows, quint16 &columns)
{
    // Expects the first record. SheetSize returns Ok without setting m_done so next() can follow,
    // and each failure tag ends the reader with its own status.
    if (m_done != Status::Ok)
        return m_done;
    char tag = 0;
    if (!take(tag))
        return finish(Status::Broken);
    switch (tag) {
    case SheetSize:
        if (!take(rows) || !take(columns))
            return finish(Status::Broken);
        return Status::Ok;
    case CannotOpen:
        return finish(Status::NotXls);
    case NoSheets:
        return finish(Status::NoSheet);
    case BadSheet:
        return finish(Status::DamagedSheet);
    default:
        return finish(Status::Broken);
    }
}

// SheetEnd ends with End; BadCell stores its position, with the row clamped to int range, and ends
// with DamagedCell; a Cell record fills value.
Status Reader::next(Value &value)
{
    if (m_done != Status::Ok)
        return m_done;
    char tag = 0;
    if (!take(tag))
        return finish(Status::Broken);
    if (tag == SheetEnd)
        return finish(Status::End);
    if (tag == BadCell) {
        quint32 row = 0;
        quint16 column = 0;
        if (!take(row) || !take(column))
            return finish(Status::Broken);
        m_badRow = int(std::min<quint32>(row, 0x7fffffff));
        m_badColumn = column;
        return finish(Status::DamagedCell);
    }
    quint8 kind = 0;
    // Any other tag, or a kind beyond Time, means the stream is out of step, so reading stops as
    // Broken.
    if (tag != Cell || !take(value.row) || !take(value.column) || !take(kind) || kind > quint8(Value::Kind::Time))
        return finish(Status::Broken);
    value.kind = Value::Kind(kind);
    // Cleared so that a numeric value never carries text from an earlier call.
    value.text.clear();
    if (value.kind == Value::Kind::Int)
        return take(value.integer) ? Status::Ok : finish(Status::Broken);
    if (value.kind == Value::Kind::Double)
        return take(value.real) ? Status::Ok : finish(Status::Broken);
    quint32 length = 0;
    if (!take(length))
        return finish(Status::Broken);
    // The limit is checked before the text is buffered: with maxValueBytes 1024, a 2000-byte text
    // gives TooLong without being read in.
    if (qint64(length) > m_maxValueBytes)
        return finish(Status::TooLong);
    if (!fill(length))
        return finish(Status::Broken);
    value.text = m_buffer.mid(m_pos, length);
    m_pos += length;
    return Status::Ok;
}

} // namespace XlsFile
