#include "docnumbers.h"

#include "connection.h"
#include "dataset.h"

namespace {

// Characters 11-14 of a number as the counter; nullopt when they are not four
// digits (a number altered by hand).
std::optional<int> counterOf(const QString &number)
{
    if (number.size() < 14)
        return std::nullopt;
    const QString digits = number.mid(10, 4);
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return digits.toInt();
}

} // namespace

QString DocNumbers::prefix(Kind kind)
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

QString DocNumbers::table(Kind kind)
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

std::optional<QString> DocNumbers::nextCounter(int last)
{
    if (last >= 9999 || last < 0)
        return std::nullopt;
    return QString::number(last + 1).rightJustified(4, u'0');
}

std::optional<QString> DocNumbers::issue(Connection &c, Kind kind, const QDate &today, QString *error)
{
    Dataset q(c, table(kind));
    q.setStatement({QStringLiteral("select dh from %1").arg(table(kind)), QStringLiteral("where kdrq = :day"),
                    QStringLiteral("order by dh desc")},
                   {{QStringLiteral(":day"), today.toString(QStringLiteral("yyyy-MM-dd"))}});
    if (!q.open()) {
        if (error)
            *error = QStringLiteral("无法生成单号，读取数据库出错：%1").arg(q.lastError());
        return std::nullopt;
    }
    // The greatest number of the day; numbers altered by hand are passed over.
    int last = 0;
    for (q.first(); !q.eof(); q.next()) {
        if (const auto n = counterOf(q.text(QStringLiteral("dh")))) {
            last = *n;
            break;
        }
    }
    const auto counter = nextCounter(last);
    if (!counter) {
        if (error)
            *error = LimitMessage;
        return std::nullopt;
    }
    return prefix(kind) + today.toString(QStringLiteral("yyyyMMdd")) + *counter;
}

std::optional<QString> DocNumbers::advance(const QString &saved, Kind kind, const QDate &today)
{
    const auto counter = nextCounter(counterOf(saved).value_or(0));
    if (!counter)
        return std::nullopt;
    return prefix(kind) + today.toString(QStringLiteral("yyyyMMdd")) + *counter;
}
