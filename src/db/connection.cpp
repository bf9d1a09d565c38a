/*
 * Wraps a file or server Engine for the rest of the program. Statements go through cached(), which
 * reconnects a lost server outside a transaction and keeps up to 48 prepared statements, dropping
 * the least recently used. prepare() binds and notes the tables a statement writes; noteRow
 * collects row ids. exec() runs a lone write in a transaction of its own. On the outer commit the
 * bgjs counters of the written tables are raised and the change is announced through
 * Changes::hub(); changedElsewhere() compares those counters with m_seen to spot other programs'
 * commits. Transaction drives begin(), commitOuter() and rollbackOuter() and keeps m_txDepth in
 * step.
 */
#include "connection.h"

#include "changes.h"
#include "engine.h"
#include "migrations.h"
#include "seed.h"

#include "core/tracelog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <algorithm>

namespace {

constexpr size_t CacheSize = 48;

int g_busyTimeout = 5000;
// Set by loseNextCommitAnswer(); the next outer commit that succeeds clears it and then behaves as
// if its answer was lost.
bool g_loseNextCommitAnswer = false;

// Above this many rows of one table, a change names the table alone.
constexpr int RowsRemembered = 1000;

} // namespace

bool Connection::unannounced(const QString &table)
{
    // Tables listed here, the counter table among them, are never noted, so a commit neither
    // raises a counter for them nor announces them.
    return table == u"bgjs" || table == u"syj" || table.startsWith(u"sqlite_");
}

bool Connection::isServerSource(const QString &source)
{
    return source.startsWith(u"postgresql://") || source.startsWith(u"postgres://");
}

void Connection::noteRow(const char *table, qint64 id)
{
    const QString t = QString::fromUtf8(table);
    if (unannounced(t))
        return;
    auto it = m_written.find(t);
    if (it == m_written.end())
        return; // a table the statement was not known to write: noted by noteWrites
    // The set stops growing at 1000 ids; announce() then names the table alone, since its size is
    // no longer below RowsRemembered.
    if (it->size() < RowsRemembered)
        it->insert(id);
}

// Attempt 3, for example, sleeps between 15 and 72 ms (5..24 times 3).
void Connection::pauseBeforeRetry(int attempt)
{
    // A few milliseconds, different for each till, so that two postings
    // that met do not meet again at once.
    QThread::msleep(quint64(QRandomGenerator::global()->bounded(5, 25) * attempt));
}

int Connection::busyTimeout()
{
    return g_busyTimeout;
}

void Connection::setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

Connection::Connection(const QString &path) : m_path(path) {}

Connection::~Connection()
{
    close();
}

void Connection::setPath(const QString &path)
{
    // Drops the engine and its cached statements; the next use reopens at the new path.
    close();
    m_path = path;
}

// Failures routed here also go to the run log; places that must stay out of it set m_error
// directly.
void Connection::fail(Error kind, const QString &text)
{
    m_error = kind;
    m_errorText = text;
    TraceLog::database(text);
}

bool Connection::open()
{
    close();
    m_error = Error::None;
    m_errorText.clear();
    std::unique_ptr<Engine> engine = isServer() ? Engines::server(m_path) : Engines::file(m_path, m_reader);
    Engine::Failure failure;
    if (!engine->open(&failure)) {
        fail(failure.kind, failure.text);
        return false;
    }
    // An empty database on a server is the shop's new one: the first
    // program that connects to it creates the tables and built-in rows
    // (another doing the same at that moment wins, and this one uses them).
    if (isServer() && m_upgradeOnOpen && engine->tableCount() == 0) {
        // Released first because createDatabase opens its own connection to the same source.
        engine.reset();
        QString error;
        if (!createDatabase(m_path, &error)) {
            // Creation may fail because another program made the tables first; a second connection
            // that skips this step and finds tables confirms that, and the open below uses them.
            Connection again(m_path);
            again.setUpgradeOnOpen(false);
            if (!again.open() || again.tableCount() == 0) {
                fail(Error::Failed, QStringLiteral("无法在服务器上建立数据库：%1").arg(error));
                return false;
            }
        }
        return open();
    }
    // Every row id the engine reports goes into m_written through noteRow.
    engine->setRowObserver([this](const char *table, qint64 id) { noteRow(table, id); });
    m_engine = std::move(engine);
    // With the counters forgotten and the version at -1, the first changedElsewhere() after
    // opening only learns them; m_hasCounters -1 means not yet looked up.
    m_seen.clear();
    m_dataVersion = -1;
    m_hasCounters = -1;
    if (m_upgradeOnOpen) {
        const Migrations::Result r = Migrations::upgrade(*this);
        if (!r.ok()) {
            close();
            fail(r.status == Migrations::Status::TooNew ? Error::TooNew : Error::UpgradeFailed, r.message);
            return false;
        }
        // An upgraded file replaced the one opened: open it.
        if (r.status == Migrations::Status::Upgraded)
            return open();
    }
    // Reached only once no further upgrade or reopen is pending.
    m_engine->afterOpen();
    return true;
}

void Connection::close()
{
    if (!m_engine)
        return;
    clearCache();
    m_engine.reset();
    // Dropping the engine ends any transaction, so depth and noted writes are reset with it.
    m_txDepth = 0;
    m_written.clear();
}

bool Connection::ensureOpen()
{
    return m_engine || open();
}

bool Connection::copyTo(const QString &target)
{
    if (!ensureOpen())
        return false;
    // Refused inside a transaction; unlike fail(), this is not written to the run log.
    if (m_txDepth > 0) {
        m_error = Error::Failed;
        m_errorText = QStringLiteral("事务未结束，不能复制数据库");
        return false;
    }
    Engine::Failure failure;
    if (!m_engine->copyTo(target, &failure)) {
        fail(failure.kind, failure.text);
        return false;
    }
    return true;
}

int Connection::schemaVersion()
{
    return ensureOpen() ? m_engine->schemaVersion() : -1;
}

QString Connection::schemaVersionStatement(int version) const
{
    if (m_engine)
        return m_engine->schemaVersionStatement(version);
    return QStringLiteral("pragma user_version = %1").arg(version);
}

int Connection::tableCount()
{
    return ensureOpen() ? m_engine->tableCount() : -1;
}

bool Connection::hasTable(const QString &table)
{
    return ensureOpen() && m_engine->hasTable(table);
}

std::optional<QString> Connection::integrityCheck(bool full)
{
    if (!ensureOpen())
        return std::nullopt;
    auto out = m_engine->integrityCheck(full);
    if (!out)
        recordError(QStringLiteral("检查失败"));
    return out;
}

std::optional<QString> Connection::rootCheck()
{
    if (!ensureOpen())
        return std::nullopt;
    auto out = m_engine->rootCheck();
    if (!out)
        recordError(QStringLiteral("检查失败"));
    return out;
}

void Connection::interrupt()
{
    if (m_engine)
        m_engine->interrupt();
}

void Connection::clearCache()
{
    m_cache.clear();
}

void Connection::recordError(const QString &what)
{
    if (!m_engine) {
        fail(Error::Failed, what);
        return;
    }
    const Engine::Failure f = m_engine->lastError(what);
    m_error = f.kind;
    m_errorText = f.text;
    // Conflicts reported by the engine are counted across the connection's life.
    if (f.conflict)
        ++m_conflicts;
    // A busy result stays out of the run log.
    if (f.kind != Error::Busy)
        TraceLog::database(f.text);
}

Statement *Connection::cached(const QString &sql)
{
    // A server that went away and came back: the next statement outside a
    // transaction connects again (one inside a transaction fails with it).
    if (m_engine && m_txDepth == 0 && m_engine->lost()) {
        TraceLog::database(QStringLiteral("与数据库服务器的连接已断开，重新连接"));
        close();
    }
    if (!ensureOpen())
        return nullptr;
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) {
        // A hit gets a new clock stamp and is reset so it runs from the start.
        it->second.second = ++m_useClock;
        it->second.first->reset();
        return it->second.first.get();
    }
    // A statement is checked once, when it is first prepared; the cache keeps
    // only statements that passed.
    Engine::Failure failure;
    std::unique_ptr<Statement> stmt = m_engine->prepare(sql, &failure);
    if (!stmt) {
        m_error = failure.kind;
        m_errorText = failure.text;
        if (failure.kind != Error::Busy)
            TraceLog::database(failure.text);
        return nullptr;
    }
    // With 48 cached, a 49th new statement evicts the one with the smallest stamp, found by a
    // linear scan.
    if (size_t(m_cache.size()) >= CacheSize) {
        // Drop the statement used longest ago.
        auto oldest = m_cache.begin();
        for (auto c = m_cache.begin(); c != m_cache.end(); ++c)
            if (c->second.second < oldest->second.second)
                oldest = c;
        m_cache.erase(oldest);
    }
    Statement *out = stmt.get();
    m_cache.emplace(sql, std::make_pair(std::move(stmt), ++m_useClock));
    return out;
}

Statement *Connection::prepare(const QString &sql, const Bindings &bindings)
{
    Statement *stmt = cached(sql);
    if (!stmt)
        return nullptr;
    QString error;
    if (!stmt->bind(bindings, true, &error)) {
        // Reset so the cached statement starts over at its next use.
        stmt->reset();
        m_error = Error::Failed;
        m_errorText = error;
        return nullptr;
    }
    // Noted before the statement runs, so a table it can write is noted even when no row changes.
    noteWrites(stmt);
    return stmt;
}

bool Connection::check(const QString &sql, const Bindings &bindings)
{
    Statement *stmt = cached(sql);
    if (!stmt)
        return false;
    QString error;
    // Unlike prepare(), a failed bind is neither reset nor logged and no writes are noted.
    if (!stmt->bind(bindings, false, &error)) {
        m_error = Error::Failed;
        m_errorText = error;
        return false;
    }
    return true;
}

// Only tables not yet present get an empty set, so ids noteRow gathered earlier in the transaction
// are kept.
void Connection::noteWrites(const Statement *stmt)
{
    // Outside a transaction a write runs in one of its own (exec), which
    // notes it again.
    for (const QString &t : stmt->writes())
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
    const qint64 inserted = m_engine->lastInsertId();
    if (!tx.commit())
        return false;
    // changes() and lastInsertId() prefer these stored values over the engine's, which the commit
    // moved on.
    m_lastChanges = changed;
    m_lastInsert = inserted;
    return true;
}

bool Connection::exec(const QString &sql, const Bindings &bindings)
{
    // Outside a transaction a writing statement is only checked here, then run by execAlone so its
    // write is counted and announced; reads run directly below.
    if (m_txDepth == 0) {
        Statement *probe = cached(sql);
        if (!probe)
            return false;
        if (!probe->writes().isEmpty()) {
            // Checked, not bound: the transaction of its own binds it.
            QString error;
            if (!probe->bind(bindings, false, &error)) {
                m_error = Error::Failed;
                m_errorText = error;
                return false;
            }
            return execAlone(sql, bindings);
        }
    }
    Statement *stmt = prepare(sql, bindings);
    if (!stmt)
        return false;
    // -1 lets changes() and lastInsertId() ask the engine, which now reflects this statement.
    m_lastChanges = -1;
    m_lastInsert = -1;
    Statement::Step step;
    // Rows a statement returns are stepped through and dropped; only Done counts as success.
    while ((step = stmt->step()) == Statement::Step::Row) {
    }
    const bool ok = step == Statement::Step::Done;
    if (!ok)
        recordError(QStringLiteral("执行失败"));
    stmt->reset();
    return ok;
}

std::optional<SqlValue> Connection::scalar(const QString &sql, const Bindings &bindings,
                                          const QStringList &numberColumns)
{
    Statement *stmt = prepare(sql, bindings);
    if (!stmt)
        return std::nullopt;
    std::optional<SqlValue> out;
    switch (stmt->step()) {
    case Statement::Step::Row: {
        // The engine's own amount flag for the column wins when known; otherwise a column named in
        // numberColumns, in any case, is read as a number.
        const bool number =
            stmt->tableAmount(0).value_or(numberColumns.contains(stmt->columnName(0), Qt::CaseInsensitive));
        out = stmt->value(0, number);
        break;
    }
    case Statement::Step::Done:
        // No row gives an empty SqlValue, distinct from nullopt, which means failure.
        out = SqlValue();
        break;
    case Statement::Step::Failed:
        recordError(QStringLiteral("查询失败"));
        break;
    }
    stmt->reset();
    return out;
}

std::optional<std::vector<std::vector<SqlValue>>> Connection::rows(const QString &sql, const Bindings &bindings,
                                                                   int limit)
{
    Statement *stmt = prepare(sql, bindings);
    if (!stmt)
        return std::nullopt;
    const int n = stmt->columnCount();
    std::vector<std::vector<SqlValue>> out;
    Statement::Step step = Statement::Step::Done;
    // Reading stops at limit rows without error; step is then Row, not Failed.
    while (int(out.size()) < limit && (step = stmt->step()) == Statement::Step::Row) {
        std::vector<SqlValue> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(stmt->value(i, stmt->tableAmount(i).value_or(false)));
        out.push_back(std::move(row));
    }
    if (step == Statement::Step::Failed)
        recordError(QStringLiteral("查询失败"));
    stmt->reset();
    if (step == Statement::Step::Failed)
        return std::nullopt;
    return out;
}

int Connection::changes() const
{
    if (m_lastChanges >= 0)
        return m_lastChanges;
    return m_engine ? m_engine->changes() : 0;
}

qint64 Connection::lastInsertId() const
{
    if (m_lastInsert >= 0)
        return m_lastInsert;
    return m_engine ? m_engine->lastInsertId() : 0;
}

// The outer transaction takes the write lock at once where the engine can,
// so that a conflict with another program shows before anything is read;
// inner ones are savepoints.
bool Connection::begin()
{
    if (!ensureOpen())
        return false;
    // Raised on every begin, so nested savepoints get distinct names and Transaction reads the
    // value right after to name its own.
    ++m_savepointSerial;
    if (m_txDepth == 0) {
        // A new outer transaction starts with no noted writes.
        m_written.clear();
        if (!exec(m_engine->beginStatement()))
            return false;
    } else if (!exec(QStringLiteral("savepoint tx%1").arg(m_savepointSerial))) {
        return false;
    }
    // Depth rises only after the begin or savepoint statement succeeded.
    ++m_txDepth;
    return true;
}

bool Connection::raiseCounters(QHash<QString, qint64> *seen)
{
    // Looked up once per open and kept as 1 or 0.
    if (m_hasCounters < 0)
        m_hasCounters = m_engine->hasTable(QStringLiteral("bgjs")) ? 1 : 0;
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
    // Names {a, b} bind :t0=a and :t1=b into "bm in (:t0, :t1)"; every written table's counter
    // rises in one update.
    if (!exec(QStringLiteral("update bgjs set js = js + 1 where bm in (%1)").arg(in), b))
        return false;
    // Fewer changed rows than names means some table has no counter row yet; the insert skips
    // names that already have one.
    if (m_engine->changes() < names.size()) {
        // Tables written for the first time get their counter.
        for (const QString &t : std::as_const(names))
            if (!exec(QStringLiteral("insert into bgjs (bm, js) select :bm, 1 where not exists "
                                     "(select 1 from bgjs where bm = :bm)"),
                      {{":bm", t}}))
                return false;
    }
    Statement *stmt = prepare(QStringLiteral("select bm, js from bgjs where bm in (%1)").arg(in), b);
    if (!stmt)
        return false;
    Statement::Step step;
    while ((step = stmt->step()) == Statement::Step::Row)
        seen->insert(stmt->value(0, false).toText(), stmt->value(1, false).toInteger());
    stmt->reset();
    if (step != Statement::Step::Done) {
        recordError(QStringLiteral("查询失败"));
        return false;
    }
    return true;
}

bool Connection::commitOuter()
{
    // A file without the counters (one being upgraded) announces nothing.
    QHash<QString, qint64> seen;
    // Counters are raised inside the transaction, so they commit together with the data; with
    // nothing written there is nothing to count.
    const bool counted = m_written.isEmpty() || raiseCounters(&seen);
    const QString notice = m_written.isEmpty() ? QString() : m_engine->commitNotice();
    const bool noticed = notice.isEmpty() || exec(notice);
    QString key;
    const QString keyStatement = m_written.isEmpty() ? QString() : m_engine->commitKeyStatement();
    if (!keyStatement.isEmpty()) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!exec(keyStatement, {{":jm", key}}))
            key.clear();
    }
    // Commit runs only when every earlier step succeeded, the engine reports no failed transaction
    // and, where the engine wants a key, one was written.
    const bool ready = counted && noticed && !m_engine->transactionFailed() && (keyStatement.isEmpty() || !key.isEmpty());
    bool committed = ready && exec(QStringLiteral("commit"));
    if (committed && g_loseNextCommitAnswer) {
        // The test seam: the commit happened, its answer is taken as lost.
        g_loseNextCommitAnswer = false;
        committed = false;
        m_error = Error::Lost;
        m_errorText = lostText();
        m_engine->setLost();
    }
    if (!committed) {
        // A lost answer is pursued only when commit was actually tried and a key exists to look
        // up.
        const bool lost = ready && m_error == Error::Lost && !key.isEmpty();
        // Copied because rollbackOuter() clears m_written and committedAfterAll() restores it for
        // the announcement.
        const QHash<QString, QSet<qint64>> written = m_written;
        rollbackOuter();
        // The commit's answer was lost with the connection: whether it
        // happened is asked of the database once it answers again, so that
        // a posting that was saved is never reported failed (and done twice).
        if (!lost || !committedAfterAll(key, written))
            return false;
    }
    m_txDepth = 0;
    // The counters this program just raised join m_seen, so changedElsewhere() will not report its
    // own commit as another program's.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        m_seen.insert(it.key(), it.value());
    announce();
    return true;
}

void Connection::rollbackOuter()
{
    if (m_engine)
        m_engine->rollbackNow();
    m_txDepth = 0;
    m_written.clear();
}

bool Connection::committedAfterAll(const QString &key, const QHash<QString, QSet<qint64>> &written)
{
    const QString lookup = m_engine ? m_engine->commitKeyLookup() : QString();
    // The lost connection is dropped and a fresh one opened before asking.
    close();
    if (lookup.isEmpty() || !open())
        return false;
    const auto n = scalar(lookup, {{":jm", key}});
    // Anything but a count of 1 means the commit did not happen; Lost stays the error only when
    // the lookup itself answered.
    if (!n || n->toInteger() != 1) {
        if (n) {
            m_error = Error::Lost;
            m_errorText = lostText();
        }
        return false;
    }
    TraceLog::database(QStringLiteral("提交的应答丢失，重新连接后查到已保存：%1").arg(key));
    m_error = Error::None;
    m_errorText.clear();
    m_written = written;
    return true;
}

void Connection::loseNextCommitAnswer()
{
    g_loseNextCommitAnswer = true;
}

void Connection::announce()
{
    if (m_written.isEmpty())
        return;
    Change change;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it) {
        change.tables.insert(it.key());
        // A table with 1000 noted ids gets no row set, which tells listeners its rows are unknown.
        if (it->size() < RowsRemembered)
            change.rows.insert(it.key(), *it);
    }
    m_written.clear();
    Changes::hub().announce(change);
}

QSet<QString> Connection::changedElsewhere()
{
    QSet<QString> out;
    if (!m_engine || m_txDepth > 0)
        return out;
    const qint64 version = m_engine->changeMark();
    // A mark below zero means the engine cannot tell; an unchanged mark skips reading bgjs.
    if (version < 0 || version == m_dataVersion)
        return out;
    // The first look after opening only learns the counters and reports nothing.
    const bool first = m_dataVersion < 0;
    m_dataVersion = version;
    Statement *stmt = prepare(QStringLiteral("select bm, js from bgjs"), {});
    if (!stmt)
        return out;
    while (stmt->step() == Statement::Step::Row) {
        const QString table = stmt->value(0, false).toText();
        const qint64 count = stmt->value(1, false).toInteger();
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
    stmt->reset();
    return out;
}

bool Connection::createDatabase(const QString &path, QString *errorText)
{
    // Every failure removes the temporary file, if any, and hands back the message.
    auto failWith = [&](const QString &text, const QString &tmp) {
        if (!tmp.isEmpty())
            QFile::remove(tmp);
        if (errorText)
            *errorText = text;
        return false;
    };
    if (isServerSource(path)) {
        QString error;
        if (!Engines::createServer(path, &error))
            return failWith(error, {});
        Connection c(path);
        if (!c.open())
            return failWith(c.errorText(), {});
        if (!Seed::builtInRows(c, &error))
            return failWith(error, {});
        return true;
    }
    // An existing file is never overwritten.
    if (QFileInfo::exists(path))
        return failWith(QStringLiteral("文件已存在，不会覆盖：%1").arg(path), {});
    // Built under path plus ".new" and renamed at the end, so path never names a half-built file;
    // a leftover from an earlier attempt goes first.
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    QString error;
    if (!Engines::createFile(tmp, &error))
        return failWith(error, tmp);
    // The built-in rows go in through the ordinary engine.
    {
        // This scope closes the connection before the rename below.
        Connection c(tmp);
        if (!c.open())
            return failWith(c.errorText(), tmp);
        if (!Seed::builtInRows(c, &error))
            return failWith(error, tmp);
    }
    // Checked again in case path appeared while the file was built.
    if (QFileInfo::exists(path) || !QFile::rename(tmp, path))
        return failWith(QStringLiteral("无法写入：%1").arg(path), tmp);
    return true;
}

Transaction::Transaction(Connection &connection) : m_c(connection)
{
    // Whether this is the outer transaction is decided before begin() raises the depth.
    m_outer = m_c.m_txDepth == 0;
    m_active = m_c.begin();
    if (m_active)
        m_name = QStringLiteral("tx%1").arg(m_c.m_savepointSerial);
}

Transaction::~Transaction()
{
    // A transaction left without commit is rolled back.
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
    // An inner commit releases its savepoint; its noted writes stay in m_written for the outer
    // commit.
    const bool ok = m_c.exec(QStringLiteral("release ") + m_name);
    if (ok) {
        // After a failed release the transaction stays active, so the destructor rolls it back.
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
    // Rolling back to a savepoint keeps it open, so it is released too; both results are ignored
    // and the depth drops regardless.
    m_c.exec(QStringLiteral("rollback to ") + m_name);
    m_c.exec(QStringLiteral("release ") + m_name);
    --m_c.m_txDepth;
}
