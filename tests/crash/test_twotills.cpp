// Several tills on one database: two programs on the file, four on a
// server, run the real rules at once, a few hundred mixed operations each on
// the same member and goods. No number is given twice, no bill holds another
// till's lines, every operation is either done or refused in the operator's
// words, and the member's balance, points and total consumption and the
// goods' stock are the start plus exactly what the tills reported done.
#include "support/tempdb.h"
#include "support/testengine.h"

#include "db/dataset.h"
#include "sales/posting.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString one(Connection &c, const QString &sql, const Bindings &b = {})
{
    Dataset q(c, QString());
    if (!q.setStatement(sql, b) || !q.open() || q.isEmpty())
        return QStringLiteral("?") + q.lastError();
    return q.valueAt(0, 0).toText();
}

qint64 raw(Connection &c, const QString &sql, const Bindings &b = {})
{
    const auto v = c.scalar(sql, b);
    return v ? v->toMoney().raw() : -1;
}

// What one till reported.
struct Report
{
    QStringList taken;
    QSet<QString> left;
    struct Checkout
    {
        qint64 card, due, points;
        int lines, a, b, s;
    };
    QMap<QString, Checkout> checkouts;
    qint64 topUps = 0;
    int refused = 0, failed = 0;
    QStringList badWords; // failures not said in Chinese
    QStringList notDone;  // every refusal and failure, as said
    qint64 waits = 0;
    bool done = false;
};

Report read(const QByteArray &output)
{
    Report r;
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString &line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w[0] == u"took") {
            r.taken << w[1];
        } else if (w[0] == u"left") {
            r.left.insert(w[1]);
        } else if (w[0] == u"checkout" && w.size() == 9) {
            r.checkouts[w[1]] = {w[2].toLongLong(), w[3].toLongLong(), w[4].toLongLong(),
                                 w[5].toInt(),      w[6].toInt(),      w[7].toInt(), w[8].toInt()};
        } else if (w[0] == u"topup") {
            r.topUps += w[1].toLongLong();
        } else if (w[0] == u"refused" || w[0] == u"failed") {
            (w[0] == u"refused" ? r.refused : r.failed)++;
            r.notDone << line;
            const QString text = w.mid(2).join(u' ');
            if (!text.contains(chinese) || text.contains(QStringLiteral("locked"), Qt::CaseInsensitive))
                r.badWords << line;
        } else if (w[0] == u"waits") {
            r.waits = w[1].toLongLong();
        } else if (w[0] == u"done") {
            r.done = true;
        }
    }
    return r;
}

TEST(TillsAtOnce, EveryNumberOnceEveryBillItsOwnAndTheMoneyAddsUp)
{
    const int count = TestEngine::server() ? 4 : 2;
    TempDb db;
    Connection &c = db.connection();
    for (const char *sql : {
             "insert into dj (dj, zk) values ('金卡', 8500)",
             "insert into kh (bm, mm, mc, dj, zk, ye, zxf, zjf, ztbj) values "
             "('1001', '', '王五', '金卡', 8500, 100000000, 0, 0, '可用')",
             "insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, jfjs, ztbj) values "
             "('洗护类', 'A001', '洗发水', '瓶', 1000000, 10000000, 400000, 400000000, 1000, '打折'),"
             "('洗护类', 'B002', '发胶', '支', 305000, 10000000, 120000, 120000000, 1000, '不打折'),"
             "('服务类', 'S003', '剪发', '次', 500000, 0, 0, 0, 10000, '打折')",
         })
        ASSERT_TRUE(c.exec(QString::fromUtf8(sql))) << c.errorText().toStdString();
    const qint64 ye0 = raw(c, "select ye from kh where bm = '1001'");
    const qint64 a0 = raw(c, "select kcsl from sp where txm = 'A001'");
    const qint64 b0 = raw(c, "select kcsl from sp where txm = 'B002'");

    std::vector<std::unique_ptr<QProcess>> tills;
    for (int i = 0; i < count; ++i) {
        tills.push_back(std::make_unique<QProcess>());
        tills[i]->start(QStringLiteral(TILL_PAIR), {db.path(), QString::number(17 + i * 1000), QStringLiteral("150")});
    }
    std::vector<Report> reports(count);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(tills[i]->waitForFinished(180000)) << "till " << i << " did not finish";
        reports[i] = read(tills[i]->readAllStandardOutput());
        EXPECT_TRUE(reports[i].done) << "till " << i << ": " << tills[i]->readAllStandardError().toStdString();
    }

    // No number given to two tills, nor twice to one, unless a till left
    // it unsaved and gave it back.
    QSet<QString> taken, left;
    for (const Report &r : reports)
        left.unite(r.left);
    for (const Report &r : reports)
        for (const QString &dh : r.taken) {
            const bool givenBack = left.contains(dh);
            EXPECT_TRUE(!taken.contains(dh) || givenBack) << "taken twice: " << dh.toStdString();
            taken.insert(dh);
        }

    qint64 card = 0, due = 0, points = 0, a = 0, b = 0, topUps = 0;
    for (const Report &r : reports) {
        EXPECT_TRUE(r.badWords.isEmpty()) << r.badWords.join(u'\n').toStdString();
        topUps += r.topUps;
        for (auto it = r.checkouts.cbegin(); it != r.checkouts.cend(); ++it) {
            const auto &k = it.value();
            card += k.card;
            due += k.due;
            points += k.points;
            a += k.a;
            b += k.b;
            // The bill as stored holds exactly the lines this till put on it.
            const Bindings dh{{":dh", it.key()}};
            EXPECT_EQ(one(c, "select shbj from xsglz where dh = :dh", dh), Posting::Audited) << it.key().toStdString();
            EXPECT_EQ(one(c, "select count(*) from xsfx where dh = :dh", dh), QString::number(k.lines))
                << it.key().toStdString();
            EXPECT_EQ(raw(c, "select hjje from xsglz where dh = :dh", dh), k.due) << it.key().toStdString();
            EXPECT_EQ(raw(c, "select bcjf from xsglz where dh = :dh", dh), k.points) << it.key().toStdString();
        }
    }
    // Every audited bill is one a till reported checked out.
    qint64 checkouts = 0;
    for (const Report &r : reports)
        checkouts += r.checkouts.size();
    EXPECT_EQ(one(c, "select count(*) from xsglz where shbj = '已审核'"), QString::number(checkouts));
    EXPECT_EQ(raw(c, "select ye from kh where bm = '1001'"), ye0 - card + topUps);
    EXPECT_EQ(raw(c, "select zjf from kh where bm = '1001'"), points);
    EXPECT_EQ(raw(c, "select zxf from kh where bm = '1001'"), due);
    EXPECT_EQ(raw(c, "select kcsl from sp where txm = 'A001'"), a0 - a * 10000);
    EXPECT_EQ(raw(c, "select kcsl from sp where txm = 'B002'"), b0 - b * 10000);
    EXPECT_EQ(c.integrityCheck(true), QStringLiteral("ok"));

    for (int i = 0; i < count; ++i)
    {
        std::printf("till %d: %lld bills checked out, %d refused, %d failed, %lld lock waits\n", i + 1,
                    qint64(reports[i].checkouts.size()), reports[i].refused, reports[i].failed, reports[i].waits);
        for (const QString &line : std::as_const(reports[i].notDone))
            std::printf("  %s\n", qPrintable(line));
    }
}

} // namespace
