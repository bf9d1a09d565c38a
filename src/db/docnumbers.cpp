#include "docnumbers.h"

#include "connection.h"

#include <algorithm>

namespace DocNumbers {
namespace {

QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd"));
}

std::optional<QString> failed(Connection &c, QString *error)
{
    if (error)
        *error = QStringLiteral("无法生成单号，读取数据库出错：%1").arg(c.errorText());
    return std::nullopt;
}

std::optional<QString> limit(QString *error)
{
    if (error)
        *error = LimitMessage;
    return std::nullopt;
}

// The day's last counter of the kind (0 when none was taken).
std::optional<int> lastCounter(Connection &c, Kind kind, const QString &day)
{
    const auto v = c.scalar(QStringLiteral("select js from djjs where zl = :zl and rq = :rq"),
                            {{":zl", prefix(kind)}, {":rq", day}});
    if (!v)
        return std::nullopt;
    return int(v->toInteger());
}

// Whether a stored row already carries `number`. A bill's number is also
// carried by the receivable its checkout left.
std::optional<bool> inUse(Connection &c, Kind kind, const QString &number)
{
    const QStringList tables = kind == Kind::XS ? QStringList{QStringLiteral("xsglz"), QStringLiteral("ysfx")}
                                                : QStringList{table(kind)};
    for (const QString &t : tables) {
        const auto n = c.scalar(QStringLiteral("select count(*) from %1 where dh = :dh").arg(t), {{":dh", number}});
        if (!n)
            return std::nullopt;
        if (n->toInteger() > 0)
            return true;
    }
    return false;
}

// The greatest counter of the day among the stored numbers of the kind (rows
// written before the counter existed, or by hand): the counter never goes
// below them.
std::optional<int> storedLast(Connection &c, Kind kind, const QString &day)
{
    const QStringList tables = kind == Kind::XS ? QStringList{QStringLiteral("xsglz"), QStringLiteral("ysfx")}
                                                : QStringList{table(kind)};
    int last = 0;
    for (const QString &t : tables) {
        const auto v = c.scalar(QStringLiteral("select max(dh) from %1 where dh >= :lo and dh <= :hi").arg(t),
                                {{":lo", prefix(kind) + day + QStringLiteral("0000")},
                                 {":hi", prefix(kind) + day + QStringLiteral("9999")}});
        if (!v)
            return std::nullopt;
        last = std::max(last, counterOf(v->toText()).value_or(0));
    }
    return last;
}

// The first counter after `last` whose number no stored row carries.
std::optional<QString> firstFree(Connection &c, Kind kind, const QString &day, int last, QString *error,
                                 int *counter)
{
    for (int n = last;;) {
        const auto next = nextCounter(n);
        if (!next)
            return limit(error);
        ++n;
        const QString number = prefix(kind) + day + *next;
        const auto used = inUse(c, kind, number);
        if (!used)
            return failed(c, error);
        if (!*used) {
            *counter = n;
            return number;
        }
    }
}

} // namespace

QString prefix(Kind kind)
{
    switch (kind) {
    case Kind::XS:
        return QStringLiteral("XS");
    case Kind::YS:
        return QStringLiteral("YS");
    case Kind::YF:
        return QStringLiteral("YF");
    }
    return {};
}

QString table(Kind kind)
{
    switch (kind) {
    case Kind::XS:
        return QStringLiteral("xsglz");
    case Kind::YS:
        return QStringLiteral("ysfx");
    case Kind::YF:
        return QStringLiteral("yffx");
    }
    return {};
}

std::optional<QString> nextCounter(int last)
{
    if (last >= 9999 || last < 0)
        return std::nullopt;
    return QString::number(last + 1).rightJustified(4, u'0');
}

std::optional<int> counterOf(const QString &number)
{
    if (number.size() < 14)
        return std::nullopt;
    const QString digits = number.mid(10, 4);
    for (QChar ch : digits)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    return digits.toInt();
}

std::optional<QString> take(Connection &c, Kind kind, const QDate &today, QString *error)
{
    const QString day = dayText(today);
    Transaction tx(c);
    if (!tx.isActive())
        return failed(c, error);
    // The day's counter row is there, then locked before it is read: another
    // till taking a number of the same kind waits until this posting ends
    // (on the file the transaction holds the whole file already). Another
    // till making the day's row at the same moment wins; its row is used.
    {
        Transaction make(c);
        if (!make.isActive())
            return failed(c, error);
        if (c.exec(QStringLiteral("insert into djjs (zl, rq, js) select :zl, :rq, 0 where not exists "
                                  "(select 1 from djjs where zl = :zl and rq = :rq)"),
                   {{":zl", prefix(kind)}, {":rq", day}}))
            make.commit();
        else
            make.rollback();
    }
    if (!c.exec(QStringLiteral("update djjs set js = js where zl = :zl and rq = :rq"),
                {{":zl", prefix(kind)}, {":rq", day}}))
        return failed(c, error);
    const auto last = lastCounter(c, kind, day);
    const auto stored = storedLast(c, kind, day);
    if (!last || !stored)
        return failed(c, error);
    int counter = 0;
    const auto number = firstFree(c, kind, day, std::max(*last, *stored), error, &counter);
    if (!number)
        return std::nullopt;
    const bool written =
        c.exec(QStringLiteral("update djjs set js = :js where zl = :zl and rq = :rq"),
               {{":js", qint64(counter)}, {":zl", prefix(kind)}, {":rq", day}})
        && (c.changes() > 0
            || c.exec(QStringLiteral("insert into djjs (zl, rq, js) values (:zl, :rq, :js)"),
                      {{":zl", prefix(kind)}, {":rq", day}, {":js", qint64(counter)}}));
    if (!written || !tx.commit())
        return failed(c, error);
    return number;
}

std::optional<QString> peek(Connection &c, Kind kind, const QDate &today, QString *error)
{
    const QString day = dayText(today);
    const auto last = lastCounter(c, kind, day);
    const auto stored = storedLast(c, kind, day);
    if (!last || !stored)
        return failed(c, error);
    int counter = 0;
    return firstFree(c, kind, day, std::max(*last, *stored), error, &counter);
}

bool giveBack(Connection &c, const QString &number)
{
    const auto counter = counterOf(number);
    if (!counter || number.size() != 14)
        return false;
    // Only a number that no row carries goes back.
    const QString kindText = number.left(2);
    const Kind kind = kindText == u"YS" ? Kind::YS : kindText == u"YF" ? Kind::YF : Kind::XS;
    if (prefix(kind) != kindText)
        return false;
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    const auto used = inUse(c, kind, number);
    if (!used || *used)
        return false;
    if (!c.exec(QStringLiteral("update djjs set js = :before where zl = :zl and rq = :rq and js = :js"),
                {{":before", qint64(*counter - 1)}, {":zl", kindText}, {":rq", number.mid(2, 8)},
                 {":js", qint64(*counter)}}))
        return false;
    const bool given = c.changes() > 0;
    return tx.commit() && given;
}

} // namespace DocNumbers
