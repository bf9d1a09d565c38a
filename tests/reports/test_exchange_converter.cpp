/*
 * Tests the amount converter window TFntoc1. Edit1 takes a typed amount, and the read-only Edit2
 * shows it in words, rewritten on every change, on Enter and on leaving Edit1. While typing, the
 * words round half away from zero; on leaving, the field is rewritten to two decimals, rounding
 * half to even. Each fixture test creates, shows and deletes a fresh window and records messages
 * with MsgRecorder. The global Fntoc1 points to the live window and must be null once its MDI
 * child has closed.
 */
#include "reports/Untoc1.h"
#include "support/msgrecorder.h"
#include "widgets/mdichildren.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new TFntoc1;
        window->show();
        edit1 = window->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        edit2 = window->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        ASSERT_TRUE(edit1 && edit2);
    }
    void TearDown() override { delete window; }

    // A FocusOut event is sent straight to Edit1, so the rewrite runs without depending on which
    // window the desktop has activated.
    void leaveEdit1()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit1, &out);
    }

    TFntoc1 *window = nullptr;
    QLineEdit *edit1 = nullptr;
    QLineEdit *edit2 = nullptr;
    MsgRecorder messages;
};

TEST_F(ConverterTest, OpensOnZero)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("人民币大小写转换"));
    EXPECT_EQ(edit1->text(), QStringLiteral("0.00"));
    EXPECT_EQ(edit2->text(), QStringLiteral("零"));
    EXPECT_TRUE(edit2->isReadOnly());
    EXPECT_EQ(Fntoc1, window);
    window->grab().save(QDir::temp().filePath(QStringLiteral("TFntoc1.png")));
}

// Words follow each keystroke. "1.005" stays as typed, yet its words are those of 1.01. "1.2.3a-"
// is filtered to "1.23". No case may raise a message.
TEST_F(ConverterTest, WordsFollowTheTyping)
{
    const struct
    {
        const char *typed;
        const char *shown;
        QString words;
    } cases[] = {
        {"0.50", "0.50", QStringLiteral("伍角整")},
        {"1000000.01", "1000000.01", QStringLiteral("壹佰万圆零壹分")},
        {"1.005", "1.005", QStringLiteral("壹圆零壹分")}, // halves away from zero: the words of 1.01
        {"200000000", "200000000", QStringLiteral("贰亿圆整")},
        {"1.2.3a-", "1.23", QStringLiteral("壹圆贰角叁分")}, // a second point, letters and "-" are refused
    };
    for (const auto &c : cases) {
        edit1->clear();
        messages.clear();
        QTest::keyClicks(edit1, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit1->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(edit2->text(), c.words) << c.typed;
        EXPECT_TRUE(messages.messages.empty()) << c.typed;
    }
}

TEST_F(ConverterTest, NegativeAmountGetsThePrefix)
{
    edit1->setText(QStringLiteral("-30"));
    EXPECT_EQ(edit2->text(), QStringLiteral("负叁拾圆整"));
}

// Emptying Edit1 raises an information message, and a lone "." raises an error message. In both
// cases the words of the last readable amount, 12.05, stay.
TEST_F(ConverterTest, EmptyOrUnreadableAmountKeepsTheWords)
{
    edit1->setText(QStringLiteral("12.05"));
    edit1->clear();
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("小写金额不可为空！")});
    EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Information);
    EXPECT_EQ(edit2->text(), QStringLiteral("壹拾贰圆零伍分"));

    messages.clear();
    QTest::keyClicks(edit1, QStringLiteral("."));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Error);
    EXPECT_EQ(edit2->text(), QStringLiteral("壹拾贰圆零伍分"));
}

// Leaving the field differs from typing. 1.005 becomes 1.00 with half to even, while typing showed
// the words of 1.01. 12.345 becomes 12.34, 12.355 becomes 12.36, and an empty field becomes 0.00.
TEST_F(ConverterTest, LeavingTheFieldRewritesTwoDecimalsHalfToEven)
{
    const struct
    {
        QString typed, rewritten, words;
    } cases[] = {
        {"1.005", "1.00", "壹圆整"},
        {"12.345", "12.34", "壹拾贰圆叁角肆分"},
        {"12.355", "12.36", "壹拾贰圆叁角陆分"},
        {"7", "7.00", "柒圆整"},
        {"", "0.00", "零"},
    };
    for (const auto &c : cases) {
        edit1->setText(c.typed);
        leaveEdit1();
        EXPECT_EQ(edit1->text(), c.rewritten) << c.typed.toStdString();
        EXPECT_EQ(edit2->text(), c.words) << c.typed.toStdString();
    }
}

TEST_F(ConverterTest, EnterConverts)
{
    edit1->setText(QStringLiteral("2.3"));
    // Edit2 is first set to a placeholder, so the check proves that Enter itself recomputed the
    // words.
    edit2->setText(QStringLiteral("?"));
    QTest::keyClick(edit1, Qt::Key_Return);
    EXPECT_EQ(edit2->text(), QStringLiteral("贰圆叁角整"));
}

// This test uses no fixture. The window is opened as an MDI child, and BitBtn2 must close it.
// Deferred deletes are flushed so that the subwindow list and Fntoc1 can be checked after the
// deletion.
TEST(ConverterWindow, CancelClosesItsChildWindow)
{
    QMdiArea area;
    area.show();
    TFntoc1 *w = MdiChildren::activateOrCreate<TFntoc1>(&area, [] { return new TFntoc1; });
    ASSERT_EQ(Fntoc1, w);
    w->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(Fntoc1, nullptr);
}

} // namespace
