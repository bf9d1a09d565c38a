#pragma once

#include "db/connection.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// Damages a database file the way a failing disk or a cut copy does: bytes
// of one page overwritten. The file's pages are 4096 bytes; page 1 holds the
// header and the table list.
namespace Damage {

constexpr int PageSize = 4096;

// Overwrites 200 bytes inside page `page` (counted from 1). The connection
// to the file must be closed, or its cache still shows the sound page.
inline bool page(const QString &path, qint64 page)
{
    QFile f(path);
    if (page < 1 || !f.open(QIODevice::ReadWrite) || f.size() < page * PageSize)
        return false;
    return f.seek((page - 1) * PageSize + 100) && f.write(QByteArray(200, '\x5a')) == 200;
}

// The root page of a table.
inline qint64 rootPage(Connection &c, const QString &table)
{
    const auto v = c.scalar(QStringLiteral("select rootpage from sqlite_master where type = 'table' and name = :n"),
                            {{QStringLiteral(":n"), table}});
    return v ? v->toInteger() : 0;
}

// The pages of the file. Rows added to one table of a fresh file go to pages
// after the last one it had: damaging such a page damages the middle of that
// table.
inline qint64 pageCount(Connection &c)
{
    const auto v = c.scalar(QStringLiteral("pragma page_count"));
    return v ? v->toText().toLongLong() : 0;
}

} // namespace Damage
