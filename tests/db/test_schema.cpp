/*
 * Checks a freshly made file from TempDb against the description in Schema::tables(): each table's
 * columns, in order with id first, and which of them are numbers. It also checks the rows a
 * delivered file starts with: one administrator whose initial password is stored hashed and who
 * holds each permission in order, the default customer, one level, one category and one shop
 * record. It then checks that the other business tables start empty. Further tests hold the
 * one-per-table document numbers, a text date range over one month, and that common look-ups go
 * through named indexes, as read from the query plan.
 */
#include "core/password.h"
#include "db/dataset.h"
#include "db/schema.h"
#include "support/tempdb.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &q) { return q.toStdString(); }

TEST(Schema, EveryTableExistsWithItsFieldsAndCounter)
{
    TempDb db;
    // The shop's 28 tables, the member ledger, the top-up bonus tiers, the
    // operators' window layouts, the document counters, the change counters
    // and the running tills.
    EXPECT_EQ(Schema::tables().size(), 34u);
    // The condition 1 = 0 returns no rows but still yields the column list, so each table's shape
    // is checked without needing any data in it.
    for (const Schema::Table &t : Schema::tables()) {
        Dataset q(db.connection(), t.name);
        q.setStatement(QStringLiteral("select * from %1 where 1 = 0").arg(t.name));
        ASSERT_TRUE(q.open()) << s(t.name);
        QStringList expected{QStringLiteral("id")};
        for (const auto &f : t.fields)
            expected << f.name;
        EXPECT_EQ(q.columns(), expected) << s(t.name);
        // Starts at 1 because column 0 is id, which has no field entry; column i matches field i -
        // 1.
        for (int i = 1; i < q.columns().size(); ++i)
            EXPECT_EQ(q.isNumberColumn(i), t.fields[i - 1].kind == Schema::Kind::Number) << s(t.name);
    }
}

TEST(Schema, AFieldNameMeansTheSameKindInEveryTable)
{
    // The engine reads aggregate columns as amounts by their name, which only
    // works while no name is a number in one table and text in another.
    QHash<QString, bool> kinds;
    for (const Schema::Table &t : Schema::tables())
        for (const auto &f : t.fields) {
            const bool number = f.kind == Schema::Kind::Number;
            // The first table naming a field sets its kind, and each later table must agree: a
            // name that is Number in one table and text in another fails at the second table met.
            if (kinds.contains(f.name)) {
                EXPECT_EQ(kinds[f.name], number) << s(t.name + u'.' + f.name);
            }
            kinds[f.name] = number;
        }
}

TEST(Schema, DeliveredFileHoldsTheBuiltInRows)
{
    TempDb db;
    Connection &c = db.connection();
    auto count = [&](const char *sql) { return c.scalar(QString::fromUtf8(sql))->toInteger(); };

    EXPECT_EQ(count("select count(*) from yhsz"), 1);
    const QString hash = c.scalar(QStringLiteral("select yhmm from yhsz where yhmc = '系统管理员'"))->toText();
    // The stored value must differ from the plain password yet still verify against it, so the
    // column holds a hash rather than the password itself.
    EXPECT_NE(hash, Schema::AdminInitialPassword);
    EXPECT_TRUE(Password::verify(Schema::AdminInitialPassword, hash));

    Dataset qx(c, QStringLiteral("quanxian"));
    qx.setStatement(QStringLiteral("select qx from quanxian where yh = '系统管理员' order by id"));
    ASSERT_TRUE(qx.open());
    QStringList names;
    // Rows are read in id order, so the permissions must have been inserted in the order
    // Schema::permissionNames() gives them.
    for (qx.first(); !qx.eof(); qx.next())
        names << qx.text(QStringLiteral("qx"));
    EXPECT_EQ(names, Schema::permissionNames());

    Dataset kh(c, QStringLiteral("kh"));
    kh.setStatement(QStringLiteral("select * from kh"));
    ASSERT_TRUE(kh.open());
    ASSERT_EQ(kh.recordCount(), 1);
    EXPECT_EQ(s(kh.text(QStringLiteral("bm"))), "0");
    EXPECT_EQ(s(kh.text(QStringLiteral("dj"))), "无卡顾客");
    EXPECT_EQ(kh.money(QStringLiteral("zk")), Money::fromInt(1));
    EXPECT_TRUE(kh.money(QStringLiteral("ye")).isZero());

    EXPECT_EQ(count("select count(*) from dj"), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select zk from dj where dj = '无卡顾客'"))->toMoney(), Money::fromInt(1));
    EXPECT_EQ(count("select count(*) from lb where lb = '服务类'"), 1);
    EXPECT_EQ(count("select count(*) from lb"), 1);

    Dataset dw(c, QStringLiteral("danwei"));
    dw.setStatement(QStringLiteral("select * from danwei"));
    ASSERT_TRUE(dw.open());
    ASSERT_EQ(dw.recordCount(), 1);
    EXPECT_FALSE(dw.text(QStringLiteral("mczc")).isEmpty());
    EXPECT_FALSE(dw.text(QStringLiteral("mcdy")).isEmpty());
    EXPECT_EQ(s(dw.text(QStringLiteral("dy"))), "不打印");

    // Apart from the built-in rows checked above, each listed table must start with no rows.
    for (const char *empty : {"sp", "ghs", "yg", "zp", "xsglz", "xsglc", "xsfx", "cgfx", "rkfx", "yffx",
                              "fkfx", "ysfx", "skfx", "szfx", "czfx", "duihuan", "xstj1", "xstj2", "cgtj1"})
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(empty)))->toInteger(), 0)
            << empty;
}

TEST(Schema, ABillReceivableOrPayableNumberIsTakenOnce)
{
    TempDb db;
    Connection &c = db.connection();
    // The same number XS202403080001 goes into all three tables and each accepts it once, so a
    // number is unique within a table, not across the three.
    for (const char *table : {"xsglz", "ysfx", "yffx"}) {
        const QString insert = QStringLiteral("insert into %1 (dh) values (:dh)").arg(QString::fromLatin1(table));
        EXPECT_TRUE(c.exec(insert, {{":dh", QStringLiteral("XS202403080001")}})) << table;
        EXPECT_FALSE(c.exec(insert, {{":dh", QStringLiteral("XS202403080001")}})) << table;
        EXPECT_TRUE(c.exec(insert, {{":dh", QStringLiteral("XS202403080002")}})) << table;
    }
    // Lines, receipts and payments name a document as often as they like.
    for (const char *table : {"xsglc", "xsfx", "skfx", "fkfx"})
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(c.exec(QStringLiteral("insert into %1 (dh) values ('XS202403080001')").arg(QString::fromLatin1(table))))
                << table;
}

TEST(Schema, DateTextRangeFindsExactlyOneMonth)
{
    TempDb db;
    Connection &c = db.connection();
    // Dates stored as yyyy-MM-dd text sort in calendar order. The February 2024 range therefore
    // catches 02-01, 02-15 and 02-29, three rows, and leaves out 01-31, 03-01 and the 2023 date.
    for (const char *day : {"2024-01-31", "2024-02-01", "2024-02-15", "2024-02-29", "2024-03-01", "2023-02-10"})
        ASSERT_TRUE(c.exec(QStringLiteral("insert into szfx (rq, lb) values (:d, '收入')"), {{":d", QString::fromLatin1(day)}}));
    const auto n = c.scalar(QStringLiteral("select count(*) from szfx where rq >= :a and rq <= :b"),
                            {{":a", QStringLiteral("2024-02-01")}, {":b", QStringLiteral("2024-02-29")}});
    EXPECT_EQ(n->toInteger(), 3);
}

TEST(Schema, LookUpsUseIndexes)
{
    TempDb db;
    const std::pair<const char *, const char *> lookups[] = {
        {"select * from kh where bm = '1'", "ix_kh_bm"},
        {"select * from sp where txm = '1' and ppgg = 'a' and dw = 'b'", "ix_sp_triple"},
        {"select * from sp where txm = '1'", "ix_sp_triple"},
        {"select * from xsglz where dh = 'XS'", "ix_xsglz_dh"},
        {"select * from xsglc where dh = 'XS'", "ix_xsglc_dh"},
        {"select * from ysfx where dh = 'XS'", "ix_ysfx_dh"},
        {"select * from yffx where dh = 'YF'", "ix_yffx_dh"},
        {"select * from xsfx where rq >= '2024-01-01' and rq <= '2024-01-31'", "ix_xsfx_rq"},
        {"select dh from xsglz where kdrq = '2024-01-01' order by dh", "ix_xsglz_kdrq"},
    };
    // Each row of explain query plan has a detail column; the rows are joined, and the index name
    // must appear in them. The txm-only look-up still expects ix_sp_triple, which requires txm to
    // lead that index.
    for (const auto &[sql, index] : lookups) {
        Dataset plan(db.connection(), QStringLiteral("kh"));
        plan.setStatement(QStringLiteral("explain query plan ") + QString::fromUtf8(sql));
        ASSERT_TRUE(plan.open()) << sql;
        QString detail;
        for (plan.first(); !plan.eof(); plan.next())
            detail += plan.text(QStringLiteral("detail"));
        EXPECT_TRUE(detail.contains(QString::fromLatin1(index))) << sql << " -> " << s(detail);
    }
}

} // namespace
