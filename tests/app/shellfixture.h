#pragma once

#include "support/msgrecorder.h"
#include "support/tempdb.h"

#include "app/Udl1.h"
#include "app/Umain1.h"
#include "core/clock.h"
#include "core/password.h"
#include "db/datamodule.h"
#include "widgets/modal.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// A fresh database with its data module as the program's `DM1`, and every
// message recorded.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM1>(db.path());
        ASSERT_TRUE(dm->isReady()) << dm->errorText().toStdString();
        DM1 = dm.get();
    }

    void TearDown() override
    {
        main.reset();
        Modal::setHandler({});
        Clock::pin({});
        DM1 = nullptr;
    }

    // An operator with a password and permission rows.
    void addOperator(const QString &name, const QString &password, const QStringList &permissions = {})
    {
        Connection &c = db.connection();
        ASSERT_TRUE(c.exec(QStringLiteral("insert into yhsz (yhmc, yhmm) values (:n, :p)"),
                           {{":n", name}, {":p", Password::hash(password)}}));
        for (const QString &qx : permissions)
            ASSERT_TRUE(c.exec(QStringLiteral("insert into quanxian (yh, qx) values (:n, :q)"),
                               {{":n", name}, {":q", qx}}));
    }

    QString storedHash(const QString &name)
    {
        const auto v = db.connection().scalar(QStringLiteral("select yhmm from yhsz where yhmc=:n"), {{":n", name}});
        return v ? v->toText() : QString();
    }

    // Runs the login window: picks `name` (when in the list), types the
    // password and presses "确定". Returns the dialog's result.
    int logIn(const QString &name, const QString &password)
    {
        Modal::setHandler([&](QDialog &d) {
            auto &login = static_cast<TFdl1 &>(d);
            login.ComboBox1->setCurrentIndex(login.ComboBox1->findText(name));
            login.Edit1->setText(password);
            login.SpeedButton1->click();
            return int(QDialog::Rejected);
        });
        TFdl1 login;
        const int r = Modal::exec(login);
        Modal::setHandler({});
        return r;
    }

    // The main window of an operator who logged in, shown.
    TFmain1 &mainWindowFor(const QString &name, const QString &password)
    {
        EXPECT_EQ(logIn(name, password), QDialog::Accepted);
        main = std::make_unique<TFmain1>();
        main->show();
        return *main;
    }

    TempDb db;
    std::unique_ptr<TDM1> dm;
    MsgRecorder msgs;
    std::unique_ptr<TFmain1> main;
};
