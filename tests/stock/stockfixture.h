#pragma once

#include "support/tempdb.h"

#include "db/dataset.h"
#include "stock/stockposting.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

inline std::string s(const QString &q)
{
    return q.toStdString();
}

inline Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

// A fresh shop database for the stock rules.
class StockDbTest : public ::testing::Test
{
protected:
    virtual Connection &c() { return db.connection(); }

    void exec(const QString &sql, const Bindings &b = {})
    {
        ASSERT_TRUE(c().exec(sql, b)) << s(c().errorText());
    }

    // Every row of a statement, its columns joined by "|".
    QStringList rows(const QString &sql, const Bindings &b = {})
    {
        Dataset q(c(), QString());
        EXPECT_TRUE(q.setStatement(sql, b)) << s(q.lastError());
        EXPECT_TRUE(q.open()) << s(q.lastError());
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int col = 0; col < q.columns().size(); ++col)
                cols << q.valueAt(r, col).toText();
            out << cols.join(u'|');
        }
        return out;
    }

    // A goods row with its stock.
    void goods(const char *txm, const char *ppgg, const char *dw, const char *kcsl, const char *kcjg,
               const char *kcje, const char *jj = "0", const char *lb = "洗护类")
    {
        exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw, jj, kcsl, kcjg, kcje, ztbj) "
                            "values (:lb, :txm, :ppgg, :dw, :jj, :kcsl, :kcjg, :kcje, '打折')"),
             {{":lb", QString::fromUtf8(lb)}, {":txm", QString::fromUtf8(txm)}, {":ppgg", QString::fromUtf8(ppgg)},
              {":dw", QString::fromUtf8(dw)}, {":jj", m(jj)}, {":kcsl", m(kcsl)}, {":kcjg", m(kcjg)},
              {":kcje", m(kcje)}});
    }

    // The stock of the goods rows with a code: "kcsl|kcjg|kcje" each.
    QStringList stock(const char *txm)
    {
        return rows(QStringLiteral("select kcsl, kcjg, kcje from sp where txm = :t order by id"),
                    {{":t", QString::fromUtf8(txm)}});
    }

    QStringList everything()
    {
        QStringList all;
        for (const char *t : {"sp", "cgfx", "rkfx"})
            all << rows(QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(t)));
        return all;
    }

    // Fails each kind of write on the stock tables in turn: every posting
    // that meets the failure reports it and leaves the database as it was.
    // Each probe runs inside a transaction of the test that is rolled back.
    // Then the posting runs for real and its result is returned.
    StockPosting::Result expectAllOrNothing(const std::function<StockPosting::Result()> &posting)
    {
        const QStringList before = everything();
        int failures = 0;
        for (const char *table : {"sp", "cgfx", "rkfx"}) {
            for (const char *op : {"insert", "update", "delete"}) {
                Transaction probe(c());
                exec(QStringLiteral("create trigger fail_write before %1 on %2 begin "
                                    "select raise(abort, 'disk gone'); end")
                         .arg(QString::fromLatin1(op), QString::fromLatin1(table)));
                const StockPosting::Result r = posting();
                if (!r.ok()) {
                    ++failures;
                    EXPECT_EQ(r.status, StockPosting::Status::Failed) << table << " " << op;
                    EXPECT_TRUE(r.error.contains(QStringLiteral("disk gone"))) << table << " " << op << s(r.error);
                    EXPECT_EQ(everything(), before) << table << " " << op;
                }
                probe.rollback();
            }
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(c().inTransaction());
        return posting();
    }

protected:
    TempDb db;
};
