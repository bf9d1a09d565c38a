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
    // its id. post() is false when nothing was written: no edit open (set()
    // without a current row), a value that is not valid, or a row that no
    // longer exists. append() posts an open edit first, as a move does;
    // open(), close(), refresh() and remove() drop an open edit.
    State state() const { return m_state; }
    bool append();
    bool edit();
    void set(const QString &field, const SqlValue &value);
    bool post();
    void cancel();
    bool remove();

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
    Connection::Error m_errorKind = Connection::Error::None;
};
