/*
 * Gives the accounts tests a base fixture and small helpers. Each test gets a fresh database
 * opened as the global DM1, a pinned clock, and one employee, supplier and member row. The
 * constructor installs a Modal handler that records each dialog's objectName in `shown` and passes
 * the dialog to the driver registered for it with on(). The destructor resets the globals that the
 * fixture and the tests set.
 */
#pragma once

// The fixture of the accounts tests: a fresh database as the program's `DM1`,
// the clock pinned to 2024-03-08 10:00, an employee and a member, every
// message recorded and the modal dialogs driven by their objectName.

#include "support/application.h"
#include "support/msgrecorder.h"
#include "support/tempdb.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "widgets/modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace accounts {

inline std::string s(const QString &q)
{
    return q.toStdString();
}

inline Money m(const char *text)
{
    return Money::parse(QString::fromUtf8(text));
}

// Finds the button by objectName among the window's descendants; a missing one records a non-fatal
// failure, so the test keeps running.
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
    // After the failed expectation this returns null, so a caller that goes on must check it
    // before use.
    T *w = window->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << "no field " << s(name) << " in " << s(window->objectName());
    return w;
}

class AccountsTest : public ::testing::Test
{
public:
    using Driver = std::function<int(QDialog &)>;

    AccountsTest()
    {
        TestSupport::ensureApplication();
        Clock::pin(QDateTime(QDate(2024, 3, 8), QTime(10, 0)));
        dm = std::make_unique<TDM1>(db.path());
        DM1 = dm.get();
        exec("insert into yg (xm) values ('张师傅')");
        exec("insert into ghs (mc) values ('丽人化妆品')");
        exec("insert into kh (bm, mm, mc, dj, zk, ye, zxf, zjf, ztbj) values "
             "('1001', '', '王五', '无卡顾客', 10000, 0, 0, 0, '可用')");
        // Every modal dialog opened during a test comes through here; the driver's return value
        // becomes the dialog's result, and Rejected is returned when no driver is registered.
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
    ~AccountsTest() override
    {
        // The handler and clock are cleared so that no later test inherits this one's drivers or
        // time; DM1 is cleared before the member dm, which it points at, is destroyed.
        GridExport::setFolder({});
        GridExport::setOpener({});
        Modal::setHandler({});
        Clock::pin({});
        DM1 = nullptr;
    }

    void on(const QString &dialog, Driver driver) { drivers.insert(dialog, std::move(driver)); }

    Connection &c() { return dm->ADOC1; }
    void exec(const char *sql, const Bindings &b = {})
    {
        ASSERT_TRUE(c().exec(QString::fromUtf8(sql), b)) << s(c().errorText());
    }
    QString scalar(const QString &sql, const Bindings &b = {})
    {
        const auto v = c().scalar(sql, b);
        // A failed query yields the text <error> rather than an empty string, so a mismatch shows
        // the failure.
        return v ? v->toText() : QStringLiteral("<error>");
    }
    // Every row of a statement, its columns joined by "|".
    QStringList rows(const QString &sql, const Bindings &b = {})
    {
        Dataset q(c(), QString());
        EXPECT_TRUE(q.setStatement(sql, b) && q.open()) << s(q.lastError());
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int col = 0; col < q.columns().size(); ++col)
                cols << q.valueAt(r, col).toText();
            out << cols.join(u'|');
        }
        return out;
    }
    // Every row of the tables the accounts write.
    QStringList everything()
    {
        QStringList all;
        // Each table name precedes its rows in id order, so a mismatch also shows which table
        // differs.
        for (const char *t : {"yffx", "fkfx", "ysfx", "skfx", "szfx", "szxm"})
            all << QString::fromLatin1(t) << rows(QStringLiteral("select * from %1 order by id").arg(QString::fromLatin1(t)));
        return all;
    }

    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    QHash<QString, Driver> drivers;
    QStringList shown;
};

} // namespace accounts
