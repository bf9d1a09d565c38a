/*
 * Sets up the stock-window fixture: one offscreen application, a clock pinned to a fixed time, a
 * data module on the test database, and a dialog handler that answers each modal dialog with the
 * driver the test registered for its objectName. The constructor creates `dm` before publishing it
 * as `DM1`, and the destructor withdraws the handler, the clock and `DM1`. Tests register drivers
 * with `on`, find widgets with `field` and `click`, and read `shown` and `msgs` afterwards.
 */
#pragma once

#include "stockfixture.h"

#include "support/application.h"
#include "support/msgrecorder.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "widgets/modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <memory>

// The stock windows on a shop with two goods, one employee and one supplier,
// the program's `DM1` on the test database, today pinned to 2024-03-08, every
// message recorded and every dialog driven by what the test says for its
// objectName.
class StockWindowTest : public StockDbTest
{
public:
    using Driver = std::function<int(QDialog &)>;

    StockWindowTest()
    {
        TestSupport::ensureApplication();
        Clock::pin(QDateTime(QDate(2024, 3, 8), QTime(10, 0)));
        dm = std::make_unique<TDM1>(db.path());
        DM1 = dm.get();
        // Each dialog's name goes into `shown` before the lookup, so an unexpected dialog is
        // listed too; with no driver it fails the test and is answered Rejected.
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
    ~StockWindowTest() override
    {
        // Cleared in the body, before `drivers` and `dm` are destroyed, so a dialog raised later
        // cannot reach a lambda whose fixture is gone.
        Modal::setHandler({});
        Clock::pin({});
        DM1 = nullptr;
    }

    void SetUp() override
    {
        goods("A001", "洗发水", "瓶", "10", "3", "30", "2");
        goods("B002", "发胶", "支", "5", "2.6", "13", "1.5", "护理类");
    }

    Connection &c() override { return dm->ADOC1; }

    // A second driver for the same dialog name replaces the first.
    void on(const QString &dialog, Driver driver) { drivers.insert(dialog, std::move(driver)); }

    template <class T = QLineEdit>
    static T *field(QWidget *w, const QString &name)
    {
        T *f = w->findChild<T *>(name);
        // A missing child only records a failure and returns null, so callers must check it before
        // use.
        EXPECT_NE(f, nullptr) << "no " << s(name) << " in " << s(w->objectName());
        return f;
    }

    static void click(QWidget *w, const QString &name)
    {
        if (auto *b = w->findChild<QAbstractButton *>(name))
            b->click();
        else
            ADD_FAILURE() << "no button " << s(name) << " in " << s(w->objectName());
    }

    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    QHash<QString, Driver> drivers;
    QStringList shown;
};
