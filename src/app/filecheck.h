#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class Connection;

// The read of every page of the database file that start-up leaves to after
// the login: the engine's quick check on a connection of its own, in a thread
// at low priority. It only reads; in the file's write-ahead mode the
// programs' commits go on meanwhile. `checked` reports what it found.
class FileCheck : public QThread
{
    Q_OBJECT
public:
    enum class Outcome {
        Sound,   // every page read
        Damaged, // a page cannot be read, or the check names a fault
        NotRun,  // the check could not run (the detail says why)
        Stopped, // stopped before its end
    };
    Q_ENUM(Outcome)

    explicit FileCheck(const QString &path, QObject *parent = nullptr);
    // Stops a check under way and waits for its thread.
    ~FileCheck() override;

    // Breaks the check off (it reports Stopped) and waits for the thread.
    void stop();

    Outcome outcome() const { return m_outcome; }
    QString detail() const { return m_detail; }

signals:
    // Emitted from the check's thread when it ends: connected to an object of
    // the windows' thread, delivered there by its event loop.
    void checked(FileCheck::Outcome outcome, const QString &detail);

protected:
    void run() override;

private:
    void finish(Outcome outcome, const QString &detail);

    QString m_path;
    // Guards the connection's opening and closing against stop().
    QMutex m_lock;
    std::unique_ptr<Connection> m_connection;
    std::atomic<bool> m_stop{false};
    Outcome m_outcome = Outcome::NotRun;
    QString m_detail;
};
