#pragma once

#include <QString>
#include <QStringList>

// Who works at the program now: the operator the login let in, the
// permission groups the operator holds, and the two stock settings that
// follow from them. The login fills it, the main window shows it, every
// window reads it. There is one per run (current()).
class Session
{
public:
    static inline const QString Administrator = QStringLiteral("系统管理员");
    // The permission groups behind the two stock settings.
    static inline const QString StockResetGroup = QStringLiteral("库存归零");
    static inline const QString StockPriceGroup = QStringLiteral("显示库存价格");

    // The session of the running program.
    static Session &current();

    // A new operator with the permission groups read for them.
    void start(const QString &operatorName, const QStringList &permissions);
    // Nobody logged in.
    void clear();

    QString operatorName() const { return m_operator; }
    QStringList permissions() const { return m_permissions; }
    bool allows(const QString &group) const { return m_permissions.contains(group); }
    // Cost and profit, and a few actions, are for the built-in operator only.
    bool isAdministrator() const { return m_operator == Administrator; }

    // May the stock list set stock to zero ("归零" / "不归零").
    bool stockReset() const { return allows(StockResetGroup); }
    QString stockResetText() const;
    // May stock prices be shown ("显示价格" / "不显价格").
    bool stockPrices() const { return allows(StockPriceGroup); }
    QString stockPriceText() const;

private:
    QString m_operator;
    QStringList m_permissions;
};
