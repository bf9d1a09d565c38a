#pragma once

#include <QString>
#include <optional>
#include <vector>

class Connection;

// The programs running on the shop's data. Each announces itself twice: a
// row of `syj` (its computer, process, operator, start and last-seen time),
// and locks on a file beside the database ("REDIrid1.mdb.syj"): a shared lock
// on its first byte while it runs, and a lock of its own on the byte of its
// row's id. The locks go with the process, however it ends, so a program
// that crashed is seen as gone at once; a row whose locks cannot be tested
// (another computer) counts as running while its last-seen time is recent.
namespace Tills {

struct Till
{
    qint64 id = 0;
    QString computer;  // jqm
    qint64 process = 0; // jc
    QString operatorName;
    QString started, lastSeen; // "yyyy-MM-dd hh:mm:ss"
    bool running = false;
};

// A row whose last-seen time is older than this (seconds) is gone.
constexpr int StaleAfter = 180;
// How often a running program refreshes its last-seen time (milliseconds).
constexpr int HeartbeatInterval = 60 * 1000;

// This computer's name as the rows carry it.
QString computerName();

// One program's presence on the data at `c`'s file.
class Presence
{
public:
    Presence() = default;
    ~Presence();
    Presence(const Presence &) = delete;
    Presence &operator=(const Presence &) = delete;

    // Takes the locks and writes the row; false (with `error`) when the
    // database refuses. The id is then the till's.
    bool start(Connection &c, QString *error = nullptr);
    // Refreshes the row's last-seen time (and its operator when given).
    bool heartbeat(Connection &c, const QString &operatorName = {});
    // Deletes the row and lets the locks go.
    void stop(Connection &c);
    qint64 id() const { return m_id; }
    bool isStarted() const { return m_id > 0; }

private:
    qint64 m_id = 0;
    int m_fd = -1;
};

// The presence of this program (the one the shell starts), or nullptr.
Presence *current();
void setCurrent(Presence *presence);
// This program's till id (0 when it has not announced itself).
qint64 currentId();

// Every row of `syj`, with `running` worked out; nullopt on failure.
std::optional<std::vector<Till>> all(Connection &c);
// The running ones other than `self`.
std::optional<std::vector<Till>> others(Connection &c, qint64 self);
// Whether till `id` is running (its lock is held, or its row is recent and of
// another computer).
bool isRunning(Connection &c, qint64 id);
// Whether any other program holds the data at `databasePath` open, by the
// shared lock alone (programs that never announced themselves are not seen).
bool anyOtherProgram(const QString &databasePath);
// Rows of programs that are gone are deleted; true on success.
bool forgetGone(Connection &c);
// The others as the operator is told of them: "收银台 3（电脑 A，操作员 B）…".
QString describe(const std::vector<Till> &tills);

} // namespace Tills
