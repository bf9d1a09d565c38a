// The encrypted file: SQLCipher through its C API.
#include "engine.h"

#include "dbkey.h"
#include "migrations.h"
#include "schema.h"

#include "core/tracelog.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

// Defined before the header so that it declares sqlite3_key and the other encryption calls.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// Settings that every open of the file must repeat right after the key.
bool applyKey(sqlite3 *db)
{
    // The same key serves every file the program opens, creates or copies to, because all of them
    // go through applyKey.
    const QByteArray key = databaseKey();
    // The key is handed over as bytes with its size. A wrong key is not noticed here: it shows
    // only at the first read of the file.
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        return false;
    // The page size has to match the one the file was written with. Opening, creating and copying
    // all set 4096 here, so every file of the program agrees.
    return sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// True when `tail`, the text after a prepared statement, holds nothing but
// blanks, comments and semicolons.
bool onlyBlanks(sqlite3 *db, const char *tail)
{
    // A null or empty tail means nothing followed the statement.
    if (!tail || !*tail)
        return true;
    sqlite3_stmt *rest = nullptr;
    // Preparing the rest gives no statement when only blanks, comments or semicolons remain. A
    // real statement, or text that fails to prepare, counts as not blank.
    const int rc = sqlite3_prepare_v2(db, tail, -1, &rest, &tail);
    const bool blank = rc == SQLITE_OK && !rest;
    sqlite3_finalize(rest);
    return blank;
}

// Counts lock waits across every file connection of the process. It is atomic because the wait
// handler may run on several threads; Connection::busyWaits reads it.
std::atomic<qint64> g_busyWaits{0};

// Waits for another program's lock: short sleeps, growing to 20 ms, until the
// timeout has passed. Each wait is counted.
int waitForLock(void *, int attempt)
{
    // Each attempt sleeps one step longer, until the last step of 20 ms repeats.
    static const int steps[] = {1, 2, 5, 10, 15, 20};
    constexpr int count = int(sizeof steps / sizeof steps[0]);
    const int timeout = Connection::busyTimeout();
    // Worked example with a 50 ms timeout: attempts 0 to 5 have waited 0, 1, 3, 8, 18 and 33 ms
    // and sleep 1, 2, 5, 10, 15 and then 17 ms (capped by the time left). Attempt 6 has waited 53
    // ms and gives up.
    int waited = 0;
    for (int i = 0; i < attempt; ++i)
        waited += steps[std::min(i, count - 1)];
    // Returning 0 makes the statement fail as busy.
    if (waited >= timeout)
        return 0;
    // Counted once per statement that had to wait, not once per sleep.
    if (attempt == 0)
        ++g_busyWaits;
    const int ms = std::min(steps[std::min(attempt, count - 1)], timeout - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
}

// While a statement is prepared: the tables it inserts into, updates or
// deletes from.
int collectWrites(void *out, int action, const char *table, const char *, const char *database, const char *)
{
    // Temporary tables are this connection's own: nobody else sees them.
    if (database && qstrcmp(database, "temp") == 0)
        return SQLITE_OK;
    // Each write action is passed the table's name. Names are lowered so that one table written in
    // two spellings is listed once.
    if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && table) {
        auto *list = static_cast<QStringList *>(out);
        const QString t = QString::fromUtf8(table).toLower();
        if (!Connection::unannounced(t) && !list->contains(t))
            list->append(t);
    }
    // Only records the writes and never refuses an action.
    return SQLITE_OK;
}

// Wraps a prepared SQLite statement. It owns the handle and finalizes it when destroyed.
class FileStatement final : public Statement
{
public:
    FileStatement(sqlite3_stmt *stmt, QStringList writes) : m_stmt(stmt) { m_writes = std::move(writes); }
    ~FileStatement() override { sqlite3_finalize(m_stmt); }

    bool bind(const Bindings &bindings, bool assign, QString *error) override
    {
        const int count = sqlite3_bind_parameter_count(m_stmt);
        // Parameter indexes run from 1 to count, so slot 0 stays unused and the array has count +
        // 1 entries.
        QVarLengthArray<char, 32> bound(count + 1);
        std::fill(bound.begin(), bound.end(), char(0));
        for (const auto &[name, value] : bindings) {
            // A name given without a colon gets one, so "zl" and ":zl" both bind the parameter
            // ":zl".
            const QByteArray n = name.startsWith(u':') ? name.toUtf8() : (u':' + name).toUtf8();
            const int idx = sqlite3_bind_parameter_index(m_stmt, n.constData());
            // Index 0 means that the statement has no parameter of that name.
            if (idx == 0) {
                *error = QStringLiteral("语句中没有参数 %1").arg(QString::fromUtf8(n));
                return false;
            }
            // A name bound twice is marked again; when assigning, the later value replaces the
            // earlier one.
            bound[idx] = 1;
            // A pass without assign only checks the names: nothing is bound.
            if (!assign)
                continue;
            int rc;
            if (auto t = value.textPtr()) {
                // A NUL ends a text for the engine's comparisons: "ab\0cd" would
                // find and store "ab". No text of the shop holds one; it goes.
                const QByteArray u = t->contains(QChar(0)) ? QString(*t).remove(QChar(0)).toUtf8() : t->toUtf8();
                // SQLITE_TRANSIENT makes the engine copy the bytes, because u goes away at the end
                // of this block.
                rc = sqlite3_bind_text(m_stmt, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            } else if (auto m = value.moneyPtr()) {
                if (!m->isValid()) {
                    *error = QStringLiteral("参数 %1 不是有效的数值").arg(QString::fromUtf8(n));
                    return false;
                }
                // An amount is stored as its raw scaled integer, and store and value read an
                // INTEGER column back as that raw value.
                rc = sqlite3_bind_int64(m_stmt, idx, m->raw());
            } else if (auto i = value.integerPtr()) {
                rc = sqlite3_bind_int64(m_stmt, idx, *i);
            } else if (auto r = value.realPtr()) {
                rc = sqlite3_bind_double(m_stmt, idx, *r);
            } else {
                rc = sqlite3_bind_null(m_stmt, idx);
            }
            if (rc != SQLITE_OK) {
                *error = QStringLiteral("无法绑定参数 %1").arg(QString::fromUtf8(n));
                return false;
            }
        }
        // Without this check, a parameter left unbound would run as NULL without any error.
        for (int i = 1; i <= count; ++i) {
            if (!bound[i]) {
                const char *name = sqlite3_bind_parameter_name(m_stmt, i);
                *error = QStringLiteral("参数 %1 没有绑定值").arg(name ? QString::fromUtf8(name) : QStringLiteral("?"));
                return false;
            }
        }
        return true;
    }

    void reset() override
    {
        // Resetting leaves the bindings in place. Clearing them afterwards sets every parameter
        // back to NULL, so no value carries over into the next run.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    Step step() override
    {
        // Every error code, busy after waiting included, becomes Failed; the engine's lastError
        // then gives the reason.
        switch (sqlite3_step(m_stmt)) {
        case SQLITE_ROW:
            return Step::Row;
        case SQLITE_DONE:
            return Step::Done;
        default:
            return Step::Failed;
        }
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

    std::optional<bool> tableAmount(int column) const override
    {
        // The declared type is null for an expression column.
        const char *decl = sqlite3_column_decltype(m_stmt, column);
        if (!decl)
            return std::nullopt;
        // Only the first nine characters are compared, ignoring case, so any declared type that
        // begins with fixed4int counts as an amount.
        return qstrnicmp(decl, "fixed4int", 9) == 0;
    }

    void store(RowStore &rows, int col, bool number) const override
    {
        // The switch follows the type stored in this row's field, not the column's declared type.
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL:
            rows.addNull();
            return;
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(m_stmt, col);
            number ? rows.addMoney(v) : rows.addInteger(v);
            return;
        }
        case SQLITE_FLOAT:
            // An average of amounts: the amount to the nearest unit of the
            // scaled integer, as on the server.
            if (number)
                rows.addMoney(qint64(std::llround(sqlite3_column_double(m_stmt, col))));
            else
                rows.addReal(sqlite3_column_double(m_stmt, col));
            return;
        // Covers text and blobs alike; both are read as text.
        default: {
            // The text is fetched before its byte count, so the count is that of the UTF-8 text.
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
            const int bytes = sqlite3_column_bytes(m_stmt, col);
            if (number) {
                // Text that parses as an amount becomes an amount. Any other text is kept as text,
                // even when an amount was asked for.
                const Money m = Money::parse(QString::fromUtf8(t, bytes));
                if (m.isValid()) {
                    rows.addMoney(m.raw());
                    return;
                }
            }
            rows.addText(t, bytes);
        }
        }
    }

    SqlValue value(int col, bool number) const override
    {
        switch (sqlite3_column_type(m_stmt, col)) {
        case SQLITE_NULL:
            return SqlValue();
        case SQLITE_INTEGER:
            return number ? SqlValue(Money::fromRaw(sqlite3_column_int64(m_stmt, col)))
                          : SqlValue(qint64(sqlite3_column_int64(m_stmt, col)));
        case SQLITE_FLOAT:
            if (number)
                return SqlValue(Money::fromRaw(qint64(std::llround(sqlite3_column_double(m_stmt, col)))));
            return SqlValue(sqlite3_column_double(m_stmt, col));
        default:
            // Unlike store, text is returned as text even when an amount is asked for.
            return SqlValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                                              sqlite3_column_bytes(m_stmt, col)));
        }
    }

private:
    sqlite3_stmt *m_stmt;
};

// The update hook's callback is declared here and defined after FileEngine, because it needs the
// complete class.
void noteRow(void *self, int, const char *, const char *table, long long rowid);

// One connection to the encrypted file. It stays unusable until open succeeds; after that, prepare
// hands out statements and the update hook reports each written row to the observer.
class FileEngine final : public Engine
{
public:
    FileEngine(const QString &path, bool reader) : m_path(path), m_reader(reader) {}
    ~FileEngine() override
    {
        // close_v2 lets statements that are still alive be finalized after the engine is gone.
        if (m_db)
            sqlite3_close_v2(m_db);
    }

    bool open(Failure *failure) override
    {
        // Every failure closes the half-opened handle. m_db stays null until all checks have
        // passed.
        auto fail = [&](Connection::Error e, const QString &text, sqlite3 *db) {
            if (db)
                sqlite3_close_v2(db);
            failure->kind = e;
            failure->text = text;
            return false;
        };
        const QFileInfo info(m_path);
        // Checked before opening, so that a missing path or a directory gets the Missing kind and
        // its own message.
        if (m_path.isEmpty() || !info.exists() || !info.isFile())
            return fail(Connection::Error::Missing, QStringLiteral("数据库文件不存在：%1").arg(m_path), nullptr);

        sqlite3 *db = nullptr;
        const QByteArray p = QFile::encodeName(m_path);
        // There is no create flag: a missing file is never created here.
        int rc = sqlite3_open_v2(p.constData(), &db, m_reader ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc == SQLITE_CANTOPEN ? Connection::Error::Missing : Connection::Error::Failed,
                        QStringLiteral("无法打开数据库文件：%1").arg(m_path), db);
        // Another program may hold the file: every statement, the first one
        // included, waits for it a while.
        sqlite3_busy_handler(db, waitForLock, nullptr);
        // The key has to come before any statement reads the file.
        if (!applyKey(db))
            return fail(Connection::Error::Failed, QStringLiteral("无法设置数据库密钥"), db);
        if (m_reader) {
            // The log files beside the file belong to the program's own
            // connection: a reader that closes last never removes them (the
            // file may have been replaced meanwhile, and the names then
            // stand for the new file's log).
            int persist = 1;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
        // A wrong key, a damaged file or a file that is no database shows only at
        // the first read; a file locked by another program is none of these.
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return fail(Connection::Error::Busy,
                        QStringLiteral("数据库文件正被另一个程序使用，请稍后再试：%1").arg(m_path), db);
        if (rc != SQLITE_OK)
            return fail(Connection::Error::NotADatabase,
                        QStringLiteral("数据库文件已损坏或不属于本软件：%1").arg(m_path), db);
        // Read-write was asked for, but the engine opened the file read-only (for example, because
        // of its permissions).
        if (!m_reader && sqlite3_db_readonly(db, "main") == 1)
            return fail(Connection::Error::ReadOnly, QStringLiteral("数据库文件只读，无法写入：%1").arg(m_path), db);
        // The hook receives this engine, so the engine has to outlive the handle; the destructor
        // closes it.
        sqlite3_update_hook(db, noteRow, this);
        m_db = db;
        return true;
    }

    void afterOpen() override
    {
        // Readers never wait for a writer, nor a writer for readers: the file
        // keeps its recent writes in a log beside it ("-wal") until they are
        // copied in. The mode stays with the file; a file another program
        // holds in the older mode keeps it until that program lets go.
        // An empty file is no database of ours: it stays empty.
        if (!m_reader && tableCount() > 0)
            sqlite3_exec(m_db, "pragma journal_mode = wal", nullptr, nullptr, nullptr);
    }

    std::unique_ptr<Statement> prepare(const QString &sql, Failure *failure) override
    {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const QByteArray u = sql.toUtf8();
        QStringList writes;
        // The authorizer runs while the statement is being prepared. It is set only around this
        // call, so it records this statement's writes into the local list and is removed before
        // the list goes away.
        sqlite3_set_authorizer(m_db, collectWrites, &writes);
        const int prepared = sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &stmt, &tail);
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        if (prepared != SQLITE_OK) {
            *failure = lastError(QStringLiteral("语句有误"));
            // On failure the statement handle may be null; finalizing null does nothing.
            sqlite3_finalize(stmt);
            return nullptr;
        }
        // Text that holds only blanks or comments prepares without error but gives no statement.
        if (!stmt) {
            *failure = {Connection::Error::Failed, QStringLiteral("语句为空")};
            return nullptr;
        }
        // Refused rather than running only the first statement and quietly dropping the rest.
        if (!onlyBlanks(m_db, tail)) {
            sqlite3_finalize(stmt);
            *failure = {Connection::Error::Failed,
                        QStringLiteral("一次只能执行一条语句，其后的文字不会执行：%1")
                            .arg(QString::fromUtf8(tail).trimmed())};
            return nullptr;
        }
        return std::make_unique<FileStatement>(stmt, std::move(writes));
    }

    Failure lastError(const QString &what) override
    {
        // Extended codes keep the primary code in their low byte; for example, a busy-recovery
        // code still counts as busy.
        const int code = m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : SQLITE_OK;
        const QString engine = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            // The engine's own words stay in the run log.
            TraceLog::database(what + QStringLiteral("：") + engine);
            // The user sees the connection's common busy text.
            return {Connection::Error::Busy, Connection::busyText()};
        }
        Failure f;
        f.kind = code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Connection::Error::Damaged
                                                                 : Connection::Error::Failed;
        // Every window that shows this text names a damaged file in words.
        f.text = !m_db                                      ? what
                 : f.kind == Connection::Error::Damaged ? what + QStringLiteral("：数据文件已损坏（%1）").arg(engine)
                                                        : what + QStringLiteral("：") + engine;
        return f;
    }

    int changes() const override { return m_db ? sqlite3_changes(m_db) : 0; }
    qint64 lastInsertId() override { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
    void setRowObserver(std::function<void(const char *, qint64)> observer) override
    {
        m_observer = std::move(observer);
    }

    // The outer transaction takes the write lock at once, so that a conflict
    // with another program shows before anything is read.
    QString beginStatement() const override { return QStringLiteral("begin immediate"); }
    // Autocommit is off while a transaction is open. A failed commit that the engine rolled back
    // on its own turns it on again.
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }
    void rollbackNow() override
    {
        // The check avoids the error of rolling back with no transaction open.
        if (inTransaction())
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    }

    // The data version moves when another connection commits to the file, but not for this
    // connection's own commits.
    qint64 changeMark() override { return integer("pragma data_version"); }
    int schemaVersion() override { return int(integer("pragma user_version")); }
    QString schemaVersionStatement(int version) const override
    {
        return QStringLiteral("pragma user_version = %1").arg(version);
    }
    // Gives -1 when the count cannot be read.
    int tableCount() override { return int(integer("select count(*) from sqlite_master where type = 'table'")); }
    bool hasTable(const QString &table) override
    {
        sqlite3_stmt *st = nullptr;
        // The name is bound as a parameter, so any table name is looked up as it stands.
        if (sqlite3_prepare_v2(m_db, "select 1 from sqlite_master where type = 'table' and name = ?1", -1, &st,
                               nullptr)
            != SQLITE_OK)
            return false;
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }

    std::optional<QString> integrityCheck(bool full) override
    {
        sqlite3_stmt *st = nullptr;
        // Only the first row of the result is read: "ok", or the first problem found.
        if (sqlite3_prepare_v2(m_db, full ? "pragma integrity_check" : "pragma quick_check", -1, &st, nullptr)
            != SQLITE_OK)
            return std::nullopt;
        std::optional<QString> out;
        const int rc = sqlite3_step(st);
        // No row gives nullopt.
        if (rc == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    std::optional<QString> rootCheck() override
    {
        // Every table and index the schema lists (views and triggers have no
        // pages), read from its root page down to its first row.
        std::vector<std::pair<QByteArray, QByteArray>> trees; // read statement, name
        sqlite3_stmt *st = nullptr;
        // Views and triggers have root page 0 and are left out. Ordering by root page reads the
        // trees in the order their roots lie in the file.
        if (sqlite3_prepare_v2(m_db,
                               "select type, name, tbl_name from sqlite_master "
                               "where type in ('table', 'index') and rootpage > 0 order by rootpage",
                               -1, &st, nullptr)
            != SQLITE_OK)
            return std::nullopt;
        // Quotes an identifier, doubling any quote inside it.
        auto quoted = [](const unsigned char *text) {
            return '"' + QByteArray(reinterpret_cast<const char *>(text)).replace('"', "\"\"") + '"';
        };
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            // For an index, the third column is its table. "indexed by" forces the read through
            // the index's own tree.
            const QByteArray table = quoted(sqlite3_column_text(st, 2));
            trees.emplace_back(type == "table" ? "select * from " + table + " limit 1"
                                               : "select 1 from " + table + " indexed by "
                                                     + quoted(sqlite3_column_text(st, 1)) + " limit 1",
                               name);
        }
        sqlite3_finalize(st);
        // The listing stopped on an error rather than at its end.
        if (rc != SQLITE_DONE)
            return std::nullopt;
        for (const auto &[sql, name] : trees) {
            rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(st);
                // One row read, or none in an empty tree, both count as passed.
                if (rc == SQLITE_ROW)
                    rc = SQLITE_DONE;
            }
            sqlite3_finalize(st);
            const int code = rc & 0xff;
            if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
                return QStringLiteral("%1：%2").arg(QString::fromUtf8(name), QString::fromUtf8(sqlite3_errstr(rc)));
            // An index the engine cannot read on its own (a partial one) is
            // read with the queries that use it.
            if (rc != SQLITE_DONE && !(rc == SQLITE_ERROR && sql.contains(" indexed by ")))
                return std::nullopt;
        }
        return QStringLiteral("ok");
    }

    void interrupt() override
    {
        // Safe to call from another thread; the running statement fails as interrupted.
        if (m_db)
            sqlite3_interrupt(m_db);
    }

    bool copyTo(const QString &target, Failure *failure) override
    {
        // The copy always goes into a new file that carries this program's key and page size.
        // Every failure removes the target again, so no half copy stays behind.
        QFile::remove(target);
        sqlite3 *dest = nullptr;
        const QByteArray p = QFile::encodeName(target);
        auto fail = [&](const QString &what) {
            const QString engine = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString();
            if (dest)
                sqlite3_close_v2(dest);
            QFile::remove(target);
            failure->kind = Connection::Error::Failed;
            failure->text = engine.isEmpty() ? what : what + QStringLiteral("：") + engine;
            return false;
        };
        if (sqlite3_open_v2(p.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
            || !applyKey(dest))
            return fail(QStringLiteral("无法写入文件：%1").arg(target));
        sqlite3_backup *b = sqlite3_backup_init(dest, "main", m_db, "main");
        if (!b)
            return fail(QStringLiteral("无法复制数据库"));
        // All pages in one step, from one snapshot of the file. Another
        // program's lock is waited for as long as any statement waits.
        int rc = SQLITE_OK;
        // Example: with a 200 ms timeout, a file that stays busy is tried at 0, 50, 100, 150 and
        // 200 ms (five steps, four sleeps) before the loop gives up.
        for (int waited = 0;; waited += 50) {
            rc = sqlite3_backup_step(b, -1);
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= Connection::busyTimeout())
                break;
            sqlite3_sleep(50);
        }
        // Finish is called in every case, so the backup object is always freed.
        const int finished = sqlite3_backup_finish(b);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_close_v2(dest);
            QFile::remove(target);
            *failure = {Connection::Error::Busy, Connection::busyText()};
            return false;
        }
        // Done means every page was copied.
        if (rc != SQLITE_DONE || finished != SQLITE_OK)
            return fail(QStringLiteral("复制数据库失败"));
        sqlite3_close_v2(dest);
        return true;
    }

    // Called by noteRow for each row this connection inserts, updates or deletes; with no observer
    // set, the row is ignored.
    void observe(const char *table, qint64 id)
    {
        if (m_observer)
            m_observer(table, id);
    }

private:
    // Gives -1 when nothing is open, the statement cannot be prepared or it returns no row;
    // callers take -1 as "cannot be read".
    qint64 integer(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return -1;
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

    QString m_path;
    bool m_reader = false;
    sqlite3 *m_db = nullptr;
    std::function<void(const char *, qint64)> m_observer;
};

void noteRow(void *self, int, const char *, const char *table, long long rowid)
{
    // self is the FileEngine that open registered with the update hook.
    static_cast<FileEngine *>(self)->observe(table, rowid);
}

} // namespace

qint64 Connection::busyWaits()
{
    return g_busyWaits;
}

namespace Engines {

std::unique_ptr<Engine> file(const QString &path, bool reader)
{
    // Nothing is opened until open is called.
    return std::make_unique<FileEngine>(path, reader);
}

bool createFile(const QString &path, QString *errorText)
{
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    auto fail = [&](const QString &text) {
        if (db)
            sqlite3_close_v2(db);
        if (errorText)
            *errorText = text;
        return false;
    };
    // Unlike open, this creates the file when it is missing.
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("无法创建文件：%1").arg(path));
    if (!applyKey(db))
        return fail(QStringLiteral("无法设置数据库密钥"));
    // Every table and the version go into one transaction, so a failure before the commit leaves
    // none of them committed.
    QStringList statements{QStringLiteral("begin")};
    statements << Schema::createStatements(Schema::Dialect::File);
    // The file starts at the newest schema version, so the migrations find nothing to upgrade.
    statements << QStringLiteral("pragma user_version = %1").arg(Migrations::currentVersion());
    for (const QString &s : statements)
        if (sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("建表失败：%1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return true;
}

} // namespace Engines
