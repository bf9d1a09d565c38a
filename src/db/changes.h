#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class Connection;

// What a commit changed: the tables, and the ids of the rows written when
// they are few (`rows` lacks a table whose rows were many or are unknown).
struct Change
{
    QSet<QString> tables;
    QHash<QString, QSet<qint64>> rows;
    // Committed by another program on the same data.
    bool elsewhere = false;

    bool touches(const QString &table) const { return tables.contains(table); }
    bool touchesAny(const QStringList &names) const;
    bool isEmpty() const { return tables.isEmpty(); }
    void add(const Change &other);
};

// The one signal of changed data. Every commit of this program is announced
// here (the connection does it), and so is what another program committed to
// the same data once the watch below sees it. Announcements are gathered and
// delivered together when the event loop next runs, so a list re-reads once
// after a rule, never in the middle of it.
class Changes : public QObject
{
    Q_OBJECT
public:
    static Changes &hub();

    // Gathers `change` for the next delivery.
    void announce(const Change &change);
    // Delivers what is gathered now (tests; a window that must show the
    // result before it returns to the event loop).
    void flush();

signals:
    void changed(const Change &change);

private:
    Changes();
    Change m_pending;
    bool m_scheduled = false;
};

// Watches the data for commits of other programs while the event loop is
// idle: every `interval` milliseconds it asks the connection which tables
// changed elsewhere and announces them.
class ChangeWatch : public QObject
{
    Q_OBJECT
public:
    explicit ChangeWatch(Connection &connection, int interval = 1000, QObject *parent = nullptr);
    // One look now; true when something changed elsewhere.
    bool poll();

private:
    Connection &m_c;
    QTimer m_timer;
};
