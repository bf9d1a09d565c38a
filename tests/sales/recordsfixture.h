/*
 * A gtest fixture for the records windows, built on the till test shop. SetUp gives three cards an
 * opening ledger line, adds an employee and logs in the administrator; TearDown closes the windows
 * before the session is cleared. Helpers write pending bill lines, check out or hold bills through
 * Posting, open or find child windows inside `area`, click buttons by name and read a grid
 * dataset's rows back as text. A test adds lines to a bill number first, then checks it out or
 * holds it, then opens the window under test.
 */
#pragma once

#include "tillfixture.h"

#include "core/session.h"
#include "members/ledger.h"
#include "sales/linerules.h"
#include "sales/posting.h"
#include "widgets/mdichildren.h"

#include <QAbstractButton>
#include <QMdiArea>

// The shop of the till tests with checked-out bills made through the
// checkout rule, the windows inside a child-window area, and the operator of
// the session.
class RecordsTest : public ShopTest
{
protected:
    // Cards 1001 to 1003 need an opening line before any bill can be checked out to them; each
    // call must succeed or the setup stops.
    void SetUp() override
    {
        ShopTest::SetUp();
        for (const char *card : {"1001", "1002", "1003"})
            ASSERT_TRUE(Ledger::openingLine(dm->ADOC1, Ledger::MemberRef::card(QString::fromLatin1(card)),
                                            {MemberLedger::Opening, {}, {}})
                            .ok());
        exec("insert into yg (xm) values ('李师傅')");
        logIn(Session::Administrator);
        area.resize(1200, 800);
    }

    // Posted deferred deletes are run so the closed windows are destroyed while the session and
    // data module still exist.
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().clear();
        ShopTest::TearDown();
    }

    static void logIn(const QString &name) { Session::current().start(name, {}); }

    // A pending line of goods `txm` on bill `dh`, as the till writes it.
    void line(const QString &dh, const char *txm, const char *sl, const char *jg, const char *bcjf = "0")
    {
        // Copies the goods' fields from sp for `txm`; kcjg * sl / 10000 brings the product of two
        // scaled values back to one scale for the cost, and maoli is the amount less that cost. An
        // unknown txm inserts nothing.
        const Money q = m(sl), p = m(jg);
        exec("insert into xsglc (dh, bj, lb, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
             "select :dh, 'dz', lb, txm, ppgg, dw, ztbj, :sl, xj, 10000, :jg, :je, jfjs, :bcjf, kcjg, "
             "kcjg * :sl / 10000, :je - kcjg * :sl / 10000 from sp where txm = :txm",
             {{":dh", dh}, {":sl", q}, {":jg", p}, {":je", (p * q).rounded2()}, {":bcjf", m(bcjf)},
              {":txm", QString::fromLatin1(txm)}});
    }

    // Defaults give one bill on 2024-03-08 for card 1001; a test sets dh and changes only what it
    // checks.
    struct Bill
    {
        QString dh;
        const char *rq = "2024-03-08";
        const char *jsr = "张师傅";
        const char *card = "1001";
        const char *name = "王五";
    };

    Posting::BillHeader header(const Bill &b)
    {
        Posting::BillHeader h;
        h.dh = b.dh;
        h.rq = QString::fromLatin1(b.rq);
        h.kdrq = QStringLiteral("2024-03-08");
        h.zhidan = QStringLiteral("收银员甲");
        h.jsr = QString::fromUtf8(b.jsr);
        h.hybm = QString::fromUtf8(b.card);
        h.hymc = QString::fromUtf8(b.name);
        return h;
    }

    // Checks the bill out, all in cash.
    void checkOut(const Bill &b)
    {
        // The due amount is the sum of the bill's pending lines, paid in full with the due amount
        // and an empty Money.
        const auto lines = LineRules::lines(dm->ADOC1, b.dh);
        ASSERT_TRUE(lines.has_value());
        const Money due = LineRules::sum(*lines).je;
        const auto r = Posting::checkout(dm->ADOC1, header(b), Posting::Mode::New, {due, Money(), due});
        ASSERT_TRUE(r.ok()) << s(r.error);
    }

    void hold(const Bill &b)
    {
        const auto r = Posting::hold(dm->ADOC1, header(b), Posting::Mode::New);
        ASSERT_TRUE(r.ok()) << s(r.error);
    }

    // Reuses the window of type T when one is open in `area`, else creates one.
    template <class T>
    T &open()
    {
        T *w = MdiChildren::activateOrCreate<T>(&area, [] { return new T; });
        EXPECT_NE(w, nullptr);
        return *w;
    }

    template <class T>
    T *find()
    {
        return MdiChildren::find<T>(&area);
    }

    // A missing button is reported as a test failure instead of failing silently or crashing.
    static void click(QWidget *w, const char *name)
    {
        if (auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name)))
            b->click();
        else
            ADD_FAILURE() << "no button " << name << " in " << s(w->objectName());
    }

    // The rows a grid's dataset holds, the fields joined by "|".
    static QStringList shown(const Dataset &q, const QStringList &fields)
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (const QString &f : fields)
                cols << q.valueAt(r, q.columnIndex(f)).toText();
            out << cols.join(u'|');
        }
        return out;
    }

    QMdiArea area;
};
