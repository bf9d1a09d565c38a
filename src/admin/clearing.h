#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Connection;

// Clearing the database: whole groups of tables emptied at once. The rows the
// program relies on survive: the operator "系统管理员" with its permissions
// and password, the default customer (card "0") with its level "无卡顾客";
// goods keep their rows with stock set to zero when the stock is cleared.
namespace Clearing {

struct Group
{
    QString box;              // the check box: "CB1"
    QString caption;          // its caption
    QStringList statements;   // run in this order, in one transaction
    QStringList queries;      // the shared queries shown again afterwards
};

// The six groups in the order they are cleared: CB1, CB0, CB2, CB3, CB4, CB5.
const std::vector<Group> &groups();
const Group *group(const QString &box);

// Empties one group in one transaction: all of it or, on failure, nothing
// (`error` then says why).
bool clear(Connection &c, const Group &group, QString *error = nullptr);

} // namespace Clearing
