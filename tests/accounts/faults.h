#pragma once

// Every write of a posting fails in turn: the posting reports the failure
// and the database is as it was before.

#include "db/connection.h"
#include "db/dataset.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace accounts {

// A snapshot of the tables, each row joined by "|".
inline QStringList snapshot(Connection &c, const QStringList &tables)
{
    QStringList all;
    for (const QString &t : tables) {
        Dataset q(c, QString());
        EXPECT_TRUE(q.setStatement(QStringLiteral("select * from %1 order by id").arg(t)) && q.open());
        all << t;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int col = 0; col < q.columns().size(); ++col)
                cols << q.valueAt(r, col).toText();
            all << cols.join(u'|');
        }
    }
    return all;
}

// Runs `posting` once inside a transaction that is then undone, to learn
// which tables it inserts into, updates and deletes from; then makes each of
// those writes fail in turn and checks that the posting fails and leaves
// `tables` unchanged. `posting` returns true on success.
inline void expectEachWriteFailureLeavesNothing(Connection &c, const QStringList &tables,
                                                const std::function<bool()> &posting)
{
    const QStringList ops{QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")};
    ASSERT_TRUE(c.exec(QStringLiteral("create temp table fault_writes (t text, op text)")));
    for (const QString &t : tables)
        for (const QString &op : ops)
            ASSERT_TRUE(c.exec(QStringLiteral("create temp trigger log_%1_%2 after %2 on %1 begin "
                                              "insert into fault_writes (t, op) values ('%1', '%2'); end")
                                   .arg(t, op)));
    QStringList writes;
    {
        Transaction outer(c);
        ASSERT_TRUE(outer.isActive());
        ASSERT_TRUE(posting()) << "the posting does not succeed on its own: " << c.errorText().toStdString();
        Dataset q(c, QString());
        ASSERT_TRUE(q.setStatement(QStringLiteral("select distinct t || ' ' || op from fault_writes")) && q.open());
        for (int r = 0; r < q.recordCount(); ++r)
            writes << q.valueAt(r, 0).toText();
        outer.rollback();
    }
    for (const QString &t : tables)
        for (const QString &op : ops)
            ASSERT_TRUE(c.exec(QStringLiteral("drop trigger log_%1_%2").arg(t, op)));
    ASSERT_TRUE(c.exec(QStringLiteral("drop table fault_writes")));
    ASSERT_FALSE(writes.isEmpty()) << "the posting writes nothing";

    const QStringList before = snapshot(c, tables);
    for (const QString &w : writes) {
        SCOPED_TRACE(w.toStdString());
        const QString t = w.section(u' ', 0, 0), op = w.section(u' ', 1, 1);
        ASSERT_TRUE(c.exec(QStringLiteral("create temp trigger fail_write before %1 on %2 begin "
                                          "select raise(abort, 'disk gone'); end")
                               .arg(op, t)));
        EXPECT_FALSE(posting());
        ASSERT_TRUE(c.exec(QStringLiteral("drop trigger fail_write")));
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(snapshot(c, tables), before);
    }
}

} // namespace accounts
