/*
 * Checks that a posting writes all or nothing, on SQLite or on a server. Both engines share one
 * loop, `runAll`, which is given callbacks to arm a fault, read the write log and restore the
 * start. On SQLite, `arm` builds temporary triggers on the program's own connection, and `check`
 * restores by rewriting the file in place. On a server, `ServerHarness` uses a libpq connection of
 * its own, keeps copies of the tables and sequences, and fires server triggers. `snapshot` turns
 * schema and rows into sorted lines, so two database states compare as plain lists.
 */
#include "faultharness.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QFile>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace FaultHarness {
namespace {

// Both engines raise this text from their triggers.
const QString Injected = QStringLiteral("injected fault");

QStringList rowsOf(Connection &c, const QString &sql)
{
    // Each row becomes its columns joined by '|', with NULL written as "<null>" so that it differs
    // from empty text; an unreadable query records a failure and yields an empty list.
    Dataset q(c, QString());
    if (!q.setStatement(sql) || !q.open()) {
        ADD_FAILURE() << "cannot read: " << sql.toStdString() << ": " << q.lastError().toStdString();
        return {};
    }
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cols;
        for (int col = 0; col < q.columns().size(); ++col) {
            const SqlValue v = q.valueAt(r, col);
            cols << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        out << cols.join(u'|');
    }
    return out;
}

// The shop's tables (on a server, not the harness's own).
QStringList tables(Connection &c)
{
    // Tables whose names start with "fault" are left out, so the harness's own log and target are
    // neither snapshotted nor given triggers.
    if (c.isServer())
        return rowsOf(c, QStringLiteral("select tablename from pg_tables where schemaname = 'public' "
                                        "and tablename not like 'fault%' order by tablename"));
    // SQLite's temporary tables live outside sqlite_master, so fault_log and fault_target never
    // appear here.
    return rowsOf(c, QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
}

QString quoted(const QString &name)
{
    // Embedded quotes are doubled: a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Temporary triggers on every table (they go when the connection closes):
// each row written is logged, and the `target`-th one fails.
bool arm(Connection &c, int target)
{
    // These temporary tables vanish only when the connection closes, so a second call on the same
    // open connection fails; `runAll` calls `restore`, which reopens, between calls.
    if (!c.exec(QStringLiteral("create temp table fault_log (n integer primary key, what text)"))
        || !c.exec(QStringLiteral("create temp table fault_target (n integer)"))
        || !c.exec(QStringLiteral("insert into fault_target (n) values (:n)"), {{":n", target}}))
        return false;
    // sqlite_ tables are internal to SQLite and get no triggers.
    for (const QString &table : tables(c)) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        for (const char *op : {"insert", "update", "delete"}) {
            const QString what = QString::fromLatin1(op) + u' ' + table;
            // Each trigger logs first and then compares the log's row count with the target. With
            // target 0 the count, at least 1, never matches; with target 3 the third row written
            // aborts its statement.
            const QString sql =
                QStringLiteral("create temp trigger %1 before %2 on main.%3 begin "
                               "insert into fault_log (what) values ('%4'); "
                               "select raise(abort, '%5') "
                               "where (select count(*) from fault_log) = (select n from fault_target); "
                               "end")
                    .arg(quoted(QStringLiteral("fault_") + QString::fromLatin1(op) + u'_' + table),
                         QString::fromLatin1(op), quoted(table), QString(what).replace(u'\'', QStringLiteral("''")),
                         Injected);
            if (!c.exec(sql))
                return false;
        }
    }
    return true;
}

// On a server the harness works beside the program's connection, on one of
// its own: the start is kept in a schema "fault_start" and put back in
// place (so that every connection sees it again at once), and the faults
// come from triggers on every table that log each row written and fail the
// `fault_target`-th. The harness's own writes fire no trigger.
class ServerHarness
{
public:
    // The table list is read once, through the program's connection, so the triggers and copies
    // cover only the tables that exist now.
    explicit ServerHarness(Connection &c) : m_pg(PQconnectdb(c.path().toUtf8().constData())), m_tables(tables(c))
    {
        // Server notices are discarded so that they do not clutter the test output.
        PQsetNoticeProcessor(m_pg, [](void *, const char *) {}, nullptr);
        // The chain stops at the first failing statement. The target starts at 0, so no write
        // fails until `arm` is called. The function returns OLD for a delete, because NEW is null
        // there.
        bool ok = PQstatus(m_pg) == CONNECTION_OK && run("create schema fault_start")
                  && run("create table fault_log (n serial primary key, what text)")
                  && run("create table fault_target (n integer)") && run("insert into fault_target values (0)")
                  && run("create function fault_fire() returns trigger language plpgsql as $$ begin "
                         "insert into fault_log (what) values (lower(tg_op) || ' ' || tg_table_name); "
                         "if (select count(*) from fault_log) = (select n from fault_target) then "
                         "raise exception '" + Injected + "'; end if; "
                         "return case when tg_op = 'DELETE' then old else new end; end $$");
        // Each table is copied into fault_start before its trigger is created.
        for (const QString &t : std::as_const(m_tables))
            ok = ok && run(QStringLiteral("create table fault_start.%1 as select * from public.%1").arg(quoted(t)))
                 && run(QStringLiteral("create trigger fault_fire before insert or update or delete on public.%1 "
                                       "for each row execute function fault_fire()")
                            .arg(quoted(t)));
        // Each public sequence's last value is saved; a sequence never used has a null last_value,
        // which is stored as 0.
        PGresult *r = PQexec(m_pg, "select schemaname || '.' || sequencename, coalesce(last_value, 0) "
                                   "from pg_sequences where schemaname = 'public'");
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            m_sequences.append({QString::fromUtf8(PQgetvalue(r, i, 0)), QByteArray(PQgetvalue(r, i, 1)).toLongLong()});
        ok = ok && PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok)
            ADD_FAILURE() << "cannot set up the fault triggers: " << PQerrorMessage(m_pg);
    }
    ~ServerHarness()
    {
        // The start is restored before the triggers and copies are dropped, which leaves the
        // database as it was before the check; the result of each drop is ignored.
        restore();
        for (const QString &t : std::as_const(m_tables))
            run(QStringLiteral("drop trigger fault_fire on public.%1").arg(quoted(t)));
        run("drop function fault_fire()");
        run("drop table fault_log, fault_target");
        run("drop schema fault_start cascade");
        PQfinish(m_pg);
    }
    bool arm(int target)
    {
        // The log is emptied so that counting starts again from the next write.
        return run("delete from fault_log") && run(QStringLiteral("update fault_target set n = %1").arg(target));
    }
    QStringList writes()
    {
        QStringList out;
        PGresult *r = PQexec(m_pg, "select what from fault_log order by n");
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            out << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return out;
    }
    void restore()
    {
        // `set local` lasts only until commit. The replica role stops ordinary triggers, so the
        // restoring writes are neither logged nor failed.
        bool ok = run("begin") && run("set local session_replication_role = replica");
        for (const QString &t : std::as_const(m_tables))
            ok = ok && run(QStringLiteral("delete from public.%1").arg(quoted(t)))
                 && run(QStringLiteral("insert into public.%1 overriding system value select * from fault_start.%1")
                            .arg(quoted(t)));
        // A last value of 7 gives setval(seq, 7, true), so the next value is 8. A value of 0 gives
        // setval(seq, 1, false), so the next value is 1.
        for (const auto &[sequence, last] : std::as_const(m_sequences))
            ok = ok && run(QStringLiteral("select setval('%1', %2, %3)")
                               .arg(sequence)
                               .arg(qMax<qint64>(last, 1))
                               .arg(last > 0 ? QStringLiteral("true") : QStringLiteral("false")));
        ok = ok && run("commit");
        if (!ok) {
            // The error text is read before the rollback can replace it.
            ADD_FAILURE() << "cannot put the database back: " << PQerrorMessage(m_pg);
            run("rollback");
        }
    }

private:
    bool run(const QString &sql)
    {
        PGresult *r = PQexec(m_pg, sql.toUtf8().constData());
        // Both a command and a query that returns rows count as success.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }
    bool run(const char *sql) { return run(QString::fromUtf8(sql)); }

    PGconn *m_pg;
    QStringList m_tables;
    QList<std::pair<QString, qint64>> m_sequences;
};

} // namespace

QStringList snapshot(Connection &c)
{
    QStringList all;
    if (c.isServer()) {
        // A missing version row gives the line "version " with empty text.
        all << QStringLiteral("version ") + c.scalar(QStringLiteral("select bb from sjbb")).value_or(SqlValue()).toText();
        all << rowsOf(c, QStringLiteral("select table_name, column_name, data_type, ordinal_position "
                                        "from information_schema.columns where table_schema = 'public' "
                                        "and table_name not like 'fault%' order by table_name, ordinal_position"));
    } else {
        all << QStringLiteral("user_version ")
                   + (c.scalar(QStringLiteral("pragma user_version")).value_or(SqlValue()).toText());
        all << rowsOf(c, QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    }
    for (const QString &table : tables(c)) {
        // Rows are sorted and prefixed with their table's name, so row order does not matter and
        // equal rows in different tables stay distinct.
        QStringList rows = rowsOf(c, QStringLiteral("select * from %1").arg(quoted(table)));
        rows.sort();
        for (const QString &r : rows)
            all << table + u':' + r;
    }
    return all;
}

// Copies every committed write into the file itself and empties its log
// ("-wal"), so that the file alone is the database: another connection may
// hold the file open, and the log would outlive the close.
void settleLog(Connection &c)
{
    // A closed connection is skipped; the checkpoint's result is ignored.
    if (c.isOpen())
        c.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

namespace {

// The runs of check(), on either engine: `arm` sets the N-th write to fail
// (0: none), `written` reads the writes logged, `restore` puts the start back.
QStringList runAll(Connection &c, const std::function<bool()> &posting, const QStringList &before,
                   const std::function<bool(int)> &arm, const std::function<QStringList()> &written,
                   const std::function<void()> &restore)
{
    // The run that learns the writes.
    if (!arm(0)) {
        ADD_FAILURE() << "cannot set up the fault triggers: " << c.errorText().toStdString();
        // `restore` still runs, so anything partly set up is removed.
        restore();
        return {};
    }
    const bool learned = posting();
    const QStringList writes = written();
    // `restore` runs right after the learning run, so every failing run starts from the same
    // database.
    restore();
    EXPECT_TRUE(learned) << "the posting fails without any fault";
    EXPECT_FALSE(writes.isEmpty()) << "the posting writes nothing";
    if (!learned)
        return {};

    // Each learned write fails exactly once. With the writes "insert xsfx" and "update sp", there
    // are two runs, with targets 1 and 2.
    for (int i = 1; i <= writes.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("write %1 of %2 failing: %3").arg(i).arg(writes.size()).arg(writes[i - 1])
                         .toStdString());
        if (!arm(i)) {
            ADD_FAILURE() << "cannot set up the fault triggers: " << c.errorText().toStdString();
            break;
        }
        const bool reported = posting();
        EXPECT_FALSE(reported) << "a failed write is reported as success";
        // This is checked before `snapshot`, while the posting's own connection state is still as
        // it left it.
        EXPECT_FALSE(c.inTransaction()) << "the posting leaves its transaction open";
        const QStringList after = snapshot(c);
        if (after != before) {
            // Only the rows that differ, so the failure reads.
            QStringList diff;
            for (const QString &row : before)
                if (!after.contains(row))
                    diff << QStringLiteral("- ") + row;
            for (const QString &row : after)
                if (!before.contains(row))
                    diff << QStringLiteral("+ ") + row;
            // At most 12 differing lines are shown.
            ADD_FAILURE() << "the database changed:\n" << diff.mid(0, 12).join(u'\n').toStdString();
        }
        restore();
    }
    // The learned writes are returned even when some failing runs found faults.
    return writes;
}

} // namespace

QStringList check(Connection &c, const std::function<bool()> &posting)
{
    if (c.isServer()) {
        if (!c.ensureOpen()) {
            ADD_FAILURE() << "cannot open the database: " << c.errorText().toStdString();
            return {};
        }
        // The snapshot is taken before the harness exists, which matches the snapshots taken later
        // because fault tables are excluded.
        const QStringList before = snapshot(c);
        // The harness is destroyed when this function returns, which puts the start back and
        // removes the triggers.
        ServerHarness harness(c);
        return runAll(c, posting, before, [&](int n) { return harness.arm(n); }, [&] { return harness.writes(); },
                      [&] { harness.restore(); });
    }
    const QString path = c.path();
    settleLog(c);
    // Closing after the checkpoint leaves the whole database in the file, so its bytes are the
    // start.
    c.close();
    QByteArray start;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read the database file " << path.toStdString();
            return {};
        }
        start = f.readAll();
    }
    // The file is written over in place, so that every connection to it sees
    // the start again.
    const auto restore = [&] {
        settleLog(c);
        c.close();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(start) != start.size())
            ADD_FAILURE() << "cannot put the database file back: " << path.toStdString();
        f.close();
        if (!c.open())
            ADD_FAILURE() << "cannot open the database again: " << c.errorText().toStdString();
    };
    if (!c.open()) {
        ADD_FAILURE() << "cannot open the database: " << c.errorText().toStdString();
        return {};
    }
    // The snapshot is taken on the reopened connection, before any trigger is armed.
    const QStringList before = snapshot(c);
    return runAll(c, posting, before, [&](int n) { return arm(c, n); },
                  [&] { return rowsOf(c, QStringLiteral("select what from fault_log order by n")); }, restore);
}

} // namespace FaultHarness
