#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class TDM1;

// Backup, restore and compaction of the shop's database file. Each works on
// the file as a whole with the connection closed, and opens it again after.
// The database file is only ever replaced by renaming a checked copy over it:
// a failure at any point leaves it as it was. On a database server the same
// three work through the server's own tools: a backup is a dump checked by
// restoring it into a scratch database, a restore gives a checked new
// database the shop's name (the replaced one kept under another), and
// compaction is VACUUM ANALYZE.
namespace DataFiles {

// What a check of a database file found.
enum class Verdict {
    Good,     // opens with the program's key, passes the check, known version
    Missing,  // no such file
    NotOurs,  // empty, no database, another key, or not this program's tables
    Damaged,  // opens but fails the check (damaged or cut short)
    TooNew,   // written by a newer version of the program
};

struct FileCheck
{
    Verdict verdict = Verdict::Missing;
    int version = 0; // the schema version, 0 read as 1; 0 when unknown
    QString detail;  // what the engine said, when anything
    bool ok() const { return verdict == Verdict::Good; }
};

// Checks a file without changing it: `full` runs `PRAGMA integrity_check`,
// otherwise `PRAGMA quick_check`. The file must be writable by the program.
FileCheck checkFile(const QString &path, bool full);

// The message an owner reads for a check that failed.
QString refusalText(const FileCheck &check);

struct Result
{
    bool ok = false;
    QString detail;   // why it failed, when it did
    QString keptCopy; // restore: the copy of the replaced database
};

// Copies the database of `c` to `target`: written under a temporary name in
// the target's folder through the engine's online backup (every committed
// write, those still in the write-ahead log included; other programs may go
// on writing), checked (key, quick check, version) and renamed onto
// `target`, replacing an older file of that name only when whole. The
// connection stays open.
Result backup(Connection &c, const QString &target);

// Replaces the database of `c` with the backup `source`. The backup is copied
// beside the database and checked (key, integrity check, version); a file
// that fails is refused and the database is not touched (`refusal` says why;
// the connection is not even closed). Otherwise the current database is kept
// as a copy in `backupFolder` (created when missing), the checked copy is
// renamed over it, and the connection opened again, which upgrades a backup
// of an older version. Should that open fail, the kept copy is put back.
// `beforeClose` runs when the file passed its check, just before the
// connection is closed (the data module lets go of its queries there).
Result restore(Connection &c, const QString &source, const QString &backupFolder, FileCheck *refusal = nullptr,
               const std::function<void()> &beforeClose = {});

// Rewrites the database of `c` compactly: exported with `sqlcipher_export`
// into an attached file with the same key and page size (the database's path
// + ".tmp"), checked, and renamed over the database. The connection is closed
// during and opened again after.
Result compact(Connection &c);

// Removes the files the engine keeps beside a database while it is open
// (the write-ahead log "-wal", its index "-shm", a rollback "-journal"):
// only when no program has the database open. False when one stays.
bool removeLogFiles(const QString &databasePath);
// Those of them that exist.
QStringList logFiles(const QString &databasePath);

// The folder "数据备份库" beside the database file.
QString backupFolder(const QString &databasePath);
// The backup file proposed for a day: "ZUD20120913.bak".
QString proposedBackupName(const QDate &day);

// The database's name in the names of its backups: the file's name without
// its extension ("REDIrid1"), or the server database's name.
QString databaseName(const QString &databasePath);
// The name of the copy kept before a restore: "REDIrid1-恢复前-20240308093000.bak".
QString keptCopyName(const QString &databasePath);

// The data module lets go of its database: every shared query is closed (the
// shop settings keep their row) and the connection disconnected.
void letGo(TDM1 &dm);
// Connects again and reads the shop settings; false when the file cannot be
// opened.
bool reconnect(TDM1 &dm);

// Test seam: called at each named point of the work; returning false fails
// the work there as a failing file operation would.
enum class Point { CopyWritten, BeforeReplace };
void setFailurePoint(std::function<bool(Point)> hook);

} // namespace DataFiles
