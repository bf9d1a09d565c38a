#pragma once

#include "sqlvalue.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Engine;
class Statement;

// The one connection to the shop's data: the encrypted database file (the
// default) or a database on a PostgreSQL server, named by its source: a file
// path, or a "postgresql://" address. A file opens with the key built into
// the program and is never created by opening. The connection is opened
// again on demand by the next query after it was closed.
class Connection
{
public:
    // TooNew: written by a newer program; UpgradeFailed: an older file that
    // could not be brought to this program's version (migrations.h). Both
    // leave the file as it was. Damaged: a file that opened, but a page of it
    // cannot be read (a statement met it).
    // Busy: another program on the same data held the write lock for longer
    // than the wait (busyTimeout()); nothing was written.
    // Lost: the server cannot be reached or the connection to it broke.
    enum class Error { None, Missing, NotADatabase, ReadOnly, TooNew, UpgradeFailed, Damaged, Busy, Lost, Failed };

    // What the operator is told when another program keeps the data busy.
    static QString busyText() { return QStringLiteral("另一个收银窗口正在保存数据，请稍后再试。"); }
    // How long a statement waits for another program's write lock, in
    // milliseconds (5 seconds unless a test sets it), for connections opened
    // afterwards.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);
    // How many times this program has waited for another's lock.
    static qint64 busyWaits();

    // What the operator is told when the server cannot be reached.
    static QString lostText() { return QStringLiteral("与数据库服务器的连接已断开，请检查网络和服务器后再试。"); }

    explicit Connection(const QString &path = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The source: a file path or a server address.
    QString path() const { return m_path; }
    void setPath(const QString &path);
    // Whether a source names a server database rather than a file.
    static bool isServerSource(const QString &source);
    bool isServer() const { return isServerSource(m_path); }

    // Opens the file; false with error() set when it is missing, not a
    // database of this program (another key, damaged, not a database at all)
    // or cannot be written. A file of an older version is upgraded first
    // (after a backup copy), one of a newer version refused.
    bool open();
    // Opens files as they are, without looking at their version: for a tool
    // that inspects a backup or an older file without changing it.
    void setUpgradeOnOpen(bool upgrade) { m_upgradeOnOpen = upgrade; }
    // Opens a file for reading only, as it is (no upgrade): a second
    // connection that reads beside the program's own, such as a check in
    // another thread. Its close never takes the log files beside the file
    // away from the program's connection. No effect on a server.
    void setReader(bool reader)
    {
        m_reader = reader;
        if (reader)
            m_upgradeOnOpen = false;
    }
    void close();
    bool isOpen() const { return m_engine != nullptr; }
    // Opens when closed; true when open afterwards.
    bool ensureOpen();

    Error error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    // Every statement run here is exactly one statement: text after it is an
    // error, as are a bound name the statement does not hold and a parameter
    // of the statement left unbound. Names may be given with or without ":".

    // Runs one statement that returns no rows.
    bool exec(const QString &sql, const Bindings &bindings = {});
    // The first column of the first row, or nullopt on failure; a statement
    // without rows gives a null value. The column is read as an amount when
    // its table declares it a number, or when `numberColumns` names it (a sum
    // or other expression: "select sum(je) as je ...", {"je"}).
    std::optional<SqlValue> scalar(const QString &sql, const Bindings &bindings = {},
                                   const QStringList &numberColumns = {});
    // The first `limit` rows of a look-up's result, each field as its table
    // declares it (amount columns as amounts); nullopt on failure. Lighter
    // than a Dataset, for the look-ups a till makes at every key.
    std::optional<std::vector<std::vector<SqlValue>>> rows(const QString &sql, const Bindings &bindings,
                                                           int limit);
    // A read of rows that the transaction goes on to change from what it
    // read (a balance, a stock): on the server the rows stay locked until the
    // transaction ends, so that another till's posting waits instead of
    // writing over it; the file's transaction holds the whole file already.
    QString forUpdate(const QString &select) const
    {
        return isServer() ? select + QStringLiteral(" for update") : select;
    }
    // Runs a posting (a rule that writes in one transaction of its own) and,
    // when the server broke it off to settle a conflict with another till's
    // posting (each waiting for rows the other holds, or a serialization
    // failure), runs it again: its transaction was rolled back whole, so
    // nothing is posted twice. After `PostingAttempts` runs its failure
    // stands, reported as busyText(). Inside a transaction the posting runs
    // once: it is the outer posting that runs again. The file never breaks a
    // transaction off (one writer holds the whole file).
    static constexpr int PostingAttempts = 4;
    template <class Posting>
    auto retrying(Posting &&posting) -> decltype(posting())
    {
        if (inTransaction())
            return posting();
        for (int attempt = 1;; ++attempt) {
            const quint64 before = m_conflicts;
            auto result = posting();
            if (m_conflicts == before || attempt == PostingAttempts)
                return result;
            pauseBeforeRetry(attempt);
        }
    }
    // Postings broken off by the server so far (for the tests).
    quint64 conflicts() const { return m_conflicts; }

    // Rows changed by the last statement.
    int changes() const;
    qint64 lastInsertId() const;
    bool inTransaction() const { return m_txDepth > 0; }

    // The tables written by the transaction under way (or, outside one, by
    // nothing yet): what its commit will announce.
    QSet<QString> pendingTables() const { return QSet<QString>(m_written.keyBegin(), m_written.keyEnd()); }
    // Tables that other programs changed since the last call: read from the
    // change counters when the file's data version moved. Empty when nothing
    // changed or the connection is closed; the first call only learns the
    // counters. Never while a transaction is open.
    QSet<QString> changedElsewhere();

    // Writes a copy of the database as it stands to `target`, a new file under
    // the same key, through the engine's online backup: every committed
    // write, those still in the log beside the file included, and nothing
    // half-written, while other programs go on reading and writing. A file
    // at `target` is replaced. False with error() set on failure.
    bool copyTo(const QString &target);

    // Writes a new database at `path` with every table and built-in row. Fails
    // when the file exists; the file appears whole or not at all. For a
    // server address: fills the empty database there, and fails when it
    // holds tables already.
    static bool createDatabase(const QString &path, QString *errorText = nullptr);

    // The schema version of the open database; -1 when it cannot be read.
    int schemaVersion();
    // The statement that records the schema version (inside an upgrade).
    QString schemaVersionStatement(int version) const;
    // The number of tables in the open database; -1 when it cannot be read.
    int tableCount();
    bool hasTable(const QString &table);
    // "ok", or what the check of the database found (a damaged page of the
    // file); nullopt with error() set when the check could not run. `full`
    // reads every page and index, the quick check less.
    std::optional<QString> integrityCheck(bool full);
    // "ok", or what a read of the first row of every table and index met (a
    // damaged root or first page): a few pages of each, however large the
    // file, where integrityCheck reads them all. On the server, where the
    // engine keeps its own pages whole, the same as integrityCheck(false).
    std::optional<QString> rootCheck();
    // Breaks off the check or statement that another thread runs on this
    // connection: it fails at once. Nothing happens when none runs. Callers
    // keep the connection from being opened or closed meanwhile.
    void interrupt();

    // Test seam: the next commit that writes happens, but its answer is
    // taken as lost with the connection (as when the network fails then).
    static void loseNextCommitAnswer();

    // Tables whose writes are not announced: the change counters themselves
    // and the list of running programs, which every program refreshes each
    // minute.
    static bool unannounced(const QString &table);

    // For the engine only: a prepared statement from the cache, bound and
    // ready to step (the caller resets it when done); nullptr on failure
    // with the error recorded (the checks above). Notes the tables the
    // statement writes.
    Statement *prepare(const QString &sql, const Bindings &bindings);
    // The checks of prepare() without binding values; false with the error
    // recorded.
    bool check(const QString &sql, const Bindings &bindings);
    // Records the engine's last error after `what`: Damaged when the engine
    // met a damaged page, Busy, Lost or Failed otherwise.
    void recordError(const QString &what);

private:
    friend class Transaction;
    bool begin();
    bool commitOuter();
    void rollbackOuter();
    // After a commit whose answer was lost: connects again and looks the
    // commit's key up; true when the commit happened.
    bool committedAfterAll(const QString &key, const QHash<QString, QSet<qint64>> &written);
    // Raises the change counter of every table written, inside the
    // transaction; the counters' new values are remembered as seen.
    bool raiseCounters(QHash<QString, qint64> *seen);
    void announce();
    // Runs a statement that writes, alone, in a transaction of its own.
    bool execAlone(const QString &sql, const Bindings &bindings);

    static void pauseBeforeRetry(int attempt);
    void clearCache();
    Statement *cached(const QString &sql);
    void noteWrites(const Statement *stmt);
    void noteRow(const char *table, qint64 id);
    void fail(Error kind, const QString &text);

    QString m_path;
    std::unique_ptr<Engine> m_engine;
    bool m_upgradeOnOpen = true;
    bool m_reader = false;
    Error m_error = Error::None;
    QString m_errorText;
    int m_txDepth = 0;
    int m_savepointSerial = 0;
    // Prepared statements by their text, with the time of their last use.
    std::unordered_map<QString, std::pair<std::unique_ptr<Statement>, quint64>> m_cache;
    quint64 m_useClock = 0;
    // Tables written, with the rows when few, since the outer transaction began.
    QHash<QString, QSet<qint64>> m_written;
    // The change counters as last seen, and the file's data version then.
    QHash<QString, qint64> m_seen;
    qint64 m_dataVersion = -1;
    // The rows changed by the last write that ran in a transaction of its own.
    int m_lastChanges = -1;
    qint64 m_lastInsert = -1;
    int m_hasCounters = -1;
    quint64 m_conflicts = 0;
};

// A unit of work that is undone unless committed. Transactions nest: an inner
// one is a savepoint of the outer one.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    Connection &m_c;
    QString m_name;
    bool m_active = false;
    bool m_outer = false;
};
