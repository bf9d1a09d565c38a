#pragma once

#include "sqlvalue.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The one connection to the shop's encrypted database file. It opens with the
// key built into the program, never creates a file when opening, and is opened
// again on demand by the next query after it was closed.
class Connection
{
public:
    // TooNew: written by a newer program; UpgradeFailed: an older file that
    // could not be brought to this program's version (migrations.h). Both
    // leave the file as it was. Damaged: a file that opened, but a page of it
    // cannot be read (a statement met it).
    enum class Error { None, Missing, NotADatabase, ReadOnly, TooNew, UpgradeFailed, Damaged, Failed };

    explicit Connection(const QString &path = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString path() const { return m_path; }
    void setPath(const QString &path);

    // Opens the file; false with error() set when it is missing, not a
    // database of this program (another key, damaged, not a database at all)
    // or cannot be written. A file of an older version is upgraded first
    // (after a backup copy), one of a newer version refused.
    bool open();
    // Opens files as they are, without looking at their version: for a tool
    // that inspects a backup or an older file without changing it.
    void setUpgradeOnOpen(bool upgrade) { m_upgradeOnOpen = upgrade; }
    void close();
    bool isOpen() const { return m_db != nullptr; }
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
    // Rows changed by the last statement.
    int changes() const;
    qint64 lastInsertId() const;
    bool inTransaction() const { return m_txDepth > 0; }

    // Writes a new database at `path` with every table and built-in row. Fails
    // when the file exists; the file appears whole or not at all.
    static bool createDatabase(const QString &path, QString *errorText = nullptr);

    // For the engine only: a prepared statement from the cache, reset and
    // bound; nullptr on failure with the error recorded (the checks above).
    sqlite3_stmt *prepare(const QString &sql, const Bindings &bindings);
    // The checks of prepare() without binding values; false with the error
    // recorded.
    bool check(const QString &sql, const Bindings &bindings);
    // Records the engine's last error after `what`: Damaged when the engine
    // met a damaged page, Failed otherwise.
    void recordError(const QString &what);
    sqlite3 *handle() const { return m_db; }

private:
    friend class Transaction;
    bool begin();

    void clearCache();
    sqlite3_stmt *cached(const QString &sql);

    QString m_path;
    sqlite3 *m_db = nullptr;
    bool m_upgradeOnOpen = true;
    Error m_error = Error::None;
    QString m_errorText;
    int m_txDepth = 0;
    int m_savepointSerial = 0;
    // Prepared statements by their text, with the time of their last use.
    QHash<QString, std::pair<sqlite3_stmt *, quint64>> m_cache;
    quint64 m_useClock = 0;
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
};
