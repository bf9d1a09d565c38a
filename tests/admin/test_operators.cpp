// Operators and permissions: the operator list, the permission window, and
// the menus of the next login.
#include "app/shellfixture.h"

#include "admin/Uquanxian1.h"
#include "admin/Utjyh1.h"
#include "admin/Uyhsz1.h"
#include "admin/operators.h"
#include "db/schema.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

const QString Admin = QStringLiteral("系统管理员");

class OperatorsTest : public ShellTest
{
protected:
    // Runs a count with bound parameters on the test's connection; it returns -1 when no value
    // comes back.
    qint64 count(const QString &sql, const Bindings &b = {})
    {
        const auto v = db.connection().scalar(sql, b);
        return v ? v->toInteger() : -1;
    }
    qint64 permissionRows(const QString &name)
    {
        // The number of rows in quanxian for one operator, one per permission granted.
        return count(QStringLiteral("select count(*) from quanxian where yh=:n"), {{":n", name}});
    }
    // Texts of the ticked boxes, in the order of w.boxes, so that lists can be compared directly.
    QStringList ticked(TFquanxian1 &w)
    {
        QStringList out;
        for (QCheckBox *b : std::as_const(w.boxes))
            if (b->isChecked())
                out << b->text();
        return out;
    }
};

TEST_F(OperatorsTest, NewOperatorAndPermissionsGateTheMenusOfTheNextLogin)
{
    // The name mixes a single quote, double quotes, spaces and 180 repeated characters, so saving,
    // listing and logging in must all survive quoting and length.
    const QString name = QStringLiteral("O'Neil \"店长\" ") + QString(180, u'名');
    TFmain1 &w = mainWindowFor(Admin, QStringLiteral("888888"));
    // One handler serves all three dialogs: by objectName the list opens the add dialog and then
    // the permission window; any other dialog is taken to be the permission window.
    Modal::setHandler([&](QDialog &d) {
        if (d.objectName() == QStringLiteral("TFyhsz1")) {
            auto &list = static_cast<TFyhsz1 &>(d);
            list.BitBtn1->click(); // 新增
            list.BitBtn4->click(); // 权限
            return int(QDialog::Rejected);
        }
        if (d.objectName() == QStringLiteral("TFtjyh1")) {
            auto &dlg = static_cast<TFtjyh1 &>(d);
            EXPECT_EQ(dlg.ST1->text(), QStringLiteral("新增操作员"));
            dlg.Edit1->setText(name);
            dlg.Edit2->setText(QStringLiteral("p'w"));
            dlg.Edit3->setText(QStringLiteral("p'w"));
            dlg.BitBtn1->click();
            return int(QDialog::Rejected);
        }
        auto &perm = static_cast<TFquanxian1 &>(d);
        // The permission window opens with no operator selected and no box ticked.
        EXPECT_EQ(perm.ComboBox1->currentIndex(), -1);
        EXPECT_TRUE(ticked(perm).isEmpty());
        perm.ComboBox1->setCurrentIndex(perm.ComboBox1->findText(name));
        EXPECT_TRUE(ticked(perm).isEmpty()) << "a new operator has no permissions";
        perm.boxes[1]->setChecked(true); // 基本资料
        perm.boxes[5]->setChecked(true); // 库存归零
        perm.BitBtn1->click();
        return int(QDialog::Rejected);
    });
    w.choose(QStringLiteral("N102"));
    Modal::setHandler({});
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("权限设置成功！")});
    // The two ticked boxes become two rows.
    EXPECT_EQ(permissionRows(name), 2);
    // The running program does not change.
    EXPECT_EQ(w.STyhm->text(), Admin);
    EXPECT_TRUE(w.action(QStringLiteral("N101"))->isEnabled());

    // Dropping the first main window lets the new operator log in to a fresh one, whose menus and
    // status texts follow the saved grants.
    main.reset();
    TFmain1 &next = mainWindowFor(name, QStringLiteral("p'w"));
    EXPECT_EQ(next.STyhm->text(), name);
    EXPECT_TRUE(next.action(QStringLiteral("N201"))->isEnabled());
    EXPECT_FALSE(next.action(QStringLiteral("N101"))->isEnabled());
    EXPECT_FALSE(next.action(QStringLiteral("N302"))->isEnabled());
    EXPECT_EQ(next.STkcsc->text(), QStringLiteral("归零"));
    EXPECT_EQ(next.STkcjg->text(), QStringLiteral("不显价格"));
}

TEST_F(OperatorsTest, PermissionWindowShowsGrantsAndRefuses)
{
    // Anna gets two permissions and Bob every name; together with the administrator the combo
    // holds three operators.
    addOperator(QStringLiteral("Anna"), QStringLiteral("a"), {QStringLiteral("消费管理"), QStringLiteral("显示库存价格")});
    addOperator(QStringLiteral("Bob"), QStringLiteral("b"), Schema::permissionNames());
    const qint64 adminRows = permissionRows(Admin);
    TFquanxian1 w;
    w.show();
    EXPECT_EQ(w.ComboBox1->count(), 3);
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("Anna")));
    EXPECT_EQ(ticked(w), (QStringList{QStringLiteral("消费管理"), QStringLiteral("显示库存价格")}));
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("Bob")));
    EXPECT_EQ(ticked(w), Schema::permissionNames());
    w.BitBtn3->click(); // 全否: writes nothing
    EXPECT_TRUE(ticked(w).isEmpty());
    // Clearing the boxes writes nothing, so Bob's stored rows are unchanged until the save below.
    EXPECT_EQ(permissionRows(QStringLiteral("Bob")), 7);
    w.BitBtn1->click(); // no box: every permission goes
    EXPECT_EQ(msgs.lastText(), QStringLiteral("权限设置成功！"));
    EXPECT_EQ(permissionRows(QStringLiteral("Bob")), 0);
    w.BitBtn2->click(); // 全选
    EXPECT_EQ(ticked(w), Schema::permissionNames());

    msgs.clear();
    // The administrator is refused with a warning and an empty selection with a notice; neither
    // writes anything.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(Admin));
    w.BitBtn3->click();
    w.BitBtn1->click();
    w.ComboBox1->setCurrentIndex(-1);
    w.BitBtn1->click();
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("不可更改系统管理员权限！"), QStringLiteral("操作员不可为空！")}));
    EXPECT_EQ(msgs.messages[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(msgs.messages[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(permissionRows(Admin), adminRows);
    EXPECT_EQ(permissionRows(QStringLiteral("Bob")), 0);
}

TEST_F(OperatorsTest, GrantIsOneTransaction)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("a"), {QStringLiteral("消费管理")});
    // A failing insert takes the delete back with it.
    ASSERT_TRUE(db.connection().exec(QStringLiteral(
        "create trigger refuse before insert on quanxian when new.qx='财务管理' begin select raise(abort, 'no'); end")));
    EXPECT_EQ(Operators::grant(db.connection(), QStringLiteral("Anna"),
                               {QStringLiteral("基本资料"), QStringLiteral("财务管理")}),
              Operators::Verdict::Failed);
    EXPECT_EQ(Operators::permissionsOf(db.connection(), QStringLiteral("Anna")), QStringList{QStringLiteral("消费管理")});
}

TEST_F(OperatorsTest, OperatorListDeletesChangesAndNeverShowsPasswords)
{
    addOperator(QStringLiteral("Anna"), QStringLiteral("secret"), {QStringLiteral("基本资料")});
    TFyhsz1 list;
    list.show();
    Dataset &q = dm->AQyhsz1;
    // The administrator and Anna.
    ASSERT_EQ(q.recordCount(), 2);
    // No column shows the password, nor any cell its hash.
    const DatasetModel *model = list.DBGrid1->gridModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        EXPECT_NE(model->field(c), QStringLiteral("yhmm"));
        for (int r = 0; r < model->rowCount(); ++r)
            EXPECT_FALSE(model->index(r, c).data().toString().startsWith(QStringLiteral("pbkdf2")));
    }

    ASSERT_TRUE(q.locate(QStringLiteral("yhmc"), Admin));
    // Deleting the administrator is refused before any question is asked.
    list.BitBtn3->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("不可删除“系统管理员”！")});

    ASSERT_TRUE(q.locate(QStringLiteral("yhmc"), QStringLiteral("Anna")));
    // "修改" asks for the old password of the operator under the cursor.
    Modal::setHandler([&](QDialog &d) {
        auto &dlg = static_cast<TFtjyh1 &>(d);
        EXPECT_EQ(dlg.ST1->text(), QStringLiteral("修改操作员"));
        EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("Anna"));
        EXPECT_TRUE(dlg.Edit2->text().isEmpty());
        dlg.Edit2->setText(QStringLiteral("secret"));
        dlg.Edit3->setText(QStringLiteral("new"));
        dlg.BitBtn1->click();
        return int(QDialog::Rejected);
    });
    // BitBtn2 opens the change dialog for the operator under the cursor.
    list.BitBtn2->click();
    Modal::setHandler({});
    EXPECT_TRUE(Password::verify(QStringLiteral("new"), storedHash(QStringLiteral("Anna"))));

    msgs.clear();
    // Cancel keeps Anna and her grant; on the next click the answers are used up, and the operator
    // and her permission rows are deleted.
    msgs.answers = {Msg::Answer::Cancel};
    list.BitBtn3->click();
    EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("确实要删除此操作员吗？")});
    EXPECT_EQ(permissionRows(QStringLiteral("Anna")), 1);
    list.BitBtn3->click(); // answered OK
    EXPECT_EQ(count(QStringLiteral("select count(*) from yhsz where yhmc='Anna'")), 0);
    EXPECT_EQ(permissionRows(QStringLiteral("Anna")), 0);
    EXPECT_EQ(q.recordCount(), 1);

    // An empty list.
    q.close();
    // A statement matching no rows empties the list without deleting anything, and both buttons
    // then refuse with their own message.
    q.setStatement(QStringLiteral("select * from yhsz where 1 = 0"));
    ASSERT_TRUE(q.open());
    msgs.clear();
    list.BitBtn2->click();
    list.BitBtn3->click();
    EXPECT_EQ(msgs.texts(), (QStringList{QStringLiteral("没有操作员可修改！"), QStringLiteral("没有操作员可删除！")}));
}

} // namespace
