/*
 * Records each running program as a row of table syj and tells which rows still belong to a live
 * program. With a file database a lock file beside it carries the proof: each program holds a
 * shared lock on byte 0 and an exclusive lock on byte id+1. On a server a PostgreSQL advisory lock
 * keyed by ServerLockClass and the row id does the same. Presence::start inserts the row and takes
 * its lock before committing, heartbeat refreshes zhsj, and stop deletes the row and drops the
 * lock. all() marks rows as running, and others, isRunning and forgetGone build on it; g_current
 * names this program's Presence.
 */
#include "tills.h"

#include "connection.h"
#include "dataset.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QStringList>

#include <QSet>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tills {
namespace {

// Not owned here; a Presence clears it in its destructor when it points to itself.
Presence *g_current = nullptr;

QString lockPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".syj");
}

QString nowText()
{
    // Same format that runningByLock parses back from zhsj.
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Locks byte `at` on `fd`: shared or exclusive; never waits.
bool lockByte(int fd, off_t at, bool exclusive)
{
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    // OFD locks belong to the open file description, so two opens conflict even inside one
    // process; F_OFD_SETLK fails at once instead of waiting.
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open of the file holds a lock on byte `at` that an
// exclusive lock would meet.
bool heldElsewhere(int fd, off_t at)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    // A failed query reads as "not held"; with no conflicting lock the kernel sets l_type to
    // F_UNLCK.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

int openLockFile(const QString &databasePath)
{
    const QByteArray p = QFile::encodeName(lockPath(databasePath));
    // O_CREAT lets the first program create the file.
    return ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Whether the row of till `id` stands for a running program. `fd` is an open
// of the lock file (or -1).
bool runningByLock(int fd, const Till &t)
{
    if (fd >= 0 && t.computer == computerName())
        return heldElsewhere(fd, off_t(t.id) + 1) || (g_current && g_current->id() == t.id);
    // Another computer: its locks are not seen here; its heartbeat is.
    const QDateTime seen = QDateTime::fromString(t.lastSeen, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A timestamp that does not parse counts as not running.
    return seen.isValid() && seen.secsTo(Clock::now()) < StaleAfter;
}

// On a server, a running program holds a lock of the server's own for its
// row (class ServerLockClass, object its id) as long as its connection lives.
constexpr int ServerLockClass = 5417;

// The ids whose server lock some connection holds.
std::optional<QSet<qint64>> serverHeld(Connection &c)
{
    Dataset q(c, QString());
    // The two-integer advisory lock form stores its first key in classid and its second in objid,
    // so objid is the till id.
    if (!q.setStatement(QStringLiteral("select objid from pg_locks where locktype = 'advisory' and granted "
                                       "and classid = :k and database = (select oid from pg_database "
                                       "where datname = current_database())"),
                        {{":k", qint64(ServerLockClass)}})
        || !q.open())
        return std::nullopt;
    QSet<qint64> held;
    for (q.first(); !q.eof(); q.next())
        held.insert(q.value(QStringLiteral("objid")).toInteger());
    return held;
}

} // namespace

QString computerName()
{
    const QString name = QSysInfo::machineHostName();
    // Both writing jqm and comparing against it go through this function, so the fallback name
    // still matches.
    return name.isEmpty() ? QStringLiteral("本机") : name;
}

Presence::~Presence()
{
    // Closing the descriptor releases every OFD lock taken through it.
    if (m_fd >= 0)
        ::close(m_fd);
    if (g_current == this)
        g_current = nullptr;
}

bool Presence::start(Connection &c, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A started Presence keeps its row; calling again does nothing.
    if (m_id > 0)
        return true;
    if (!c.ensureOpen())
        return fail(c.errorText());
    const bool server = c.isServer();
    if (!server) {
        m_fd = openLockFile(c.path());
        // The shared lock on byte 0 is what anyOtherProgram looks for.
        if (m_fd < 0 || !lockByte(m_fd, 0, false))
            return fail(QStringLiteral("无法写入文件：%1").arg(lockPath(c.path())));
    }
    // Every later failure returns before tx.commit(), so the inserted row is not committed here.
    Transaction tx(c);
    if (!tx.isActive())
        return fail(c.errorText());
    const QString now = nowText();
    if (!c.exec(QStringLiteral("insert into syj (jqm, jc, czy, kssj, zhsj) values (:jqm, :jc, :czy, :kssj, :zhsj)"),
                {{":jqm", computerName()}, {":jc", qint64(QCoreApplication::applicationPid())}, {":czy", QString()},
                 {":kssj", now}, {":zhsj", now}}))
        return fail(c.errorText());
    const qint64 id = c.lastInsertId();
    // The row's lock is taken before the row is seen by others.
    if (server) {
        const auto locked = c.scalar(QStringLiteral("select pg_try_advisory_lock(:k, cast(:id as integer))"),
                                     {{":k", qint64(ServerLockClass)}, {":id", id}});
        // A missing result means the query failed; otherwise the lock must read back as integer 1.
        if (!locked || locked->toInteger() != 1)
            return fail(locked ? QStringLiteral("无法锁定收银台%1").arg(id) : c.errorText());
    } else if (!lockByte(m_fd, off_t(id) + 1, true)) {
        return fail(QStringLiteral("无法锁定文件：%1").arg(lockPath(c.path())));
    }
    if (!tx.commit())
        return fail(c.errorText());
    // m_id is set only after commit, so after a failure it stays 0 and start can be called again.
    m_id = id;
    return true;
}

bool Presence::heartbeat(Connection &c, const QString &operatorName)
{
    // Without a row nothing is written and false is returned.
    if (m_id <= 0)
        return false;
    // An empty operator name leaves the stored czy unchanged.
    if (operatorName.isEmpty())
        return c.exec(QStringLiteral("update syj set zhsj = :zhsj where id = :id"), {{":zhsj", nowText()}, {":id", m_id}});
    return c.exec(QStringLiteral("update syj set zhsj = :zhsj, czy = :czy where id = :id"),
                  {{":zhsj", nowText()}, {":czy", operatorName}, {":id", m_id}});
}

void Presence::stop(Connection &c)
{
    if (m_id > 0 && c.isOpen()) {
        // Results are not checked; the row goes before the advisory lock is released.
        c.exec(QStringLiteral("delete from syj where id = :id"), {{":id", m_id}});
        if (c.isServer())
            c.scalar(QStringLiteral("select pg_advisory_unlock(:k, cast(:id as integer))"),
                     {{":k", qint64(ServerLockClass)}, {":id", m_id}});
    }
    // Reset even when the connection is closed, so the file locks are dropped anyway.
    m_id = 0;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

Presence *current()
{
    return g_current;
}

void setCurrent(Presence *presence)
{
    g_current = presence;
}

qint64 currentId()
{
    // 0 means no current Presence; started rows have ids above 0.
    return g_current ? g_current->id() : 0;
}

std::optional<std::vector<Till>> all(Connection &c)
{
    Dataset q(c, QStringLiteral("syj"));
    if (!q.setStatement(QStringLiteral("select id, jqm, jc, czy, kssj, zhsj from syj order by id")) || !q.open())
        return std::nullopt;
    std::optional<QSet<qint64>> held;
    // On a server the held set is read once for all rows, and failing to read it fails the whole
    // list.
    if (c.isServer() && !(held = serverHeld(c)))
        return std::nullopt;
    // One fresh open of the lock file serves every row; if it fails (-1), runningByLock falls back
    // to the heartbeat.
    const int fd = held ? -1 : openLockFile(c.path());
    std::vector<Till> out;
    for (q.first(); !q.eof(); q.next()) {
        Till t{q.id(),
               q.text(QStringLiteral("jqm")),
               q.value(QStringLiteral("jc")).toInteger(),
               q.text(QStringLiteral("czy")),
               q.text(QStringLiteral("kssj")),
               q.text(QStringLiteral("zhsj")),
               false};
        // On a server a row runs when its lock is held or it is this program's own row.
        t.running = held ? held->contains(t.id) || (g_current && g_current->id() == t.id) : runningByLock(fd, t);
        out.push_back(t);
    }
    if (fd >= 0)
        ::close(fd);
    return out;
}

std::optional<std::vector<Till>> others(Connection &c, qint64 self)
{
    auto tills = all(c);
    if (!tills)
        return std::nullopt;
    std::vector<Till> out;
    for (const Till &t : *tills)
        if (t.running && t.id != self)
            out.push_back(t);
    return out;
}

bool isRunning(Connection &c, qint64 id)
{
    if (id <= 0)
        return false;
    if (g_current && g_current->id() == id)
        return true;
    const auto tills = all(c);
    if (!tills)
        return true; // unknown: assume it runs, so nothing of it is touched
    for (const Till &t : *tills)
        if (t.id == id)
            return t.running;
    // An id with no row is not running.
    return false;
}

bool anyOtherProgram(const QString &databasePath)
{
    if (Connection::isServerSource(databasePath)) {
        Connection probe(databasePath);
        probe.setUpgradeOnOpen(false);
        // Upgrading is turned off for this probe; if it cannot open or query, the answer is "no
        // other program".
        const auto held = probe.open() ? serverHeld(probe) : std::nullopt;
        if (!held)
            return false;
        QSet<qint64> others = *held;
        // Removing 0 when there is no current Presence changes nothing.
        others.remove(currentId());
        return !others.isEmpty();
    }
    const int fd = openLockFile(databasePath);
    // No lock file to open gives false.
    if (fd < 0)
        return false;
    // Locks conflict between two opens of the file even in one process: the
    // test runs on this program's own open, whose lock it does not meet.
    int probe = fd;
    if (g_current && g_current->lockDescriptor() >= 0) {
        struct stat mine = {}, asked = {};
        // Same device and inode means both descriptors reach the same lock file.
        if (fstat(g_current->lockDescriptor(), &mine) == 0 && fstat(fd, &asked) == 0 && mine.st_dev == asked.st_dev
            && mine.st_ino == asked.st_ino)
            probe = g_current->lockDescriptor();
    }
    // Every running program holds its shared lock on byte 0, so any such lock from another open
    // shows here.
    const bool held = heldElsewhere(probe, 0);
    ::close(fd);
    return held;
}

bool forgetGone(Connection &c)
{
    const auto tills = all(c);
    if (!tills)
        return false;
    // All deletes share one transaction; the first failed delete returns false before commit.
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    for (const Till &t : *tills)
        if (!t.running && !c.exec(QStringLiteral("delete from syj where id = :id"), {{":id", t.id}}))
            return false;
    return tx.commit();
}

QString describe(const std::vector<Till> &tills)
{
    QStringList parts;
    // Each till's text includes the operator only when one is recorded; parts are then joined with
    // the separator.
    for (const Till &t : tills)
        parts << (t.operatorName.isEmpty()
                      ? QStringLiteral("收银台%1（电脑 %2）").arg(t.id).arg(t.computer)
                      : QStringLiteral("收银台%1（电脑 %2，操作员 %3）").arg(t.id).arg(t.computer, t.operatorName));
    return parts.join(QStringLiteral("、"));
}

} // namespace Tills
