#include "connection.h"

#include "dbkey.h"
#include "migrations.h"
#include "schema.h"
#include "seed.h"

#include "core/tracelog.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>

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

} // namespace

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
    if (!applyKey(db))
        return fail(Error::Failed, QStringLiteral("无法设置数据库密钥"), db);
    // A wrong key, a damaged file or a file that is no database shows only at
    // the first read.
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(Error::NotADatabase, QStringLiteral("数据库文件已损坏或不属于本软件：%1").arg(m_path), db);
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(Error::ReadOnly, QStringLiteral("数据库文件只读，无法写入：%1").arg(m_path), db);
    sqlite3_busy_timeout(db, 2000);
    m_db = db;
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
}

void Connection::recordError(const QString &what)
{
    const int code = m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : SQLITE_OK;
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
    if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &stmt, &tail) != SQLITE_OK) {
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
        sqlite3_finalize(oldest->first);
        m_cache.erase(oldest);
    }
    m_cache.insert(sql, {stmt, ++m_useClock});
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

bool Connection::exec(const QString &sql, const Bindings &bindings)
{
    sqlite3_stmt *stmt = prepare(sql, bindings);
    if (!stmt)
        return false;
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
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Connection::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool Connection::begin()
{
    if (!ensureOpen())
        return false;
    ++m_savepointSerial;
    if (!exec(QStringLiteral("savepoint tx%1").arg(m_savepointSerial)))
        return false;
    ++m_txDepth;
    return true;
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
    m_c.exec(QStringLiteral("rollback to ") + m_name);
    m_c.exec(QStringLiteral("release ") + m_name);
    --m_c.m_txDepth;
    m_active = false;
}
