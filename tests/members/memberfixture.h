/*
 * Shared fixture for the member tests. MemberTest builds a data module on a temporary database,
 * makes it the global DM1 and pins the clock at 2026-03-14 10:00, while Dialogs answers each modal
 * dialog by its object name and MsgRecorder catches messages. The helpers write kh and dj rows
 * straight through the connection and read results back as text, so tests can check the database
 * without going through the windows. TearDown undoes SetUp in reverse: it destroys the main window
 * first, then clears the session, unpins the clock and sets DM1 back to null.
 */
#pragma once

#include "support/msgrecorder.h"
#include "support/tempdb.h"

#include "app/Umain1.h"
#include "core/session.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "widgets/modal.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

inline std::string s(const QString &q)
{
    return q.toStdString();
}

// Answers the modal dialogs by their objectName; a dialog without a script is
// recorded and closed.
class Dialogs
{
public:
    using Script = std::function<int(QDialog &)>;
    // The handler lambda captures this, which is why copying is deleted and the destructor clears
    // the handler. Each dialog is logged in seen and titles before any script runs, and one
    // without a script ends as Rejected.
    Dialogs()
    {
        Modal::setHandler([this](QDialog &d) {
            seen << d.objectName();
            titles << d.windowTitle();
            auto it = scripts.find(d.objectName());
            return it == scripts.end() ? int(QDialog::Rejected) : (*it)(d);
        });
    }
    ~Dialogs() { Modal::setHandler({}); }
    Dialogs(const Dialogs &) = delete;
    Dialogs &operator=(const Dialogs &) = delete;

    // QHash::insert replaces an earlier script under the same name, so a test can give a dialog a
    // new script between steps.
    void on(const QString &name, Script script) { scripts.insert(name, std::move(script)); }

    QHash<QString, Script> scripts;
    QStringList seen;
    QStringList titles;
};

// A fresh database with its data module as the program's `DM1`, the clock
// pinned, and every message recorded.
class MemberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM1>(db.path());
        ASSERT_TRUE(dm->isReady()) << s(dm->errorText());
        DM1 = dm.get();
        Clock::pin(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    }

    void TearDown() override
    {
        main.reset();
        Session::current().clear();
        Clock::pin({});
        DM1 = nullptr;
    }

    // The operator the main window names.
    void logInAs(const QString &name)
    {
        // The main window is built once and then reused. The session starts with an empty
        // permission list.
        if (!main)
            main = std::make_unique<TFmain1>();
        Session::current().start(name, {});
        main->showSession();
    }

    // A member row written straight into the table.
    void addMember(const QString &bm, const QString &mc, const QString &dj = QStringLiteral("无卡顾客"),
                   const QString &ztbj = QStringLiteral("可用"), const QString &csrq = {}, const char *ye = "0",
                   const QString &kkrq = QStringLiteral("2026-01-01"), const QString &lxdh = {})
    {
        // ye is read as Latin-1 text, so it must be plain ASCII such as "200". Every member gets
        // zk Money::fromInt(1), and zxf and zjf bound as an empty Money.
        ASSERT_TRUE(db.connection().exec(
            QStringLiteral("insert into kh (bm, mm, mc, xb, dj, zk, ye, zxf, zjf, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
                           "values (:bm, '', :mc, '女', :dj, :zk, :ye, :zero, :zero, :csrq, :lxdh, '', '', :kkrq, :ztbj)"),
            {{":bm", bm},
             {":mc", mc},
             {":dj", dj},
             {":zk", Money::fromInt(1)},
             {":ye", Money::parse(QString::fromLatin1(ye))},
             {":zero", Money()},
             {":csrq", csrq},
             {":lxdh", lxdh},
             {":kkrq", kkrq},
             {":ztbj", ztbj}}))
            << s(db.connection().errorText());
    }

    void addLevel(const QString &dj, const char *zk)
    {
        ASSERT_TRUE(db.connection().exec(QStringLiteral("insert into dj (dj, zk) values (:dj, :zk)"),
                                         {{":dj", dj}, {":zk", Money::parse(QString::fromLatin1(zk))}}));
    }

    // One text column of a statement, row by row.
    QStringList column(const QString &sql, const Bindings &bindings = {})
    {
        Dataset q(db.connection(), QStringLiteral("kh"));
        q.setStatement(sql, bindings);
        EXPECT_TRUE(q.open()) << s(q.lastError());
        QStringList out;
        for (int row = 0; row < q.recordCount(); ++row)
            out << q.valueAt(row, 0).toText();
        return out;
    }
    QString one(const QString &sql, const Bindings &bindings = {})
    {
        const QStringList c = column(sql, bindings);
        return c.isEmpty() ? QStringLiteral("<none>") : c.first();
    }
    int count(const QString &table)
    {
        // With no row, value(0) gives an empty string, which toInt turns into 0.
        return column(QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }
    // The card numbers the member query shows, in order.
    static QStringList shownCards()
    {
        QStringList out;
        Dataset &q = DM1->AQkh1;
        const int col = q.columnIndex(QStringLiteral("bm"));
        // While the query is closed the loop reads nothing and the list stays empty.
        for (int row = 0; q.isOpen() && row < q.recordCount(); ++row)
            out << q.valueAt(row, col).toText();
        return out;
    }

    // Declared first, so it is destroyed last, after dm, the data module built on its path. main,
    // declared last, is destroyed first.
    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    Dialogs dialogs;
    std::unique_ptr<TFmain1> main;
};
