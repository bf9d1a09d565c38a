#include "connection.h"

#include "changes.h"
#include "dbkey.h"
#include "migrations.h"
#include "schema.h"
#include "seed.h"

#include "core/tracelog.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

constexpr size_t CacheSize = 48;

// Settings that every open of the file must repeat right after the key.
bool applyKey(sqlite3 *db)
{
    const QByteArray key = databaseKey();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        return false;
    return sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Checks every binding against the statement's parameters and, when
// `assign`, binds the values. Each bound name must be a parameter of the
// statement and each parameter must be bound; `error` tells which is not.
bool bindAll(sqlite3_stmt *stmt, const Bindings &bindings, bool assign, QString *error)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    QVarLengthArray<char, 32> bound(count + 1);
    std::fill(bound.begin(), bound.end(), char(0));
    for (const auto &[name, value] : bindings) {
        const QByteArray n = name.startsWith(u':') ? name.toUtf8() : (u':' + name).toUtf8();
        const int idx = sqlite3_bind_parameter_index(stmt, n.constData());
        if (idx == 0) {
            *error = QStringLiteral("语句中没有参数 %1").arg(QString::fromUtf8(n));
            return false;
        }
        bound[idx] = 1;
        if (!assign)
            continue;
        int rc;
        if (auto t = value.textPtr()) {
            // A NUL ends a text for the engine's comparisons: "ab\0cd" would
            // find and store "ab". No text of the shop holds one; it goes.
            const QByteArray u = t->contains(QChar(0)) ? QString(*t).remove(QChar(0)).toUtf8() : t->toUtf8();
            rc = sqlite3_bind_text(stmt, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else if (auto m = value.moneyPtr()) {
            if (!m->isValid()) {
                *error = QStringLiteral("参数 %1 不是有效的数值").arg(QString::fromUtf8(n));
                return false;
            }
            rc = sqlite3_bind_int64(stmt, idx, m->raw());
        } else if (auto i = value.integerPtr()) {
            rc = sqlite3_bind_int64(stmt, idx, *i);
        } else if (auto r = value.realPtr()) {
            rc = sqlite3_bind_double(stmt, idx, *r);
        } else {
            rc = sqlite3_bind_null(stmt, idx);
        }
        if (rc != SQLITE_OK) {
            *error = QStringLiteral("无法绑定参数 %1").arg(QString::fromUtf8(n));
            return false;
        }
    }
    for (int i = 1; i <= count; ++i) {
        if (!bound[i]) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            *error = QStringLiteral("参数 %1 没有绑定值").arg(name ? QString::fromUtf8(name) : QStringLiteral("?"));
            return false;
        }
    }
    return true;
}

// True when `tail`, the text after a prepared statement, holds nothing but
// blanks, comments and semicolons.
bool onlyBlanks(sqlite3 *db, const char *tail)
{
    if (!tail || !*tail)
        return true;
    sqlite3_stmt *rest = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &rest, &tail);
    const bool blank = rc == SQLITE_OK && !rest;
    sqlite3_finalize(rest);
    return blank;
}

int g_busyTimeout = 5000;
std::atomic<qint64> g_busyWaits{0};

// Waits for another program's lock: short sleeps, growing to 20 ms, until the
// timeout has passed. Each wait is counted.
int waitForLock(void *, int attempt)
{
    static const int steps[] = {1, 2, 5, 10, 15, 20};
    constexpr int count = int(sizeof steps / sizeof steps[0]);
    int waited = 0;
    for (int i = 0; i < attempt; ++i)
        waited += steps[std::min(i, count - 1)];
    if (waited >= g_busyTimeout)
        return 0;
    if (attempt == 0)
        ++g_busyWaits;
    const int ms = std::min(steps[std::min(attempt, count - 1)], g_busyTimeout - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

// Tables whose writes are not announced: the change counters themselves and
// the list of running programs, which every program refreshes each minute.
bool unannounced(const QString &table)
{
    return table == u"bgjs" || table == u"syj" || table.startsWith(u"sqlite_");
}

// While a statement is prepared: the tables it inserts into, updates or
// deletes from.
int collectWrites(void *out, int action, const char *table, const char *, const char *database, const char *)
{
    // Temporary tables are this connection's own: nobody else sees them.
    if (database && qstrcmp(database, "temp") == 0)
        return SQLITE_OK;
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table) {
        auto *list = static_cast<QStringList *>(out);
        const QString t = QString::fromUtf8(table).toLower();
        if (!unannounced(t) && !list->contains(t))
            list->append(t);
    }
    return SQLITE_OK;
}

// Above this many rows of one table, a change names the table alone.
constexpr int RowsRemembered = 1000;

} // namespace

// Each row written: its table and id, for the announcement of the commit.
void noteRow(void *self, int, const char *, const char *table, long long rowid)
{
    auto *c = static_cast<Connection *>(self);
    const QString t = QString::fromUtf8(table);
    if (unannounced(t))
        return;
    auto it = c->m_written.find(t);
    if (it == c->m_written.end())
        return; // a table the statement was not known to write: noted by noteWrites
    if (it->size() < RowsRemembered)
        it->insert(rowid);
}

int Connection::busyTimeout()
{
    return g_busyTimeout;
}

void Connection::setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

qint64 Connection::busyWaits()
{
    return g_busyWaits;
}

Connection::Connection(const QString &path) : m_path(path) {}

Connection::~Connection()
{
    close();
}

void Connection::setPath(const QString &path)
{
    close();
    m_path = path;
}

bool Connection::open()
{
    close();
    m_error = Error::None;
    m_errorText.clear();
    auto fail = [this](Error e, const QString &text, sqlite3 *db) {
        if (db)
            sqlite3_close_v2(db);
        m_error = e;
        m_errorText = text;
        TraceLog::database(text);
        return false;
    };
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists() || !info.isFile())
        return fail(Error::Missing, QStringLiteral("数据库文件不存在：%1").arg(m_path), nullptr);

    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(m_path);
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc == SQLITE_CANTOPEN ? Error::Missing : Error::Failed,
                    QStringLiteral("无法打开数据库文件：%1").arg(m_path), db);
    // Another program may hold the file: every statement, the first one
    // included, waits for it a while.
    sqlite3_busy_handler(db, waitForLock, nullptr);
    if (!applyKey(db))
        return fail(Error::Failed, QStringLiteral("无法设置数据库密钥"), db);
    // A wrong key, a damaged file or a file that is no database shows only at
    // the first read; a file locked by another program is none of these.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return fail(Error::Busy, QStringLiteral("数据库文件正被另一个程序使用，请稍后再试：%1").arg(m_path), db);
    if (rc != SQLITE_OK)
        return fail(Error::NotADatabase, QStringLiteral("数据库文件已损坏或不属于本软件：%1").arg(m_path), db);
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(Error::ReadOnly, QStringLiteral("数据库文件只读，无法写入：%1").arg(m_path), db);
    sqlite3_update_hook(db, noteRow, this);
    m_db = db;
    m_seen.clear();
    m_dataVersion = -1;
    m_hasCounters = -1;
    if (m_upgradeOnOpen) {
        const Migrations::Result r = Migrations::upgrade(*this);
        if (!r.ok()) {
            close();
            m_error = r.status == Migrations::Status::TooNew ? Error::TooNew : Error::UpgradeFailed;
            m_errorText = r.message;
            TraceLog::database(r.message);
            return false;
        }
        // An upgraded file replaced the one opened: open it.
        if (r.status == Migrations::Status::Upgraded)
            return open();
    }
    // Readers never wait for a writer, nor a writer for readers: the file
    // keeps its recent writes in a log beside it ("-wal") until they are
    // copied in. The mode stays with the file (a file refused above is left
    // as it was); a file another program holds in the older mode keeps it
    // until that program lets go.
    sqlite3_exec(m_db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
    return true;
}

void Connection::close()
{
    if (!m_db)
        return;
    clearCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_txDepth = 0;
    m_written.clear();
}

bool Connection::ensureOpen()
{
    return m_db || open();
}

void Connection::clearCache()
{
    for (const auto &c : std::as_const(m_cache))
        sqlite3_finalize(c.first);
    m_cache.clear();
    m_writes.clear();
}

void Connection::recordError(const QString &what)
{
    const int code = m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : SQLITE_OK;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        // The engine's own words stay in the run log.
        m_error = Error::Busy;
        m_errorText = busyText();
        TraceLog::database(what + QStringLiteral("：") + QString::fromUtf8(sqlite3_errmsg(m_db)));
        return;
    }
    m_error = code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Error::Damaged : Error::Failed;
    const QString engine = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    // Every window that shows this text names a damaged file in words.
    m_errorText = !m_db                     ? what
                  : m_error == Error::Damaged ? what + QStringLiteral("：数据文件已损坏（%1）").arg(engine)
                                              : what + QStringLiteral("：") + engine;
    TraceLog::database(m_errorText);
}

sqlite3_stmt *Connection::cached(const QString &sql)
{
    if (!ensureOpen())
        return nullptr;
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        sqlite3_stmt *stmt = it->first;
        it->second = ++m_useClock;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return stmt;
    }
    // A statement is checked once, when it is first prepared; the cache keeps
    // only statements that passed.
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const QByteArray u = sql.toUtf8();
    QStringList writes;
    sqlite3_set_authorizer(m_db, collectWrites, &writes);
    const int prepared = sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &stmt, &tail);
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    if (prepared != SQLITE_OK) {
        recordError(QStringLiteral("语句有误"));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {
        m_error = Error::Failed;
        m_errorText = QStringLiteral("语句为空");
        return nullptr;
    }
    if (!onlyBlanks(m_db, tail)) {
        sqlite3_finalize(stmt);
        m_error = Error::Failed;
        m_errorText = QStringLiteral("一次只能执行一条语句，其后的文字不会执行：%1").arg(QString::fromUtf8(tail).trimmed());
        return nullptr;
    }
    if (size_t(m_cache.size()) >= CacheSize) {
        // Drop the statement used longest ago.
        auto oldest = m_cache.begin();
        for (auto c = m_cache.begin(); c != m_cache.end(); ++c)
            if (c->second < oldest->second)
                oldest = c;
        m_writes.remove(oldest->first);
        sqlite3_finalize(oldest->first);
        m_cache.erase(oldest);
    }
    m_cache.insert(sql, {stmt, ++m_useClock});
    if (!writes.isEmpty())
        m_writes.insert(stmt, writes);
    return stmt;
}

sqlite3_stmt *Connection::prepare(const QString &sql, const Bindings &bindings)
{
    sqlite3_stmt *stmt = cached(sql);
    if (!stmt)
        return nullptr;
    QString error;
    if (!bindAll(stmt, bindings, true, &error)) {
        sqlite3_clear_bindings(stmt);
        m_error = Error::Failed;
        m_errorText = error;
        return nullptr;
    }
    return stmt;
}

bool Connection::check(const QString &sql, const Bindings &bindings)
{
    sqlite3_stmt *stmt = cached(sql);
    if (!stmt)
        return false;
    QString error;
    if (!bindAll(stmt, bindings, false, &error)) {
        m_error = Error::Failed;
        m_errorText = error;
        return false;
    }
    return true;
}

void Connection::noteWrites(sqlite3_stmt *stmt)
{
    const auto it = m_writes.constFind(stmt);
    if (it == m_writes.cend())
        return;
    for (const QString &t : *it)
        if (!m_written.contains(t))
            m_written.insert(t, {});
}

bool Connection::execAlone(const QString &sql, const Bindings &bindings)
{
    Transaction tx(*this);
    if (!tx.isActive())
        return false;
    if (!exec(sql, bindings))
        return false;
    // Raising the change counters inside the commit must not change what the
    // caller reads of its own statement.
    const int changed = changes();
    const qint64 inserted = sqlite3_last_insert_rowid(m_db);
    if (!tx.commit())
        return false;
    m_lastChanges = changed;
    m_lastInsert = inserted;
    return true;
}

bool Connection::exec(const QString &sql, const Bindings &bindings)
{
    sqlite3_stmt *stmt = prepare(sql, bindings);
    if (!stmt)
        return false;
    if (m_txDepth == 0 && m_writes.contains(stmt)) {
        sqlite3_clear_bindings(stmt);
        return execAlone(sql, bindings);
    }
    noteWrites(stmt);
    m_lastChanges = -1;
    m_lastInsert = -1;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        recordError(QStringLiteral("执行失败"));
    sqlite3_reset(stmt);
    return ok;
}

std::optional<SqlValue> Connection::scalar(const QString &sql, const Bindings &bindings,
                                          const QStringList &numberColumns)
{
    sqlite3_stmt *stmt = prepare(sql, bindings);
    if (!stmt)
        return std::nullopt;
    const int rc = sqlite3_step(stmt);
    std::optional<SqlValue> out;
    if (rc == SQLITE_ROW) {
        const char *decl = sqlite3_column_decltype(stmt, 0);
        const bool number = decl ? qstrnicmp(decl, "fixed4int", 9) == 0
                                 : numberColumns.contains(QString::fromUtf8(sqlite3_column_name(stmt, 0)),
                                                          Qt::CaseInsensitive);
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
            out = SqlValue();
            break;
        case SQLITE_INTEGER:
            out = number ? SqlValue(Money::fromRaw(sqlite3_column_int64(stmt, 0)))
                         : SqlValue(qint64(sqlite3_column_int64(stmt, 0)));
            break;
        case SQLITE_FLOAT:
            out = SqlValue(sqlite3_column_double(stmt, 0));
            break;
        default:
            out = SqlValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                             sqlite3_column_bytes(stmt, 0)));
        }
    } else if (rc == SQLITE_DONE) {
        out = SqlValue();
    } else {
        recordError(QStringLiteral("查询失败"));
    }
    sqlite3_reset(stmt);
    return out;
}

int Connection::changes() const
{
    if (m_lastChanges >= 0)
        return m_lastChanges;
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Connection::lastInsertId() const
{
    if (m_lastInsert >= 0)
        return m_lastInsert;
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// The outer transaction takes the write lock at once, so that a conflict with
// another program shows before anything is read; inner ones are savepoints.
bool Connection::begin()
{
    if (!ensureOpen())
        return false;
    ++m_savepointSerial;
    if (m_txDepth == 0) {
        m_written.clear();
        if (!exec(QStringLiteral("begin immediate")))
            return false;
    } else if (!exec(QStringLiteral("savepoint tx%1").arg(m_savepointSerial))) {
        return false;
    }
    ++m_txDepth;
    return true;
}

bool Connection::raiseCounters(QHash<QString, qint64> *seen)
{
    if (m_hasCounters < 0) {
        const auto n = scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'bgjs'"));
        if (!n)
            return false;
        m_hasCounters = n->toInteger() > 0 ? 1 : 0;
    }
    // A file of an older version, opened as it is, has no counters.
    if (m_hasCounters == 0)
        return true;
    // Two statements whatever the number of tables: raise, then read back.
    QStringList names(m_written.keyBegin(), m_written.keyEnd());
    names.sort();
    QStringList params;
    Bindings b;
    for (int i = 0; i < names.size(); ++i) {
        params << QStringLiteral(":t%1").arg(i);
        b.emplace_back(params.back(), names[i]);
    }
    const QString in = params.join(QStringLiteral(", "));
    if (!exec(QStringLiteral("update bgjs set js = js + 1 where bm in (%1)").arg(in), b))
        return false;
    if (sqlite3_changes(m_db) < names.size()) {
        // Tables written for the first time get their counter.
        for (const QString &t : std::as_const(names))
            if (!exec(QStringLiteral("insert into bgjs (bm, js) select :bm, 1 where not exists "
                                     "(select 1 from bgjs where bm = :bm)"),
                      {{":bm", t}}))
                return false;
    }
    sqlite3_stmt *stmt = prepare(QStringLiteral("select bm, js from bgjs where bm in (%1)").arg(in), b);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        seen->insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                     sqlite3_column_int64(stmt, 1));
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        recordError(QStringLiteral("查询失败"));
        return false;
    }
    return true;
}

bool Connection::commitOuter()
{
    // A file without the counters (one being upgraded) announces nothing.
    QHash<QString, qint64> seen;
    const bool counted = m_written.isEmpty() || raiseCounters(&seen);
    if (!counted || !exec(QStringLiteral("commit"))) {
        rollbackOuter();
        return false;
    }
    m_txDepth = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        m_seen.insert(it.key(), it.value());
    announce();
    return true;
}

void Connection::rollbackOuter()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    m_txDepth = 0;
    m_written.clear();
}

void Connection::announce()
{
    if (m_written.isEmpty())
        return;
    Change change;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        change.tables.insert(it.key());
        if (it->size() < RowsRemembered)
            change.rows.insert(it.key(), *it);
    }
    m_written.clear();
    Changes::hub().announce(change);
}

QSet<QString> Connection::changedElsewhere()
{
    QSet<QString> out;
    if (!m_db || m_txDepth > 0)
        return out;
    const auto v = scalar(QStringLiteral("pragma data_version"));
    if (!v)
        return out;
    const qint64 version = v->toInteger();
    if (version == m_dataVersion)
        return out;
    const bool first = m_dataVersion < 0;
    m_dataVersion = version;
    sqlite3_stmt *stmt = prepare(QStringLiteral("select bm, js from bgjs"), {});
    if (!stmt)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const qint64 count = sqlite3_column_int64(stmt, 1);
        auto it = m_seen.find(table);
        if (it == m_seen.end()) {
            m_seen.insert(table, count);
            if (!first)
                out.insert(table);
        } else if (*it != count) {
            *it = count;
            if (!first)
                out.insert(table);
        }
    }
    sqlite3_reset(stmt);
    return out;
}

bool Connection::createDatabase(const QString &path, QString *errorText)
{
    auto fail = [&](const QString &text, sqlite3 *db, const QString &tmp) {
        if (db)
            sqlite3_close_v2(db);
        if (!tmp.isEmpty())
            QFile::remove(tmp);
        if (errorText)
            *errorText = text;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("文件已存在，不会覆盖：%1").arg(path), nullptr, {});
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(tmp);
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("无法创建文件：%1").arg(tmp), db, tmp);
    if (!applyKey(db))
        return fail(QStringLiteral("无法设置数据库密钥"), db, tmp);
    QStringList statements{QStringLiteral("begin")};
    statements << Schema::createStatements();
    statements << QStringLiteral("pragma user_version = %1").arg(Migrations::currentVersion());
    const bool ok = [&] {
        for (const QString &s : statements)
            if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                return false;
        return true;
    }();
    if (!ok)
        return fail(QStringLiteral("建表失败：%1").arg(QString::fromUtf8(sqlite3_errmsg(db))), db, tmp);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;

    // The built-in rows go in through the ordinary engine.
    {
        Connection c(tmp);
        if (!c.open())
            return fail(c.errorText(), nullptr, tmp);
        QString seedError;
        if (!Seed::builtInRows(c, &seedError))
            return fail(seedError, nullptr, tmp);
    }
    if (QFileInfo::exists(path) || !QFile::rename(tmp, path))
        return fail(QStringLiteral("无法写入：%1").arg(path), nullptr, tmp);
    return true;
}

Transaction::Transaction(Connection &connection) : m_c(connection)
{
    m_outer = m_c.m_txDepth == 0;
    m_active = m_c.begin();
    if (m_active)
        m_name = QStringLiteral("tx%1").arg(m_c.m_savepointSerial);
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (m_outer) {
        // A failed commit is undone whole.
        m_active = false;
        return m_c.commitOuter();
    }
    const bool ok = m_c.exec(QStringLiteral("release ") + m_name);
    if (ok) {
        --m_c.m_txDepth;
        m_active = false;
    }
    return ok;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_outer) {
        m_c.rollbackOuter();
        return;
    }
    m_c.exec(QStringLiteral("rollback to ") + m_name);
    m_c.exec(QStringLiteral("release ") + m_name);
    --m_c.m_txDepth;
}
