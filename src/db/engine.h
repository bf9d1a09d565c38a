#pragma once

// What the connection asks of a database engine: the encrypted file
// (fileengine.cpp) or a PostgreSQL server (serverengine.cpp). Only src/db
// sees this; everything above it uses Connection and Dataset.

#include "connection.h"
#include "rowstore.h"
#include "sqlvalue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// One prepared statement of an engine, kept in the connection's cache.
class Statement
{
public:
    virtual ~Statement() = default;

    // Checks every binding against the statement's parameters and, when
    // `assign`, binds the values. Each bound name must be a parameter of the
    // statement and each parameter must be bound; `error` tells which is not.
    virtual bool bind(const Bindings &bindings, bool assign, QString *error) = 0;
    // Ends a run and forgets the bound values.
    virtual void reset() = 0;

    enum class Step { Row, Done, Failed };
    // The next row of the result (the first call runs the statement).
    virtual Step step() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The column is a table's amount column (declared so in the schema).
    // nullopt: no table column stands behind it (an expression).
    virtual std::optional<bool> tableAmount(int column) const = 0;
    // The current row's field into `rows`, as an amount when `number`.
    virtual void store(RowStore &rows, int column, bool number) const = 0;
    // The current row's field.
    virtual SqlValue value(int column, bool number) const = 0;

    // The tables the statement writes (learnt when it was prepared), those
    // whose changes are not announced left out.
    const QStringList &writes() const { return m_writes; }

protected:
    QStringList m_writes;
};

class Engine
{
public:
    virtual ~Engine() = default;

    struct Failure
    {
        Connection::Error kind = Connection::Error::None;
        QString text;
        // The server broke the transaction off to settle a conflict with
        // another session's (a deadlock, a serialization failure): it was
        // rolled back whole and may simply run again.
        bool conflict = false;
    };

    // Opens the engine's database; false with `failure` set.
    virtual bool open(Failure *failure) = 0;
    // Settings for a database that passed the version check.
    virtual void afterOpen() {}

    // A statement checked to be exactly one statement; nullptr with
    // `failure` set.
    virtual std::unique_ptr<Statement> prepare(const QString &sql, Failure *failure) = 0;
    // The last error of the engine after `what`, classified.
    virtual Failure lastError(const QString &what) = 0;

    virtual int changes() const = 0;
    virtual qint64 lastInsertId() = 0;
    // Called with each written row's table and id when the engine tells them.
    virtual void setRowObserver(std::function<void(const char *table, qint64 id)> observer) = 0;

    // The statement that begins an outer transaction (taking the write lock
    // at once where the engine allows).
    virtual QString beginStatement() const = 0;
    // An outer transaction is open in the engine (a failed commit may have
    // ended it already).
    virtual bool inTransaction() const = 0;
    virtual void rollbackNow() = 0;
    // A statement of the open transaction failed and the engine will commit
    // none of it (the server's rule; the file goes on).
    virtual bool transactionFailed() const { return false; }
    // A statement that records the key ":jm" inside a transaction about to
    // commit, and one that counts the rows of a key: a commit whose answer
    // was lost is looked up by its key once the database answers again
    // (empty: the engine never loses the answer of a commit).
    virtual QString commitKeyStatement() const { return {}; }
    virtual QString commitKeyLookup() const { return {}; }
    // A statement run just before a commit that wrote tables: how other
    // programs learn of it at once (empty: they watch for it themselves).
    virtual QString commitNotice() const { return {}; }

    // The connection to the server broke (never for the file): the next
    // statement outside a transaction connects again.
    virtual bool lost() const { return false; }
    // Marks the connection lost (the test seam of a lost commit answer).
    virtual void setLost() {}

    // A number that moves whenever another program committed a change: the
    // caller reads the change counters only then.
    virtual qint64 changeMark() = 0;

    // The schema version of the database; -1 when it cannot be read.
    virtual int schemaVersion() = 0;
    // The statement that records the schema version inside the transaction
    // that upgrades the schema.
    virtual QString schemaVersionStatement(int version) const = 0;
    // The number of the database's own tables; -1 when it cannot be read.
    virtual int tableCount() = 0;
    // Whether the database holds the table.
    virtual bool hasTable(const QString &table) = 0;

    // "ok", or what the engine's check of the database found; nullopt when
    // the check itself failed. `full`: every page and index, not only the
    // quick check.
    virtual std::optional<QString> integrityCheck(bool full) = 0;
    // "ok", or what a read of the first row of every table and index met:
    // the few pages from each root down, however large the data; nullopt
    // when the check itself failed. By default the quick check.
    virtual std::optional<QString> rootCheck() { return integrityCheck(false); }
    // Breaks off the statement running on this connection from another
    // thread (it fails as interrupted); by default nothing.
    virtual void interrupt() {}

    // Writes a copy of the database to `target` (see Connection::copyTo).
    virtual bool copyTo(const QString &target, Failure *failure) = 0;
};

namespace Engines {

// The encrypted file at `path`; a `reader` only reads it (Connection::setReader).
std::unique_ptr<Engine> file(const QString &path, bool reader = false);
// The server database `conninfo` names (a postgresql:// address).
std::unique_ptr<Engine> server(const QString &conninfo);
// Writes a new file at `path` (not there yet) with every table, at the
// newest schema version, without the built-in rows.
bool createFile(const QString &path, QString *errorText);
// Creates every table of an empty server database, at the newest schema
// version, without the built-in rows. Refuses a database that holds tables.
bool createServer(const QString &conninfo, QString *errorText);
// The statements that createServer runs in its transaction.
QStringList serverSchema();

} // namespace Engines
