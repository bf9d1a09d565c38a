#pragma once

#include "support/faultharness.h"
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

    // Fails each write of the posting in turn (the shared fault harness):
    // every failing run reports it and leaves the database as it was. Then
    // the posting runs for real and its result is returned.
    StockPosting::Result expectAllOrNothing(const std::function<StockPosting::Result()> &posting)
    {
        EXPECT_FALSE(FaultHarness::check(c(), [&] { return posting().ok(); }).isEmpty());
        return posting();
    }

protected:
    TempDb db;
};
