/*
 * Reads and writes each operator's window layouts in table ckbj, keyed by operator (yh) and window
 * (ck). A row with an empty xm holds the window's width and height in kd and gd. A row naming a
 * field in xm holds that column's width in kd, with gd written as 0. Each save deletes the
 * matching rows and inserts fresh ones inside one transaction, and commits only when every
 * statement succeeded.
 */
#include "layoutstore.h"

#include "db/connection.h"
#include "db/dataset.h"

namespace LayoutStore {

QSize windowSize(Connection &c, const QString &op, const QString &window)
{
    Dataset q(c, QStringLiteral("ckbj"));
    if (!q.setStatement(QStringLiteral("select kd, gd from ckbj where yh = :yh and ck = :ck and xm = '' order by id"),
                        {{":yh", op}, {":ck", window}})
        || !q.open() || q.isEmpty())
        return {};
    // With several size rows for one window, the last in id order wins.
    q.last();
    const QSize size(int(q.valueAt(q.current(), 0).toInteger()), int(q.valueAt(q.current(), 1).toInteger()));
    // A stored zero or negative width or height gives an invalid QSize, the same as having no row.
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

bool saveWindowSize(Connection &c, const QString &op, const QString &window, const QSize &size)
{
    // An empty window name or an invalid size returns false before any transaction starts.
    if (window.isEmpty() || !size.isValid())
        return false;
    Transaction tx(c);
    return tx.isActive()
           && c.exec(QStringLiteral("delete from ckbj where yh = :yh and ck = :ck and xm = ''"),
                     {{":yh", op}, {":ck", window}})
           && c.exec(QStringLiteral("insert into ckbj (yh, ck, xm, kd, gd) values (:yh, :ck, '', :kd, :gd)"),
                     {{":yh", op}, {":ck", window}, {":kd", qint64(size.width())}, {":gd", qint64(size.height())}})
           && tx.commit();
}

QHash<QString, int> columnWidths(Connection &c, const QString &op, const QString &window)
{
    QHash<QString, int> out;
    Dataset q(c, QStringLiteral("ckbj"));
    if (!q.setStatement(QStringLiteral("select xm, kd from ckbj where yh = :yh and ck = :ck and xm <> '' order by id"),
                        {{":yh", op}, {":ck", window}})
        || !q.open())
        return out;
    for (int r = 0; r < q.recordCount(); ++r) {
        const int width = int(q.valueAt(r, 1).toInteger());
        // Rows of width 0 or less are skipped, and names are lowered so that a lookup matches
        // whatever case was saved.
        if (width > 0)
            out.insert(q.valueAt(r, 0).toText().toLower(), width);
    }
    return out;
}

bool saveColumnWidths(Connection &c, const QString &op, const QString &window, const QHash<QString, int> &widths)
{
    if (window.isEmpty() || widths.isEmpty())
        return false;
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        const Bindings key{{":yh", op}, {":ck", window}, {":xm", it.key()}};
        if (!c.exec(QStringLiteral("delete from ckbj where yh = :yh and ck = :ck and xm = :xm"), key)
            || !c.exec(QStringLiteral("insert into ckbj (yh, ck, xm, kd, gd) values (:yh, :ck, :xm, :kd, 0)"),
                       {{":yh", op}, {":ck", window}, {":xm", it.key()}, {":kd", qint64(it.value())}}))
            return false;
    }
    return tx.commit();
}

} // namespace LayoutStore
