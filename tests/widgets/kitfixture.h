#pragma once

#include "db/dataset.h"
#include "support/application.h"
#include "support/tempdb.h"

#include <QApplication>
#include <gtest/gtest.h>

inline std::string s(const QString &q)
{
    return q.toStdString();
}

using TestSupport::ensureApplication;

// A fresh database with a few members on the member query, opened as the
// member list opens it: the default customer "0" and the rows added here.
struct MemberTable : ::testing::Test
{
    MemberTable() { ensureApplication(); }

    TempDb db;
    Dataset q{db.connection(), QStringLiteral("kh")};

    void add(const QString &bm, const QString &mc, const char *ye, const QString &ztbj = QStringLiteral("可用"))
    {
        q.append();
        q.set(QStringLiteral("bm"), bm);
        q.set(QStringLiteral("mc"), mc);
        q.set(QStringLiteral("ye"), QString::fromLatin1(ye));
        q.set(QStringLiteral("ztbj"), ztbj);
        ASSERT_TRUE(q.post()) << s(q.lastError());
    }
    void openAll()
    {
        q.setStatement({QStringLiteral("select * from kh"),
                        QStringLiteral("order by id")});
        ASSERT_TRUE(q.open()) << s(q.lastError());
    }
    // The default customer and three members with balances 100.5, 20, -3.25.
    void fill()
    {
        openAll();
        add(QStringLiteral("1003"), QStringLiteral("王五"), "100.5");
        add(QStringLiteral("1001"), QStringLiteral("张三"), "20");
        add(QStringLiteral("1002"), QStringLiteral("李四"), "-3.25", QStringLiteral("不可用"));
        openAll();
    }
};
