// One of two tills on one file: the real bill, line and top-up rules, a few
// hundred mixed operations on the same member and goods with short pauses.
// Each operation prints one line that the test adds up:
//   took <dh>                         a bill number was taken
//   checkout <dh> <card> <due> <points> <lines> <A001> <B002> <S003>
//   hold <dh> <lines>
//   left <dh>                         a new bill left unsaved (its number may come again)
//   topup <amount>
//   refused <op> <message>            a rule said no (in the operator's words)
//   failed <op> <message>             the database said no
//   waits <n>                         the lock waits of this program
#include "db/connection.h"
#include "db/docnumbers.h"
#include "db/tills.h"
#include "members/topup.h"
#include "sales/bill.h"
#include "sales/readrows.h"

#include <QDate>
#include <QHash>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// Read once when the program starts; every bill opened, every header date and every top-up in this
// run uses this same day.
const QDate Today = QDate::currentDate();
const QString Card = QStringLiteral("1001");
const QString Level = QStringLiteral("金卡");
// Every line is added with this rate and the level 金卡. In the test's data that level's zk is 8500,
// which is 0.85 with amounts scaled by 10000.
const Money Discount = Money::parse(u"0.85");

// Flushing after each line lets the parent test read whole lines from standard output, even if
// this program ends early.
void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Index 0 is A001, 1 is B002, and any other value is S003. The same index keys m_count and orders
// the three goods counts of a checkout line. The prices match the sp rows the test inserts; for
// example 100 is stored there as 1000000.
BillLines::Goods goods(int which)
{
    switch (which) {
    case 0:
        return {QStringLiteral("洗护类"), QStringLiteral("A001"), QStringLiteral("洗发水"), QStringLiteral("瓶"),
                QStringLiteral("打折"), Money::fromInt(100), Money::fromInt(40), Money::parse(u"0.1")};
    case 1:
        return {QStringLiteral("洗护类"), QStringLiteral("B002"), QStringLiteral("发胶"), QStringLiteral("支"),
                QStringLiteral("不打折"), Money::parse(u"30.5"), Money::fromInt(12), Money::parse(u"0.1")};
    default:
        return {QStringLiteral("服务类"), QStringLiteral("S003"), QStringLiteral("剪发"), QStringLiteral("次"),
                QStringLiteral("打折"), Money::fromInt(50), Money(), Money::fromInt(1)};
    }
}

class Till
{
public:
    // The Bill works on the same connection as the rest of the till, under the presence id from
    // main(). The seed makes each till's sequence of operations repeatable; the test passes 17,
    // 1017 and so on.
    Till(Connection &c, qint64 id, unsigned seed) : m_c(c), m_bill(c, id), m_rng(seed) {}

    void step()
    {
        // Values 0–54 open a new bill (55%), 55–71 take back a held one (17%), 72–81 top up (10%),
        // 82–89 mend (8%) and 90–99 remove a line (10%).
        const int pick = int(m_rng() % 100);
        if (pick < 55)
            newBill();
        else if (pick < 72)
            takeBack();
        else if (pick < 82)
            topUp();
        else if (pick < 90)
            mend();
        else
            lineRemoved();
        // A pause of 2 to 7 ms, since m_rng() % 6 is 0..5, lets the tills interleave their work on
        // the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + m_rng() % 6));
    }

private:
    // The test counts both kinds. It also requires the message to contain Chinese text and never
    // to mention "locked".
    void report(const char *op, const QString &error, bool failed)
    {
        say(QStringLiteral("%1 %2 %3").arg(failed ? QStringLiteral("failed") : QStringLiteral("refused"),
                                           QString::fromLatin1(op), error));
    }

    bool open()
    {
        // On success the number is printed as "took" so the test can spot a number given twice.
        // The counts and line ids are cleared so that they describe only this bill.
        const Bill::Result r = m_bill.openNew(Today);
        if (!r.ok()) {
            report("open", r.error, r.status == Bill::Status::Failed);
            return false;
        }
        say(QStringLiteral("took ") + m_bill.number());
        m_count.clear();
        m_ids.clear();
        return true;
    }

    // A refused add changes no count. A line that is taken is remembered with its goods index, so
    // lineRemoved() can later remove the first one.
    bool add(int which)
    {
        const LineRules::Result r = m_bill.add(goods(which), Discount, Level);
        if (!r.ok()) {
            report("add", r.error, r.status == LineRules::Status::Failed);
            return false;
        }
        ++m_count[which];
        m_ids.push_back({r.id, which});
        return true;
    }

    // Saves the bill open now: checked out or held.
    void save(bool checkout)
    {
        // The totals are read before saving. Their je is the amount due on checkout, and their
        // count and bcjf go into the printed line.
        const auto t = m_bill.totals();
        if (!t) {
            report("totals", m_c.errorText(), true);
            return;
        }
        const QString dh = m_bill.number();
        Posting::BillHeader h;
        h.rq = h.kdrq = Today.toString(QStringLiteral("yyyy-MM-dd"));
        h.zhidan = QStringLiteral("系统管理员");
        h.jsr = QStringLiteral("张师傅");
        h.hybm = Card;
        h.hymc = QStringLiteral("王五");
        if (!checkout) {
            const Posting::Result r = m_bill.hold(h);
            if (!r.ok())
                return report("hold", r.error, r.status == Posting::Status::Failed);
            say(QStringLiteral("hold %1 %2").arg(dh).arg(t->count));
            return;
        }
        const Money due = t->je;
        // The card pays at most 10, and the rest, due - card, is the other part. For example, due
        // 85 gives card 10 and rest 75; due 6 gives card 6 and rest 0.
        const Money card = due > Money::fromInt(10) ? Money::fromInt(10) : due;
        const Posting::Result r = m_bill.checkout(h, {due, card, due - card});
        if (!r.ok())
            return report("checkout", r.error, r.status == Posting::Status::Failed);
        // The fields are in the order the test parses them: number, card, due and points as raw
        // amounts, line count, then the counts of A001, B002 and S003. The test takes the A and B
        // counts times 10000 off the stock.
        say(QStringLiteral("checkout %1 %2 %3 %4 %5 %6 %7 %8")
                .arg(dh)
                .arg(card.raw())
                .arg(due.raw())
                .arg(t->bcjf.raw())
                .arg(t->count)
                .arg(m_count.value(0))
                .arg(m_count.value(1))
                .arg(m_count.value(2)));
    }

    void newBill()
    {
        if (!open())
            return;
        // Each bill gets one to three lines. A refused add stops adding, and the bill is still
        // saved or left with the lines it has. Then 0–59 checks out (60%), 60–84 holds (25%) and
        // 85–99 leaves unsaved (15%).
        const int lines = 1 + int(m_rng() % 3);
        for (int i = 0; i < lines; ++i)
            if (!add(int(m_rng() % 3)))
                break;
        const int end = int(m_rng() % 100);
        if (end < 60)
            save(true);
        else if (end < 85)
            save(false);
        else {
            // The number is read before leave(), for the "left" line. The test accepts a left
            // number being taken again.
            const QString dh = m_bill.number();
            if (Bill::Result r = m_bill.leave(); !r.ok())
                report("leave", r.error, true);
            else
                say(QStringLiteral("left ") + dh);
        }
    }

    void takeBack()
    {
        // Every held bill, in number order. Another till may pick the same bill at the same time;
        // the result of takeBack() decides which till gets it.
        const auto held = SalesRows::read(m_c, QStringLiteral("select dh from xsglz where shbj = :held order by dh"),
                                          {{":held", Posting::Held}}, [](const Dataset &r) { return r.text("dh"); });
        if (!held) {
            report("held", m_c.errorText(), true);
            return;
        }
        // With no held bill, this step does nothing and prints nothing.
        if (held->empty())
            return;
        const QString dh = held->at(m_rng() % held->size());
        if (Bill::Result r = m_bill.takeBack(dh); !r.ok())
            return report("takeback", r.error, r.status == Bill::Status::Failed);
        // The bill's lines as held, then one more.
        const auto lines = m_bill.lines();
        if (!lines)
            return report("lines", m_c.errorText(), true);
        // The counts are rebuilt from the stored lines, because the bill may have been held by
        // another till. Any code other than A001 or B002 counts as S003. One line is then added,
        // and the bill is checked out 70% of the time or held again.
        m_count.clear();
        for (const LineRules::Line &l : *lines)
            ++m_count[l.txm == u"A001" ? 0 : l.txm == u"B002" ? 1 : 2];
        add(int(m_rng() % 3));
        save(m_rng() % 100 < 70);
    }

    void topUp()
    {
        // A fixed top-up of 50 for card 1001. The raw amount printed on success is added to the
        // balance the test expects.
        const TopUp::Result r = TopUp::save(m_c, {Today.toString(QStringLiteral("yyyy-MM-dd")), Card,
                                                  Money::fromInt(50), Money(), QStringLiteral("张师傅"), {}},
                                            QStringLiteral("系统管理员"));
        if (!r.ok())
            return report("topup", r.error, r.status == TopUp::Status::Failed);
        say(QStringLiteral("topup %1").arg(Money::fromInt(50).raw()));
    }

    void mend()
    {
        // Only a result that is not ok is printed, and always as "failed".
        if (const LineRules::Result r = m_bill.mendLeftovers(); !r.ok())
            report("mend", r.error, true);
    }

    // Opens a bill with A001 then B002, removes the first line, and checks out with B002 alone.
    // Its count is lowered so the checkout line's goods counts match what is stored.
    void lineRemoved()
    {
        if (!open())
            return;
        if (!add(0) || !add(1))
            return;
        // Because open() cleared m_ids and add(0) ran first, the front entry is the A001 line.
        const auto [id, which] = m_ids.front();
        const LineRules::Result r = m_bill.remove(id);
        if (!r.ok())
            return report("remove", r.error, r.status == LineRules::Status::Failed);
        --m_count[which];
        save(true);
    }

    Connection &m_c;
    Bill m_bill;
    std::mt19937 m_rng;
    // Goods index to number of lines on the bill open now.
    QHash<int, int> m_count;
    // Database id and goods index of each line added since open(), in the order added.
    std::vector<std::pair<qint64, int>> m_ids;
};

} // namespace

// Arguments: database path, seed, number of operations. It exits 2 on bad usage and 3 when the
// open or the presence fails, after printing a "failed" line.
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tillpair <database> <seed> <operations>\n");
        return 2;
    }
    Connection c(QString::fromLocal8Bit(argv[1]));
    if (!c.open()) {
        say(QStringLiteral("failed open ") + c.errorText());
        return 3;
    }
    // The presence registers this program as a till and is made current before the Till is built,
    // since the Bill takes its id.
    Tills::Presence presence;
    QString error;
    if (!presence.start(c, &error)) {
        say(QStringLiteral("failed presence ") + error);
        return 3;
    }
    Tills::setCurrent(&presence);
    Till till(c, presence.id(), unsigned(std::strtoul(argv[2], nullptr, 10)));
    say(QStringLiteral("ready"));
    const long operations = std::strtol(argv[3], nullptr, 10);
    for (long n = 0; n < operations; ++n)
        till.step();
    // "waits" is printed before "done". "done" comes only after all operations and
    // presence.stop(), and the test requires it from every till.
    say(QStringLiteral("waits %1").arg(Connection::busyWaits()));
    presence.stop(c);
    say(QStringLiteral("done"));
    return 0;
}
