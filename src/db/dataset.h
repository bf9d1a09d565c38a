#pragma once

#include "connection.h"
#include "rowstore.h"
#include "sqlvalue.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <vector>

// A shared query: the statement as lines of text with bound parameters, and,
// once opened, a snapshot of its result with a current row. Rows are added,
// changed and removed through the query's table by their `id`. Every grid
// bound to the query follows its signals.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Insert, Edit };

    // `table` is the table that append, edit and delete write to.
    Dataset(Connection &connection, const QString &table, QObject *parent = nullptr);

    Connection &connection() const { return m_c; }
    QString table() const { return m_table; }

    // The statement with its bindings, set in one call; a new statement drops
    // the bindings of the one before. `numberColumns` names result columns
    // that hold amounts although no table column stands behind them (a sum
    // under a name of its own: "sum(je) as je"); every other column without a
    // declared type is read as it comes (a count as a whole number). False,
    // with lastError(), when the open connection refuses the statement: a
    // bound name it does not hold, a parameter left unbound, text after the
    // first statement. A closed connection checks at open()/exec(), which
    // refuse such a statement too. The statement is kept even when refused.
    bool setStatement(const QStringList &lines, const Bindings &bindings = {},
                      const QStringList &numberColumns = {});
    bool setStatement(const QString &sql, const Bindings &bindings = {},
                      const QStringList &numberColumns = {});
    QString sql() const { return m_sql; }
    const Bindings &bindings() const { return m_bindings; }
    const QStringList &numberColumns() const { return m_numberColumns; }

    // Runs the statement and keeps its rows; the current row is the first.
    bool open();
    // Runs a statement that returns no rows.
    bool exec();
    void close();
    bool isOpen() const { return m_open; }
    // Opens again with the same statement, staying near the current row.
    bool refresh();
    QString lastError() const { return m_error; }
    // What kind of fault the last failure was (Damaged: a damaged page of the
    // file); None after a success and after close().
    Connection::Error lastErrorKind() const { return m_errorKind; }

    // The result.
    int recordCount() const { return m_store.rowCount(); }
    bool isEmpty() const { return m_store.rowCount() == 0; }
    const QStringList &columns() const { return m_cols.names; }
    int columnIndex(const QString &field) const;
    bool isNumberColumn(int column) const { return m_cols.number.value(column); }
    SqlValue valueAt(int row, int column) const;

    // Navigation. A move while an edit is open posts the edit first; when
    // that post fails the move does not happen, the edit stays open and the
    // call returns false (lastError() says why). So an edit is always written
    // to the row it began on, and the row shown is the row written.
    int current() const { return m_cur; }
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moves to the first row whose field equals the value; false when none.
    bool locate(const QString &field, const SqlValue &value);

    // Fields of the current row (of the row being edited while editing).
    SqlValue value(const QString &field) const;
    QString text(const QString &field) const;
    Money money(const QString &field) const;
    qint64 id() const;

    // Editing. Text set into a number column is read as an amount; text that
    // is not one makes post() fail. An edit writes the row it began on, by
    // its id, and only the fields whose value differs from the row as it was
    // read: in one transaction it reads the stored row again and, when any
    // column of the table shown in the result differs from what was read
    // (a posting or another window changed the row meanwhile), writes
    // nothing and fails with ConflictMessage (lastErrorIsConflict()). The
    // edit then stays open; the caller cancels it and re-reads.
    // post() is false when nothing was written: no edit open, a value that
    // is not valid, a row that no longer exists or changed meanwhile.
    // append() posts an open edit first, as a move does; open(), close(),
    // refresh() and remove() drop an open edit.
    //
    // Misuse is an error: set() while no edit or append is open, reading a
    // field the statement does not return, and editing, appending or
    // removing rows while the statement reads another table than the one the
    // dataset writes (its first "from" must be that table). The test build
    // (SALON_STRICT) stops there; otherwise the run log records it and the
    // call is refused (nothing set, a null value read, nothing written).
    State state() const { return m_state; }
    bool append();
    bool edit();
    void set(const QString &field, const SqlValue &value);
    bool post();
    void cancel();
    bool remove();
    // The last failure was a refused edit of a row changed meanwhile, not a
    // failure of the database.
    bool lastErrorIsConflict() const { return m_conflict; }
    // Whether the statement's result holds the field (false while the
    // columns of the statement are not known yet).
    bool hasField(const QString &field) const { return columnIndex(field) >= 0; }

    // Said when an edit is refused because its row changed since it was read.
    static inline const QString ConflictMessage = QStringLiteral("此记录已被修改，请重新查询后再改！");

    // Sorts the rows in memory by one field; an open edit is posted first.
    bool sortBy(const QString &field, Qt::SortOrder order);
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // While frozen no change is signalled; thawing signals one reset.
    void freeze() { ++m_frozen; }
    void thaw();
    bool isFrozen() const { return m_frozen > 0; }

signals:
    // The whole result changed (open, close, sort, thaw).
    void reset();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    // After every change of any kind.
    void changed();
    // open() failed; the grids showing the query report it.
    void openFailed(const QString &error);

private:
    using Row = std::vector<SqlValue>;
    struct Columns
    {
        QString sql; // the statement they belong to
        QStringList names;
        QHash<QString, int> index;
        QList<bool> number;
    };
    void emitReset();
    void setCurrent(int row);
    bool fetch(const QString &sql, const Bindings &bindings, Columns &columns, RowStore &rows);
    bool rereadRow(qint64 id, Row &row);
    bool fail(const QString &text);
    bool conflict();
    // A caller's misuse (see Editing): stops the test build, else logs.
    void misuse(const QString &what) const;
    // The statement reads the dataset's table (its first "from").
    bool readsOwnTable() const;
    bool checkOwnTable(const char *operation);
    // Known columns of the current statement, for the unknown-field check.
    bool columnsKnown() const { return !m_cols.names.isEmpty() && m_cols.sql == m_sql; }
    // Fails with the connection's last error and its kind.
    bool failFromEngine();
    // Posts an open edit before a move; true when nothing is left open.
    bool settle();

    Connection &m_c;
    QString m_table;
    QStringList m_lines;
    QString m_sql;
    Bindings m_bindings;
    QStringList m_numberColumns;
    bool m_open = false;
    Columns m_cols;
    Columns m_tableCols; // of "select * from <table>", for re-reading a row
    RowStore m_store;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    Row m_buffer;
    qint64 m_editId = -1; // the row an edit began on
    QHash<QString, SqlValue> m_changes; // field -> value set while editing
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_frozen = 0;
    QString m_error;
    bool m_conflict = false;
    Connection::Error m_errorKind = Connection::Error::None;
};
