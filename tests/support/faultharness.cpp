#include "faultharness.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QFile>
#include <gtest/gtest.h>

namespace FaultHarness {
namespace {

const QString Injected = QStringLiteral("injected fault");

QStringList rowsOf(Connection &c, const QString &sql)
{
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

QStringList tables(Connection &c)
{
    return rowsOf(c, QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
}

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Temporary triggers on every table (they go when the connection closes):
// each row written is logged, and the `target`-th one fails.
bool arm(Connection &c, int target)
{
    if (!c.exec(QStringLiteral("create temp table fault_log (n integer primary key, what text)"))
        || !c.exec(QStringLiteral("create temp table fault_target (n integer)"))
        || !c.exec(QStringLiteral("insert into fault_target (n) values (:n)"), {{":n", target}}))
        return false;
    for (const QString &table : tables(c)) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        for (const char *op : {"insert", "update", "delete"}) {
            const QString what = QString::fromLatin1(op) + u' ' + table;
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

} // namespace

QStringList snapshot(Connection &c)
{
    QStringList all;
    all << QStringLiteral("user_version ")
               + (c.scalar(QStringLiteral("pragma user_version")).value_or(SqlValue()).toText());
    all << rowsOf(c, QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    for (const QString &table : tables(c)) {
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
    if (c.isOpen())
        c.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

QStringList check(Connection &c, const std::function<bool()> &posting)
{
    const QString path = c.path();
    settleLog(c);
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
    const QStringList before = snapshot(c);

    // The run that learns the writes.
    if (!arm(c, 0)) {
        ADD_FAILURE() << "cannot set up the fault triggers: " << c.errorText().toStdString();
        restore();
        return {};
    }
    const bool learned = posting();
    const QStringList writes = rowsOf(c, QStringLiteral("select what from fault_log order by n"));
    restore();
    EXPECT_TRUE(learned) << "the posting fails without any fault";
    EXPECT_FALSE(writes.isEmpty()) << "the posting writes nothing";
    if (!learned)
        return {};

    for (int i = 1; i <= writes.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("write %1 of %2 failing: %3").arg(i).arg(writes.size()).arg(writes[i - 1])
                         .toStdString());
        if (!arm(c, i)) {
            ADD_FAILURE() << "cannot set up the fault triggers: " << c.errorText().toStdString();
            break;
        }
        const bool reported = posting();
        EXPECT_FALSE(reported) << "a failed write is reported as success";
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
            ADD_FAILURE() << "the database changed:\n" << diff.mid(0, 12).join(u'\n').toStdString();
        }
        restore();
    }
    return writes;
}

} // namespace FaultHarness
