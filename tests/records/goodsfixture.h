/*
 * Each test gets an application, a TDM1 opened on a temporary database and published as DM1, and a
 * modal handler that sends every dialog to the driver registered for its objectName through on. A
 * dialog with no driver fails the test and is rejected, and every dialog shown is kept in shown in
 * order. The SQL helpers run on the same connection and return -1, "<failed>" or Money::invalid
 * when a query gives no value, so a failed read shows up in the expectation. The destructor
 * removes the handler, clears the session and unsets DM1.
 */
#pragma once

// The fixture of the goods, category and unit window tests: a fresh database
// as the program's `DM1`, every message recorded, modal dialogs driven by
// their objectName, and a few goods rows to work on.

#include "support/msgrecorder.h"
#include "support/application.h"
#include "support/tempdb.h"

#include "core/session.h"
#include "db/datamodule.h"
#include "widgets/fonts.h"
#include "widgets/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace goods {

// std::string form of a QString, for gtest messages and comparisons with literals.
inline std::string s(const QString &q)
{
    return q.toStdString();
}

using TestSupport::ensureApplication;

using TestSupport::type;

// Sends only a key press straight to w, with no release and no focus change.
inline void key(QWidget *w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// A missing button is a non-fatal failure, so the test goes on.
inline void click(QWidget *window, const QString &name)
{
    if (auto *b = window->findChild<QAbstractButton *>(name))
        b->click();
    else
        ADD_FAILURE() << "no button " << s(name) << " in " << s(window->objectName());
}

template <class T = QLineEdit>
T *field(QWidget *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    // A missing field is a non-fatal failure and null is still returned.
    EXPECT_NE(w, nullptr) << "no field " << s(name) << " in " << s(window->objectName());
    return w;
}

// One goods row as the tests write it.
struct Item
{
    QString lb;
    QString txm;
    QString ppgg;
    QString dw;
    // xj and kcsl are Latin-1 decimal texts parsed with Money::parse in addItem.
    const char *xj = "0";
    const char *kcsl = "0";
    QString ztbj = QStringLiteral("打折");
    QString bz = {};
};

class GoodsTest : public ::testing::Test
{
protected:
    using Driver = std::function<int(QDialog &)>;

    GoodsTest()
    {
        ensureApplication();
        dm = std::make_unique<TDM1>(db.path());
        DM1 = dm.get();
        // Each dialog's objectName goes into shown before its driver is looked up, so unexpected
        // dialogs are listed too.
        Modal::setHandler([this](QDialog &d) {
            shown << d.objectName();
            const auto it = drivers.constFind(d.objectName());
            if (it == drivers.constEnd()) {
                ADD_FAILURE() << "unexpected dialog " << s(d.objectName());
                return int(QDialog::Rejected);
            }
            return (*it)(d);
        });
    }
    ~GoodsTest() override
    {
        // The handler captures this, so it is removed first; DM1 is unset before dm is destroyed.
        Modal::setHandler({});
        Session::current().clear();
        DM1 = nullptr;
    }

    // What to do when the dialog of that objectName comes up.
    void on(const QString &dialog, Driver driver) { drivers.insert(dialog, std::move(driver)); }

    // Every helper below runs on this one connection, the one dm was opened on.
    Connection &c() { return db.connection(); }
    void sql(const QString &statement, const Bindings &bindings = {})
    {
        // A failure returns only from sql, with the connection's error text.
        ASSERT_TRUE(c().exec(statement, bindings)) << s(c().errorText());
    }
    qint64 count(const QString &statement, const Bindings &bindings = {})
    {
        const auto v = c().scalar(statement, bindings);
        return v ? v->toInteger() : -1;
    }
    QString text(const QString &statement, const Bindings &bindings = {})
    {
        const auto v = c().scalar(statement, bindings);
        return v ? v->toText() : QStringLiteral("<failed>");
    }
    Money money(const QString &statement, const Bindings &bindings = {})
    {
        const auto v = c().scalar(statement, bindings);
        return v ? v->toMoney() : Money::invalid();
    }

    void addItem(const Item &i)
    {
        // Cost and stock value columns are fixed at 0 and ms at empty; only the fields of Item
        // vary.
        sql(QStringLiteral("insert into sp (lb, txm, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, ms, bz, ztbj) "
                           "values (:lb, :txm, :ppgg, :dw, 0, :xj, :kcsl, 0, 0, 0, 0, 0, '', :bz, :ztbj)"),
            {{":lb", i.lb},
             {":txm", i.txm},
             {":ppgg", i.ppgg},
             {":dw", i.dw},
             {":xj", Money::parse(QString::fromLatin1(i.xj))},
             {":kcsl", Money::parse(QString::fromLatin1(i.kcsl))},
             {":bz", i.bz},
             {":ztbj", i.ztbj}});
    }
    void addCategory(const QString &lb) { sql(QStringLiteral("insert into lb (lb) values (:v)"), {{":v", lb}}); }
    void addUnit(const QString &dw) { sql(QStringLiteral("insert into dw (dw) values (:v)"), {{":v", dw}}); }

    // Two categories, two units and five goods; "发蜡" sells at full price.
    void fillShop()
    {
        addCategory(QStringLiteral("洗护"));
        addCategory(QStringLiteral("美发"));
        addUnit(QStringLiteral("瓶"));
        addUnit(QStringLiteral("次"));
        addItem({QStringLiteral("洗护"), QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), "38",
                 "12"});
        addItem({QStringLiteral("洗护"), QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), "42",
                 "0"});
        // 发蜡 starts with a stock of -2.
        addItem({QStringLiteral("美发"), QStringLiteral("6903"), QStringLiteral("发蜡"), QStringLiteral("瓶"), "25",
                 "-2", QStringLiteral("不打折")});
        // The two service items use a category that is not inserted into lb.
        addItem({QStringLiteral("服务类"), QStringLiteral("S01"), QStringLiteral("洗剪吹"), QStringLiteral("次"), "30",
                 "0"});
        addItem({QStringLiteral("服务类"), QStringLiteral("S02"), QStringLiteral("烫发"), QStringLiteral("次"), "180",
                 "0"});
    }

    // db is declared before dm, so the database outlives the TDM1 opened on its path.
    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    QHash<QString, Driver> drivers;
    QStringList shown;
};

} // namespace goods
