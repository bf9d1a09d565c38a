/*
 * Keeps one Session per run, made on the first call to current(), and turns the two stock
 * permissions into the labels windows show.
 */
#include "session.h"

Session &Session::current()
{
    static Session session;
    return session;
}

void Session::start(const QString &operatorName, const QStringList &permissions)
{
    m_operator = operatorName;
    // Replaces the previous operator and groups outright; nothing is merged.
    m_permissions = permissions;
}

void Session::clear()
{
    m_operator.clear();
    m_permissions.clear();
}

QString Session::stockResetText() const
{
    return stockReset() ? QStringLiteral("归零") : QStringLiteral("不归零");
}

QString Session::stockPriceText() const
{
    return stockPrices() ? QStringLiteral("显示价格") : QStringLiteral("不显价格");
}
