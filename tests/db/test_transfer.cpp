// Moving a shop from its file to a server (this program runs on the server
// run only: it needs both).
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transfer.h"
#include "support/testengine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns a QString into std::string so gtest can print it in failure messages.
std::string s(const QString &t)
{
    return t.toStdString();
}

// Runs sql on c and returns each record as its columns' text joined by '|', so the same statement
// on two databases can be compared row for row.
QStringList rows(Connection &c, const QString &sql, const QStringList &numbers = {})
{
    Dataset q(c, QString());
    // The && means open runs only after setStatement succeeded; either failing marks the test
    // failed and prints the dataset's last error.
    EXPECT_TRUE(q.setStatement(sql, {}, numbers) && q.open()) << s(q.lastError());
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cols;
        for (int col = 0; col < q.columns().size(); ++col)
            cols << q.valueAt(r, col).toText();
        out << cols.join(u'|');
    }
    return out;
}

TEST(Transfer, AShopFileMovesToAnEmptyServerDatabaseWholeAndGoesOnThere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("REDIrid1.mdb"));
    ASSERT_TRUE(Connection::createDatabase(file));
    {
        Connection c(file);
        ASSERT_TRUE(c.open());
        // The rows give the copy hard text to carry: single and double quotes, a percent sign,
        // non-ASCII names and a negative balance. Deleting 1002 leaves a gap in the ids.
        for (const char *sql : {
                 "insert into kh (bm, mc, dj, zk, ye, zjf, zxf, ztbj) values "
                 "('1001', '王五', '金卡', 8500, 1234567, 10000, 0, '可用'), "
                 "('1002', 'O''Brien \"x\"', '无卡顾客', 10000, -5000, 0, 99990000, '挂失')",
                 "insert into sp (lb, txm, ppgg, dw, xj, kcsl) values ('洗护类', 'A001', '洗发水 50%', '瓶', 305000, "
                 "120000)",
                 "delete from kh where bm = '1002'",
                 "insert into kh (bm, mc, ye) values ('1003', '赵六', 1)",
             })
            ASSERT_TRUE(c.exec(QString::fromUtf8(sql))) << s(c.errorText());
    }
    const QString server = TestEngine::newServerDatabase();
    const Transfer::Result r = Transfer::fileToServer(file, server);
    ASSERT_TRUE(r.ok) << s(r.error);
    EXPECT_EQ(r.rows.value(QStringLiteral("kh")), 3); // the default customer and two members

    Connection from(file), to(server);
    ASSERT_TRUE(from.open());
    ASSERT_TRUE(to.open());
    // Each select orders by id and, where the table has one, includes it, so the copy has to keep
    // every row's id, gap included, rather than numbering the rows again.
    for (const char *sql : {"select id, bm, mc, dj, zk, ye, zjf, zxf, ztbj from kh order by id",
                            "select id, lb, txm, ppgg, dw, xj, kcsl from sp order by id",
                            "select id, yhmc, yhmm from yhsz order by id", "select yh, qx from quanxian order by id",
                            "select lb from lb order by lb"})
        EXPECT_EQ(rows(to, QString::fromUtf8(sql)), rows(from, QString::fromUtf8(sql))) << sql;
    // New rows take ids after the copied ones, and amounts stay amounts.
    const qint64 last = to.scalar(QStringLiteral("select max(id) from kh"))->toInteger();
    // The new row's id must land above the largest copied one, and 12.5 must come back from the
    // server as the same Money that went in.
    ASSERT_TRUE(to.exec(QStringLiteral("insert into kh (bm, mc, ye) values ('1004', '钱七', :ye)"),
                        {{":ye", Money::parse(u"12.5")}}));
    EXPECT_GT(to.lastInsertId(), last);
    EXPECT_EQ(to.scalar(QStringLiteral("select ye from kh where bm = '1004'"))->toMoney(), Money::parse(u"12.5"));
    // The user may log in there as in the file.
    EXPECT_EQ(rows(to, QStringLiteral("select yhmc from yhsz")), rows(from, QStringLiteral("select yhmc from yhsz")));
    to.close();

    // A database that holds a shop already is refused, and left as it was.
    const Transfer::Result again = Transfer::fileToServer(file, server);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(s(again.error), "服务器上的数据库已有数据，不能迁移到这里");
    ASSERT_TRUE(to.open());
    // Four is the three copied rows plus 1004, so the refused second transfer wrote nothing into
    // kh.
    EXPECT_EQ(to.scalar(QStringLiteral("select count(*) from kh"))->toInteger(), 4);
    to.close();
    TestEngine::dropServerDatabase(server);
}

} // namespace
