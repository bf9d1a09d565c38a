#pragma once

#include "support/msgrecorder.h"
#include "support/application.h"
#include "support/tempdb.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "sales/Utjxsd1.h"
#include "sales/Uzhaoling1.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline std::string s(const QString &q)
{
    return q.toStdString();
}

using TestSupport::ensureApplication;

inline Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text));
}

// A shop with one salesperson, three members and three goods, its data module
// as the program's `DM1`, the clock pinned to 2024-03-08 and every message
// recorded.
class ShopTest : public ::testing::Test
{
protected:
    ShopTest() { ensureApplication(); }

    void SetUp() override
    {
        Clock::pin(QDateTime(QDate(2024, 3, 8), QTime(10, 0)));
        dm = std::make_unique<TDM1>(db.path());
        ASSERT_TRUE(dm->isReady()) << s(dm->errorText());
        DM1 = dm.get();
        exec("insert into yg (xm) values ('张师傅')");
        exec("insert into dj (dj, zk) values ('金卡', 8500)");
        // Members: 1001 gold card with password, 1002 blocked, 1003 without card level.
        exec("insert into kh (bm, mm, mc, dj, zk, ye, zxf, zjf, ztbj) values "
             "('1001', '123', '王五', '金卡', 8500, 2000000, 0, 100000, '可用'),"
             "('1002', '', '李四', '金卡', 8500, 0, 0, 0, '不可用'),"
             "('1003', '', '赵六', '无卡顾客', 10000, 500000, 0, 0, '可用')");
        // Goods: discountable, not discountable, a service item.
        exec("insert into sp (lb, txm, ppgg, dw, xj, kcsl, kcjg, kcje, jfjs, ztbj) values "
             "('洗护类', 'A001', '洗发水', '瓶', 1000000, 100000, 400000, 4000000, 1000, '打折'),"
             "('洗护类', 'B002', '发胶', '支', 300000, 50000, 120000, 600000, 1000, '不打折'),"
             "('服务类', 'S003', '剪发', '次', 500000, 0, 0, 0, 10000, '打折')");
    }

    void TearDown() override
    {
        till.reset();
        Modal::setHandler({});
        Clock::pin({});
        DM1 = nullptr;
    }

    void exec(const char *sql, const Bindings &b = {})
    {
        ASSERT_TRUE(dm->ADOC1.exec(QString::fromUtf8(sql), b)) << s(dm->ADOC1.errorText());
    }

    // The goods row of a code as a bill line takes it.
    BillLines::Goods goods(const char *txm)
    {
        Dataset q(dm->ADOC1, QString());
        q.setStatement(QStringLiteral("select lb, txm, ppgg, dw, ztbj, xj, kcjg, jfjs from sp where txm = :txm"),
                       {{":txm", QString::fromLatin1(txm)}});
        EXPECT_TRUE(q.open() && q.recordCount() == 1) << txm;
        return {q.text("lb"), q.text("txm"), q.text("ppgg"), q.text("dw"), q.text("ztbj"),
                q.money("xj"), q.money("kcjg"), q.money("jfjs")};
    }

    QString scalar(const QString &sql, const Bindings &b = {})
    {
        const auto v = dm->ADOC1.scalar(sql, b);
        return v ? v->toText() : QStringLiteral("<error>");
    }

    // Every row of a statement, its columns joined by "|".
    QStringList rows(const QString &sql, const Bindings &b = {})
    {
        Dataset q(dm->ADOC1, QString());
        q.setStatement(sql, b);
        EXPECT_TRUE(q.open()) << s(q.lastError());
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int c = 0; c < q.columns().size(); ++c)
                cols << q.valueAt(r, c).toText();
            out << cols.join(u'|');
        }
        return out;
    }

    // A snapshot of every table a bill touches.
    QStringList everything()
    {
        QStringList all;
        for (const char *t : {"xsglz", "xsglc", "xsfx", "sp", "kh", "ysfx"})
            all << rows(QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(t)));
        return all;
    }

    TFtjxsd1 &openTill()
    {
        till = std::make_unique<TFtjxsd1>();
        till->show();
        return *till;
    }

    // A scanner: the code typed key by key, then Enter.
    void scan(const char *code)
    {
        QTest::keyClicks(till->txm, QString::fromLatin1(code));
        QTest::keyClick(till->txm, Qt::Key_Return);
    }

    void member(const QString &card, const QString &password = {})
    {
        till->hybm->setText(card);
        till->mm->setText(password);
    }

    // Runs the checkout; `pay` fills the dialog and presses its buttons.
    void checkout(const std::function<void(TFzhaoling1 &)> &pay)
    {
        Modal::setHandler([&](QDialog &d) {
            if (auto *z = qobject_cast<TFzhaoling1 *>(&d)) {
                z->CheckBox1->setChecked(false);
                pay(*z);
            }
            return int(QDialog::Rejected);
        });
        till->BB4->click();
        Modal::setHandler({});
    }

    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    std::unique_ptr<TFtjxsd1> till;
};
