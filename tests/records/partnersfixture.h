/*
 * Gives each test a fresh TempDb, a TDM1 built on its path and published through the global DM1,
 * and a Modal handler. The handler records every dialog's objectName in shown and hands the dialog
 * to the driver registered for that name with on(). A dialog with no driver fails the test and
 * returns Rejected, so drivers must be registered before the code that opens the dialog runs. The
 * destructor resets every seam a test may set and clears DM1.
 */
#pragma once

// The fixture of the supplier, employee and gift window tests: a fresh
// database as the program's `DM1`, every message recorded, and the modal
// dialogs driven by their objectName.

#include "support/msgrecorder.h"
#include "support/application.h"
#include "support/tempdb.h"

#include "db/datamodule.h"
#include "reports/Udr1.h"
#include "reports/export.h"
#include "widgets/modal.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace partners {

inline std::string s(const QString &q)
{
    return q.toStdString();
}

using TestSupport::ensureApplication;

using TestSupport::type;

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
    // EXPECT rather than ASSERT, since ASSERT_* can only be used in functions returning void; a
    // missing field reaches the caller as nullptr.
    T *w = window->findChild<T *>(name);
    EXPECT_NE(w, nullptr) << "no field " << s(name) << " in " << s(window->objectName());
    return w;
}

class PartnersTest : public ::testing::Test
{
public:
    using Driver = std::function<int(QDialog &)>;

    PartnersTest()
    {
        ensureApplication();
        // db is declared before dm, so the database is created before TDM1 and destroyed after it.
        dm = std::make_unique<TDM1>(db.path());
        DM1 = dm.get();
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
    ~PartnersTest() override
    {
        // The seams a test may have set, even when it stopped half-way.
        GridExport::setFolder({});
        GridExport::setOpener({});
        TFdr1::setFileChooser({});
        Modal::setHandler({});
        DM1 = nullptr;
    }

    // What to do when the dialog of that objectName comes up.
    void on(const QString &dialog, Driver driver) { drivers.insert(dialog, std::move(driver)); }

    Connection &c() { return db.connection(); }
    void sql(const QString &statement, const Bindings &bindings = {})
    {
        ASSERT_TRUE(c().exec(statement, bindings)) << s(c().errorText());
    }
    qint64 count(const QString &statement, const Bindings &bindings = {})
    {
        const auto v = c().scalar(statement, bindings);
        // -1 cannot be a count, so a failed query shows up as a mismatch in the comparison rather
        // than stopping the test.
        return v ? v->toInteger() : -1;
    }
    QString text(const QString &statement, const Bindings &bindings = {})
    {
        const auto v = c().scalar(statement, bindings);
        return v ? v->toText() : QStringLiteral("<failed>");
    }

    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    QHash<QString, Driver> drivers;
    QStringList shown;
};

} // namespace partners
