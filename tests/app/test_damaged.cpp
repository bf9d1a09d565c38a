// A damaged data file met while the program runs: every list, picker and
// look-up says so and points to the backups, never showing an empty list.
#include "shellfixture.h"

#include "app/Ulikai1.h"
#include "core/session.h"
#include "core/tracelog.h"
#include "members/Ukh1.h"
#include "members/Ukh2.h"
#include "sales/Utjxsd1.h"
#include "support/damage.h"
#include "widgets/look.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>

namespace {

class DamagedFileTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Connection &c = db.connection();
        pagesBefore = Damage::pageCount(c);
        Transaction tx(c);
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into kh (bm, mc, dj, ztbj) values (:bm, :mc, '无卡顾客', '可用')"),
                               {{":bm", QString::number(10000 + i)},
                                {":mc", QStringLiteral("会员%1号，住在很长很长的一条街上").arg(i)}}));
        ASSERT_TRUE(tx.commit());
        memberRoot = Damage::rootPage(c, QStringLiteral("kh"));
        ASSERT_GT(Damage::pageCount(c), pagesBefore + 4);
        // The rows go into the file itself (the data module holds it open,
        // so its log would outlive this close).
        ASSERT_TRUE(c.exec(QStringLiteral("pragma wal_checkpoint(truncate)")));
        c.close();
        ASSERT_TRUE(QFile::copy(db.path(), sound.filePath(QStringLiteral("sound.mdb"))));
        Session::current().start(QStringLiteral("系统管理员"), {});
    }

    void TearDown() override
    {
        Session::current().clear();
        ShellTest::TearDown();
    }

    // Damages a page of the sound file, with every connection to it closed.
    void damage(qint64 page)
    {
        db.connection().close();
        DM1->ADOC1.close();
        ASSERT_TRUE(QFile::remove(db.path()));
        ASSERT_TRUE(QFile::copy(sound.filePath(QStringLiteral("sound.mdb")), db.path()));
        ASSERT_TRUE(Damage::page(db.path(), page));
    }

    // The messages of one operator action; the next action starts afresh.
    QStringList action()
    {
        const QStringList texts = msgs.texts();
        msgs.clear();
        QCoreApplication::processEvents();
        return texts;
    }

    static void expectDamageReport(const QStringList &texts)
    {
        ASSERT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("数据读取失败：数据文件已损坏"))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("数据备份库")));
        EXPECT_TRUE(texts[0].contains(QStringLiteral("恢复数据库")));
    }

    QTemporaryDir sound;
    qint64 pagesBefore = 0;
    qint64 memberRoot = 0;
};

TEST_F(DamagedFileTest, TheMemberListReportsADamagedTableOnceAndNeverAsAnEmptyList)
{
    const struct
    {
        const char *what;
        bool root;
    } cases[] = {{"root page", true}, {"a page in the middle", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root) {
            damage(memberRoot);
        } else {
            ASSERT_NE(pagesBefore + 2, memberRoot);
            damage(pagesBefore + 2);
        }
        TFkh1 list;
        // The list's sum and its rows both meet the damage: one message.
        expectDamageReport(action());
        EXPECT_FALSE(DM1->AQkh1.isOpen());
        // A button that needs rows says what is wrong, not "please query".
        list.button(QStringLiteral("SB55"))->click();
        expectDamageReport(action());
        list.close();
    }
}

TEST_F(DamagedFileTest, TheMemberPickerReportsTheDamageWhenSearchingAndChoosing)
{
    damage(memberRoot);
    TFkh2 picker;
    picker.runSearch();
    expectDamageReport(action());
    picker.choose();
    expectDamageReport(action());
}

TEST_F(DamagedFileTest, TheTillSaysTheMemberCannotBeReadInsteadOfShowingNoMember)
{
    damage(memberRoot);
    TFtjxsd1 till;
    action();
    till.hybm->setText(QStringLiteral("10005"));
    expectDamageReport(action());
    EXPECT_TRUE(till.hymc->text().isEmpty());
    // Typing on is not met by a message at every key.
    till.hybm->setText(QStringLiteral("10006"));
    EXPECT_TRUE(action().isEmpty());
    EXPECT_TRUE(till.hymc->text().isEmpty());
}

TEST_F(DamagedFileTest, TheLoginReportsADamagedOperatorTableAndEnds)
{
    damage(Damage::rootPage(DM1->ADOC1, QStringLiteral("yhsz")));
    bool driven = false;
    Modal::setHandler([&](QDialog &) {
        driven = true;
        return int(QDialog::Accepted);
    });
    TFdl1 login;
    EXPECT_EQ(Modal::exec(login), QDialog::Rejected);
    EXPECT_FALSE(driven);
    expectDamageReport(action());
}

TEST_F(DamagedFileTest, TheLockSaysTheOperatorCannotBeReadAndStays)
{
    damage(Damage::rootPage(DM1->ADOC1, QStringLiteral("yhsz")));
    TFlikai1 lock;
    lock.setOperator(QStringLiteral("系统管理员"));
    lock.show();
    lock.Edit2->setText(QStringLiteral("888888"));
    lock.unlock();
    EXPECT_TRUE(lock.isVisible());
    expectDamageReport(action());
}

TEST_F(DamagedFileTest, ADeleteThatMeetsTheDamageSaysNothingWasSaved)
{
    Dataset q(DM1->ADOC1, QStringLiteral("kh"));
    ASSERT_TRUE(q.setStatement(QStringLiteral("select * from kh where bm = '10005'")));
    ASSERT_TRUE(q.open());
    ASSERT_EQ(q.recordCount(), 1);
    damage(memberRoot);
    EXPECT_FALSE(Look::confirmDelete(nullptr, q, QStringLiteral("确定要删除此会员么？")));
    const QStringList texts = action();
    ASSERT_EQ(texts.size(), 2); // the question, then the failure
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("数据保存失败：数据文件已损坏，这次的修改没有保存。"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("数据备份库")));
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(DamagedFileTest, TheDamageAndTheMessageShownGoToTheRunLog)
{
    QTemporaryDir folder;
    TraceLog::start(folder.path());
    damage(memberRoot);
    {
        TFkh1 list;
        action();
    }
    TraceLog::finish();
    QFile log(QDir(folder.path()).filePath(TraceLog::fileName()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The engine's failure and the message the operator saw, each on a line.
    EXPECT_TRUE(text.contains(QStringLiteral("[数据库] 查询失败：数据文件已损坏"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[错误] 数据读取失败：数据文件已损坏，有些数据读不出来。 ")));
}

TEST(ReadFailedText, OtherFailuresKeepTheEnginesWordAlone)
{
    EXPECT_EQ(Look::readFailedText(QStringLiteral("no such table: x")),
              QStringLiteral("数据读取失败：no such table: x"));
    for (Connection::Error kind : {Connection::Error::Damaged, Connection::Error::NotADatabase})
        EXPECT_TRUE(Look::readFailedText(QStringLiteral("malformed"), kind).contains(QStringLiteral("\nmalformed\n")));
}

} // namespace
