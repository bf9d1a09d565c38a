#include "changes.h"

#include "connection.h"

#include <QCoreApplication>

bool Change::touchesAny(const QStringList &names) const
{
    for (const QString &n : names)
        if (tables.contains(n))
            return true;
    return false;
}

void Change::add(const Change &other)
{
    // Rows beyond this many of one table are named by the table alone, so
    // that what waits for the event loop stays small however long it waits.
    constexpr qsizetype RowsKept = 1000;
    for (const QString &t : other.tables) {
        const bool rowsKnown = (!tables.contains(t) || rows.contains(t)) && other.rows.contains(t);
        if (rowsKnown) {
            QSet<qint64> &mine = rows[t];
            mine.unite(other.rows.value(t));
            if (mine.size() > RowsKept)
                rows.remove(t);
        } else {
            rows.remove(t);
        }
        tables.insert(t);
    }
    elsewhere = elsewhere || other.elsewhere;
}

Changes::Changes() = default;

Changes &Changes::hub()
{
    static Changes *instance = new Changes;
    return *instance;
}

void Changes::announce(const Change &change)
{
    if (change.isEmpty())
        return;
    // Without an event loop (a tool, a rule's test) nothing listens.
    if (!QCoreApplication::instance())
        return;
    m_pending.add(change);
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &Changes::flush, Qt::QueuedConnection);
    }
}

void Changes::flush()
{
    m_scheduled = false;
    if (m_pending.isEmpty())
        return;
    const Change c = std::exchange(m_pending, Change{});
    emit changed(c);
}

ChangeWatch::ChangeWatch(Connection &connection, int interval, QObject *parent) : QObject(parent), m_c(connection)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &ChangeWatch::poll);
    m_timer.start();
    // Learn the counters as they are now.
    m_c.changedElsewhere();
}

bool ChangeWatch::poll()
{
    if (!m_c.isOpen() || m_c.inTransaction())
        return false;
    const QSet<QString> tables = m_c.changedElsewhere();
    if (tables.isEmpty())
        return false;
    Change c;
    c.tables = tables;
    c.elsewhere = true;
    Changes::hub().announce(c);
    return true;
}
