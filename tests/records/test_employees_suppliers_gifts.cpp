// The three record families (employees, suppliers, gifts) on their main
// paths, one table of cases: add stays open with the kept fields, the
// duplicate message, edit closes, delete asks first; names with quotes, "%"
// and 200 characters are stored and found exactly.

#include "partnersfixture.h"

#include "app/Umain1.h"
#include "records/Ughs1.h"
#include "records/Uyg1.h"
#include "records/Uzp1.h"
#include "widgets/moneyedit.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QLabel>

namespace partners {
namespace {

struct Family
{
    const char *name;
    std::function<ListWindow *()> open;
    QString add, edit, del; // toolbar buttons
    QString dialog;
    QString table, key;
    QString addCaption, editCaption, duplicate, question;
    // Fills the dialog with a complete new record named `name`.
    std::function<void(QDialog &, const QString &name)> fill;
    // The fields after an added record: objectName -> text ("=" the name as
    // typed).
    QList<std::pair<QString, QString>> afterAdd;
};

const QList<Family> &families()
{
    static const QList<Family> all{
        {"employees",
         [] { return new TFyg1; },
         "SB66", "SB77", "SB88", "TFtjyg1", "yg", "xm", "新增员工资料", "修改员工资料", "员工不可重复！",
         "确定要删除此员工么？",
         [](QDialog &d, const QString &name) {
             field(&d, "Edit1")->setText(name);
             field<QComboBox>(&d, "ComboBox1")->setEditText(QStringLiteral("女"));
             field(&d, "Edit3")->setText(QStringLiteral("美发部"));
             field(&d, "Edit6")->setText(QStringLiteral("3000"));
         },
         {{"Edit1", ""}, {"ComboBox1", "女"}, {"Edit3", ""}, {"Edit6", "0"}}},
        {"suppliers",
         [] { return new TFghs1; },
         "SB44", "SB55", "SB66", "TFtjghs1", "ghs", "mc", "新增厂商资料", "修改厂商资料", "厂商不可重复！",
         "确定要删除此厂商么？",
         [](QDialog &d, const QString &name) {
             field(&d, "Edit1")->setText(name);
             field(&d, "Edit2")->setText(QStringLiteral("王经理"));
             field(&d, "Edit6")->setText(QStringLiteral("200001"));
         },
         {{"Edit1", ""}, {"Edit2", ""}, {"Edit6", ""}}},
        {"gifts",
         [] { return new TFzp1; },
         "SB44", "SB55", "SB66", "TFtjzp1", "zp", "ppgg", "新增赠品资料", "修改赠品资料", "商品不可重复！",
         "确定要删除此赠品么？",
         [](QDialog &d, const QString &name) {
             field(&d, "Edit1")->setText(name);
             field(&d, "Edit2")->setText(QStringLiteral("G-01"));
             field(&d, "Edit4")->setText(QStringLiteral("3"));
             field(&d, "Edit5")->setText(QStringLiteral("2.5"));
         },
         // A new gift keeps all but its code, which falls back to "无".
         {{"Edit1", "="}, {"Edit2", "无"}, {"Edit4", "3"}, {"Edit5", "2.5"}}},
    };
    return all;
}

QString textOf(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QStringLiteral("<?>");
}

using RecordFamiliesTest = PartnersTest;

TEST_F(RecordFamiliesTest, AddEditDeleteOnTheMainPaths)
{
    // A name an operator might type: quotes, "%", "_" and 200 characters.
    const QString odd = QStringLiteral("甲'乙\"50%_") + QString(192, u'x');
    ASSERT_EQ(odd.size(), 200);

    for (const Family &f : families()) {
        SCOPED_TRACE(f.name);
        sql(QStringLiteral("insert into %1 (%2) values ('老张'), ('老李')").arg(f.table, f.key));
        std::unique_ptr<ListWindow> list(f.open());
        list->show();
        Dataset &q = *list->dataset();
        ASSERT_TRUE(q.isOpen());
        EXPECT_EQ(q.recordCount(), 2);
        // Employees and suppliers count their rows in panel 1 (the gift
        // list's totals have tests of their own).
        const bool counts = f.table != QLatin1String("zp");
        if (counts) {
            EXPECT_EQ(s(list->panelText(1)), "2");
        }

        // Add: stays open with emptied fields but the kept ones; the same
        // record again is a duplicate.
        int adds = 0;
        on(f.dialog, [&](QDialog &d) {
            ++adds;
            EXPECT_EQ(s(d.windowTitle()), s(f.addCaption));
            EXPECT_EQ(s(field<QLabel>(&d, "ST1")->text()), "新增");
            const QString typed = QStringLiteral("  ") + odd + QStringLiteral(" ");
            f.fill(d, typed);
            click(&d, "BitBtn1");
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
            for (const auto &[name, expected] : f.afterAdd)
                EXPECT_EQ(s(textOf(field<QWidget>(&d, name))), expected == "=" ? s(typed) : s(expected)) << s(name);
            f.fill(d, odd);
            click(&d, "BitBtn1");
            EXPECT_EQ(s(msgs.lastText()), s(f.duplicate));
            EXPECT_EQ(msgs.messages.back().icon, Msg::Icon::Warning);
            EXPECT_TRUE(d.isVisible());
            return int(QDialog::Rejected);
        });
        click(list.get(), f.add);
        EXPECT_EQ(adds, 1);
        const QString byKey = QStringLiteral("select count(*) from %1 where %2 = :k").arg(f.table, f.key);
        EXPECT_EQ(count(byKey, {{":k", odd}}), 1);
        EXPECT_EQ(q.recordCount(), 3); // the list shows the new row
        if (counts) {
            EXPECT_EQ(s(list->panelText(1)), "3"); // and counts it
        }
        msgs.clear();

        // Edit: the current row in the fields; renaming to an existing name is
        // accepted, and the dialog closes.
        ASSERT_TRUE(q.locate(f.key, odd));
        on(f.dialog, [&](QDialog &d) {
            EXPECT_EQ(s(d.windowTitle()), s(f.editCaption));
            EXPECT_EQ(s(field<QLabel>(&d, "ST1")->text()), "修改");
            EXPECT_EQ(s(field(&d, "Edit1")->text()), s(odd));
            field(&d, "Edit1")->setText(QStringLiteral("老张"));
            click(&d, "BitBtn1");
            EXPECT_FALSE(d.isVisible());
            return int(QDialog::Rejected);
        });
        click(list.get(), f.edit);
        EXPECT_TRUE(msgs.messages.empty()) << s(msgs.lastText());
        EXPECT_EQ(count(byKey, {{":k", odd}}), 0);
        EXPECT_EQ(count(byKey, {{":k", QStringLiteral("老张")}}), 2);

        // Delete asks; Cancel keeps the row, OK deletes it.
        msgs.answers = {Msg::Answer::Cancel};
        click(list.get(), f.del);
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(s(msgs.messages[0].text), s(f.question));
        EXPECT_EQ(msgs.messages[0].icon, Msg::Icon::Question);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(f.table)), 3);
        click(list.get(), f.del);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(f.table)), 2);
        EXPECT_EQ(q.recordCount(), 2);
        click(list.get(), f.del);
        EXPECT_EQ(q.recordCount(), 1);
        if (counts) {
            EXPECT_EQ(s(list->panelText(1)), "1"); // counted again after a delete
        }
        msgs.clear();

        // Closing the list closes its query.
        list->close();
        EXPECT_FALSE(q.isOpen());
    }
}

TEST_F(RecordFamiliesTest, EditAndDeleteOnAnEmptyListWarn)
{
    for (const Family &f : families()) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<ListWindow> list(f.open());
        msgs.clear();
        click(list.get(), f.edit);
        click(list.get(), f.del);
        EXPECT_EQ(msgs.texts(), (QStringList{"没有数据可修改，请先查询！", "没有数据可删除，请先查询！"}));
        EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(RecordFamiliesTest, TheMenuOpensEachListOnce)
{
    TFmain1 main;
    const auto open = [&](const char *item) {
        QAction *a = main.action(QString::fromLatin1(item));
        EXPECT_NE(a, nullptr) << item;
        if (!a)
            return;
        a->setEnabled(true); // as for an operator with the permission
        a->trigger();
    };
    for (int round = 0; round < 2; ++round) {
        open("N202");
        open("N204");
        open("N206");
    }
    const auto *suppliers = MdiChildren::find<TFghs1>(main.mdiArea());
    const auto *employees = MdiChildren::find<TFyg1>(main.mdiArea());
    const auto *gifts = MdiChildren::find<TFzp1>(main.mdiArea());
    ASSERT_TRUE(suppliers && employees && gifts);
    EXPECT_EQ(s(suppliers->windowTitle()), "厂商资料");
    EXPECT_EQ(s(employees->windowTitle()), "员工资料");
    EXPECT_EQ(s(gifts->windowTitle()), "赠品资料");
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3);
    // Closing a list closes its query.
    main.mdiArea()->closeAllSubWindows();
    EXPECT_FALSE(DM1->AQghs1.isOpen() || DM1->AQyg1.isOpen() || DM1->AQzp1.isOpen());
}

} // namespace
} // namespace partners
