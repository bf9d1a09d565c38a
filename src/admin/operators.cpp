/*
 * Carries out operator upkeep on a Connection: deleting an operator, replacing its permission
 * rows, reading which permissions it holds, and listing the names. Permission rows live in
 * quanxian under the operator's name (yh), and operator rows in yhsz under yhmc. The two changing
 * calls run inside a Transaction. A failed step returns through failed() without committing.
 */
#include "operators.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/schema.h"

namespace Operators {
namespace {

// Copies the connection's error text only when the caller gave somewhere to put it; a null pointer
// just skips the copy.
Verdict failed(Connection &c, QString *error)
{
    if (error)
        *error = c.errorText();
    return Verdict::Failed;
}

} // namespace

Verdict remove(Connection &c, const QString &name, QString *error)
{
    // A blank or all-space name is refused before any transaction is opened.
    if (name.trimmed().isEmpty())
        return Verdict::NoName;
    if (name == Schema::AdminName)
        return Verdict::BuiltIn;
    Transaction t(c);
    const Bindings who{{QStringLiteral(":yh"), name}};
    // Permission rows are deleted before the operator row. Both deletes and the commit must
    // succeed, or Failed is returned uncommitted. A name with no rows still gives Done.
    if (!t.isActive() || !c.exec(QStringLiteral("delete from quanxian where yh=:yh"), who)
        || !c.exec(QStringLiteral("delete from yhsz where yhmc=:yh"), who) || !t.commit())
        return failed(c, error);
    return Verdict::Done;
}

Verdict grant(Connection &c, const QString &name, const QStringList &granted, QString *error)
{
    // Here the name is trimmed before use, so the rows are written under the trimmed name.
    const QString who = name.trimmed();
    if (who.isEmpty())
        return Verdict::NoName;
    if (who == Schema::AdminName)
        return Verdict::BuiltIn;
    Transaction t(c);
    // Clearing every row first makes the result exactly `granted`: an empty list leaves the
    // operator with no permissions at all.
    if (!t.isActive() || !c.exec(QStringLiteral("delete from quanxian where yh=:yh"), {{QStringLiteral(":yh"), who}}))
        return failed(c, error);
    // Walking the schema's list instead of `granted` drops unknown names and duplicates and
    // inserts in schema order. For example, granted {"X", p2, p2} inserts just p2.
    for (const QString &qx : Schema::permissionNames()) {
        if (!granted.contains(qx))
            continue;
        if (!c.exec(QStringLiteral("insert into quanxian (yh, qx) values (:yonghuming, :quanxian)"),
                    {{QStringLiteral(":yonghuming"), who}, {QStringLiteral(":quanxian"), qx}}))
            return failed(c, error);
    }
    if (!t.commit())
        return failed(c, error);
    return Verdict::Done;
}

QStringList permissionsOf(Connection &c, const QString &name)
{
    QStringList out;
    // Runs one count per known permission. A null result or a zero means not held, so a failed
    // query also reads as not held.
    for (const QString &qx : Schema::permissionNames()) {
        const auto n = c.scalar(QStringLiteral("select count(*) from quanxian where yh=:yh and qx=:qx"),
                                {{QStringLiteral(":yh"), name}, {QStringLiteral(":qx"), qx}});
        if (n && n->toInteger() > 0)
            out << qx;
    }
    return out;
}

QString everyOperator()
{
    return QStringLiteral("SELECT * FROM yhsz");
}

QStringList operatorNamed()
{
    // Returned in two pieces: the statement of everyOperator() and its where clause, which binds
    // :yhmc.
    return {everyOperator(), QStringLiteral("where yhmc=:yhmc")};
}

QStringList names(Connection &c)
{
    Dataset q(c, QStringLiteral("yhsz"));
    q.setStatement(QStringLiteral("select yhmc from yhsz"));
    QStringList out;
    // A failed open gives an empty list, the same as an empty table.
    if (!q.open())
        return out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.valueAt(r, 0).toText();
    return out;
}

} // namespace Operators
