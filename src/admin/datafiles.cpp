#include "datafiles.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dbkey.h"
#include "db/migrations.h"
#include "db/serveradmin.h"

#include "core/shopfolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace DataFiles {
namespace {

std::function<bool(Point)> &failureHook()
{
    static std::function<bool(Point)> hook;
    return hook;
}

bool pass(Point p)
{
    return !failureHook() || failureHook()(p);
}

// Puts the file's bytes on the disk before it is renamed into place, so that
// a power cut cannot leave a renamed but empty file.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames `from` over `to` in one step: `to` is either its old file or the
// new one, never missing.
bool replace(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncFolder(to);
    return true;
}

// Copies a file whole to `to` (replacing a stale file there) and syncs it.
bool copyWhole(const QString &from, const QString &to, QString *detail)
{
    QFile::remove(to);
    QFile source(from);
    if (!QFile::copy(from, to)) {
        if (detail)
            *detail = source.exists() ? QStringLiteral("无法写入文件：%1").arg(to)
                                      : QStringLiteral("文件不存在：%1").arg(from);
        QFile::remove(to);
        return false;
    }
    // A copy keeps the source's permissions; the program must be able to
    // write the files it keeps.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
    if (QFileInfo(to).size() != QFileInfo(from).size() || !syncFile(to)) {
        if (detail)
            *detail = QStringLiteral("文件未能完整写入：%1").arg(to);
        QFile::remove(to);
        return false;
    }
    return true;
}

QString checkText(const std::optional<SqlValue> &v)
{
    return v ? v->toText() : QString();
}

// --- On a database server -------------------------------------------------
//
// The shop's database lives on the server; a backup is a dump of it (the
// server's own format) in the shop's backup folder, checked by restoring it
// into a scratch database; a restore makes a new database from a dump and,
// once checked, gives it the shop's name (the replaced one is kept under
// another); compaction is the server's VACUUM ANALYZE.

// Restores the dump `file` into the new database `into` beside the shop's
// and checks what arrived there as checkFile() checks a file. False when
// the check could not run (`error`); `into` stays only when `keep` and the
// dump passed.
bool checkDump(const QString &address, const QString &file, const QString &into, bool keep, FileCheck &out,
               QString *error)
{
    out = {};
    if (!QFileInfo(file).isFile())
        return true;
    out.verdict = Verdict::NotOurs;
    if (!ServerAdmin::isDump(file))
        return true;
    if (!ServerAdmin::createDatabase(address, into, error))
        return false;
    [&] {
        QString said;
        if (!ServerAdmin::restore(ServerAdmin::withDatabase(address, into), file, &said)) {
            // A dump cut short or written over stops pg_restore.
            out.verdict = Verdict::Damaged;
            out.detail = said;
            return;
        }
        Connection c(ServerAdmin::withDatabase(address, into));
        c.setUpgradeOnOpen(false);
        if (!c.open()) {
            out.detail = c.errorText();
            return;
        }
        for (const char *table : {"yhsz", "quanxian", "danwei", "kh", "sp"})
            if (!c.hasTable(QString::fromLatin1(table)))
                return; // another database's dump
        const auto check = c.integrityCheck(true);
        out.version = c.schemaVersion();
        if (!check || *check != QStringLiteral("ok") || out.version < 1) {
            out.verdict = Verdict::Damaged;
            out.detail = check ? *check : c.errorText();
            return;
        }
        out.verdict = out.version > Migrations::currentVersion() ? Verdict::TooNew : Verdict::Good;
    }();
    if (!keep || !out.ok())
        ServerAdmin::dropDatabase(address, into);
    return true;
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// A scratch database's name, one of this program's alone.
QString scratchName(const QString &address, const char *tag)
{
    static int serial = 0;
    return ServerAdmin::derivedName(ServerAdmin::databaseName(address),
                                    QStringLiteral("%1_%2_%3_%4")
                                        .arg(QLatin1String(tag), stamp())
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(++serial));
}

Result backupOnServer(Connection &c, const QString &target, const QString &tmp)
{
    Result r;
    QString error;
    if (!ServerAdmin::dump(c.path(), tmp, &error)) {
        r.detail = error;
        return r;
    }
    // A dump is not encrypted as the file is: only this user may read it.
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner);
    if (!syncFile(tmp) || !pass(Point::CopyWritten)) {
        r.detail = QStringLiteral("写入中断");
        return r;
    }
    FileCheck check;
    if (!checkDump(c.path(), tmp, scratchName(c.path(), "check"), false, check, &error)) {
        r.detail = QStringLiteral("备份文件检查未能进行：") + error;
        return r;
    }
    if (!check.ok()) {
        r.detail = QStringLiteral("备份文件检查未通过：") + (check.detail.isEmpty() ? refusalText(check) : check.detail);
        return r;
    }
    if (!pass(Point::BeforeReplace) || !replace(tmp, target)) {
        r.detail = QStringLiteral("无法写入文件：%1").arg(target);
        return r;
    }
    r.ok = true;
    return r;
}

Result restoreOnServer(Connection &c, const QString &source, FileCheck *refusal,
                       const std::function<void()> &beforeClose)
{
    Result r;
    const QString address = c.path();
    const QString shop = ServerAdmin::databaseName(address);
    const QString incoming = scratchName(address, "restore");
    // The dump is restored where it will stay: what is checked is what
    // becomes the shop's database.
    FileCheck check;
    QString error;
    if (!checkDump(address, source, incoming, true, check, &error)) {
        r.detail = error;
        return r;
    }
    if (!check.ok()) {
        if (refusal)
            *refusal = check;
        r.detail = refusalText(check);
        return r;
    }
    if (beforeClose)
        beforeClose();
    c.close();
    // The replaced database keeps its data under another name; the two
    // names change in one transaction, which the server refuses while any
    // other session is on the shop's database.
    const QString kept = ServerAdmin::derivedName(shop, QStringLiteral("before_restore_") + stamp());
    if (!pass(Point::BeforeReplace) || !ServerAdmin::swapDatabase(address, shop, kept, incoming, &error)) {
        ServerAdmin::dropDatabase(address, incoming);
        r.detail = QStringLiteral("无法替换服务器上的数据库：%1").arg(error);
        c.open();
        return r;
    }
    // Opening upgrades a dump of an older version.
    if (!c.open()) {
        r.detail = c.errorText();
        c.close();
        if (ServerAdmin::swapDatabase(address, shop, incoming, kept))
            ServerAdmin::dropDatabase(address, incoming);
        c.open();
        return r;
    }
    r.keptCopy = QStringLiteral("服务器上的数据库 %1").arg(kept);
    r.ok = true;
    return r;
}

Result compactOnServer(Connection &c)
{
    Result r;
    QString error;
    c.close();
    if (!ServerAdmin::run(c.path(), ServerAdmin::databaseName(c.path()), QStringLiteral("vacuum analyze"), &error))
        r.detail = error;
    else
        r.ok = true;
    c.open();
    return r;
}

} // namespace

FileCheck checkFile(const QString &path, bool full)
{
    FileCheck r;
    const QFileInfo info(path);
    if (!info.isFile())
        return r;
    r.verdict = Verdict::NotOurs;
    if (info.size() == 0)
        return r;
    Connection c(path);
    c.setUpgradeOnOpen(false);
    if (!c.open()) {
        r.detail = c.errorText();
        if (c.error() == Connection::Error::Missing)
            r.verdict = Verdict::Missing;
        return r;
    }
    // Only a file with this program's tables is a database of the shop.
    const auto tables = c.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name in "
                                                "('yhsz', 'quanxian', 'danwei', 'kh', 'sp')"));
    if (!tables) {
        r.verdict = Verdict::Damaged;
        r.detail = c.errorText();
        return r;
    }
    if (tables->toInteger() != 5)
        return r;
    const auto check = c.scalar(full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"));
    if (checkText(check) != QStringLiteral("ok")) {
        r.verdict = Verdict::Damaged;
        r.detail = check ? check->toText() : c.errorText();
        return r;
    }
    r.version = Migrations::fileVersion(c);
    if (r.version < 1) {
        r.verdict = Verdict::Damaged;
        r.detail = c.errorText();
        return r;
    }
    r.verdict = r.version > Migrations::currentVersion() ? Verdict::TooNew : Verdict::Good;
    return r;
}

QString refusalText(const FileCheck &check)
{
    switch (check.verdict) {
    case Verdict::Good:
        return {};
    case Verdict::Missing:
        return QStringLiteral("数据备份文件不存在！");
    case Verdict::NotOurs:
        // A file cut short can no longer show that it is ours.
        return QStringLiteral("不是本软件的数据备份文件，或文件已损坏，不能恢复！");
    case Verdict::Damaged:
        return QStringLiteral("数据备份文件已损坏，不能恢复！");
    case Verdict::TooNew:
        return Migrations::tooNewText();
    }
    return {};
}

Result backup(Connection &c, const QString &target)
{
    Result r;
    const QString tmp = target + QStringLiteral(".tmp");
    [&] {
        if (QFileInfo(target).isDir() || QFileInfo(tmp).isDir()) {
            r.detail = QStringLiteral("目标是一个文件夹：%1").arg(target);
            return;
        }
        if (c.isServer()) {
            r = backupOnServer(c, target, tmp);
            return;
        }
        // The copy is taken through the engine, not from the file: writes
        // still in the log beside the database are part of it, and another
        // program writing meanwhile neither stops it nor tears it.
        if (!c.copyTo(tmp)) {
            r.detail = c.errorText();
            return;
        }
        if (!syncFile(tmp) || !pass(Point::CopyWritten)) {
            r.detail = QStringLiteral("写入中断");
            return;
        }
        const FileCheck check = checkFile(tmp, false);
        if (!check.ok()) {
            r.detail = QStringLiteral("备份文件检查未通过：") + (check.detail.isEmpty() ? refusalText(check) : check.detail);
            return;
        }
        if (!pass(Point::BeforeReplace) || !replace(tmp, target)) {
            r.detail = QStringLiteral("无法写入文件：%1").arg(target);
            return;
        }
        r.ok = true;
    }();
    if (!r.ok) {
        QFile::remove(tmp);
        removeLogFiles(tmp);
    }
    return r;
}

QString backupFolder(const QString &databasePath)
{
    // A server's dumps are kept in the shop's folder of this computer.
    if (Connection::isServerSource(databasePath))
        return QDir(ShopFolder::path()).filePath(ShopFolder::backupFolderName());
    return QFileInfo(databasePath).absoluteDir().filePath(Migrations::BackupFolder);
}

QString proposedBackupName(const QDate &day)
{
    return QStringLiteral("ZUD") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString databaseName(const QString &databasePath)
{
    return Connection::isServerSource(databasePath) ? ServerAdmin::databaseName(databasePath)
                                                    : QFileInfo(databasePath).completeBaseName();
}

QString keptCopyName(const QString &databasePath)
{
    return databaseName(databasePath) + QStringLiteral("-恢复前-")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".bak");
}

Result restore(Connection &c, const QString &source, const QString &backupFolder, FileCheck *refusal,
               const std::function<void()> &beforeClose)
{
    if (c.isServer())
        return restoreOnServer(c, source, refusal, beforeClose);
    Result r;
    const QString database = c.path();
    const QString tmp = database + QStringLiteral(".restore");
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(database).absoluteFilePath()) {
        r.detail = QStringLiteral("不能用正在使用的数据库文件恢复！");
        return r;
    }
    // The chosen file is checked as the copy that will take the database's
    // place: what is checked is what is put there.
    FileCheck check;
    if (!QFileInfo(source).isFile()) {
        check.verdict = Verdict::Missing;
    } else if (!copyWhole(source, tmp, &r.detail)) {
        return r;
    } else {
        check = checkFile(tmp, true);
    }
    if (!check.ok()) {
        QFile::remove(tmp);
        if (refusal)
            *refusal = check;
        r.detail = refusalText(check);
        return r;
    }

    if (beforeClose)
        beforeClose();
    // The database being replaced is kept, so that a wrong restore can be
    // undone: taken through the engine with what is still in its log; a file
    // the engine cannot read (damaged) is kept as its bytes.
    QDir folder(backupFolder);
    if (!folder.exists())
        folder.mkpath(QStringLiteral("."));
    QString kept = folder.filePath(keptCopyName(database));
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = folder.filePath(QFileInfo(kept).completeBaseName() + QStringLiteral("-%1.bak").arg(n));
    const bool keptByEngine = c.copyTo(kept);
    c.close();
    if (!keptByEngine && !copyWhole(database, kept, &r.detail)) {
        QFile::remove(tmp);
        removeLogFiles(tmp);
        return r;
    }
    // The log of the old data must never be read as part of the new file.
    removeLogFiles(tmp);
    if (!pass(Point::BeforeReplace) || !removeLogFiles(database) || !replace(tmp, database)) {
        QFile::remove(tmp);
        QFile::remove(kept);
        r.detail = QStringLiteral("无法替换数据库文件：%1").arg(database);
        return r;
    }
    r.keptCopy = kept;
    // Opening upgrades a backup of an older version.
    if (!c.open()) {
        r.detail = c.errorText();
        c.close();
        const QString back = database + QStringLiteral(".undo");
        if (copyWhole(kept, back, nullptr) && removeLogFiles(database) && replace(back, database))
            c.open();
        QFile::remove(back);
        r.keptCopy.clear();
        return r;
    }
    r.ok = true;
    return r;
}

Result compact(Connection &c)
{
    if (c.isServer())
        return compactOnServer(c);
    Result r;
    const QString database = c.path();
    const QString tmp = database + QStringLiteral(".tmp");
    // The copy gets the page size the program opens its files with.
    if (!c.ensureOpen()) {
        r.detail = c.errorText();
        return r;
    }
    const auto pageSize = c.scalar(QStringLiteral("PRAGMA cipher_page_size"));
    const qint64 page = pageSize ? pageSize->toText().toLongLong() : 0;
    const int version = Migrations::fileVersion(c);
    c.close();
    QFile::remove(tmp);
    [&] {
        // The connection never creates files: the copy starts as an empty
        // file, which the engine takes for a new database.
        if (QFile empty(tmp); !empty.open(QIODevice::WriteOnly)) {
            r.detail = QStringLiteral("无法写入文件：%1").arg(tmp);
            return;
        }
        if (page <= 0 || version < 1) {
            r.detail = QStringLiteral("无法读取数据库设置");
            return;
        }
        {
            Connection work(database);
            work.setUpgradeOnOpen(false);
            bool ok = work.open()
                      && work.exec(QStringLiteral("ATTACH DATABASE :path AS compacted KEY :key"),
                                   {{QStringLiteral(":path"), tmp},
                                    {QStringLiteral(":key"), QString::fromLatin1(databaseKey())}})
                      && work.exec(QStringLiteral("PRAGMA compacted.cipher_page_size = %1").arg(page))
                      && work.scalar(QStringLiteral("SELECT sqlcipher_export('compacted')")).has_value()
                      && work.exec(QStringLiteral("PRAGMA compacted.user_version = %1").arg(version))
                      && work.exec(QStringLiteral("DETACH DATABASE compacted"));
            if (!ok) {
                r.detail = work.errorText();
                return;
            }
        }
        if (!syncFile(tmp) || !pass(Point::CopyWritten)) {
            r.detail = QStringLiteral("压缩文件未能完整写入");
            return;
        }
        const FileCheck check = checkFile(tmp, true);
        if (!check.ok() || check.version != version) {
            r.detail = QStringLiteral("压缩文件检查未通过：") + (check.detail.isEmpty() ? refusalText(check) : check.detail);
            return;
        }
        // Every write of the log is in the copy; the old log must not be
        // read as part of the new file.
        removeLogFiles(tmp);
        if (!pass(Point::BeforeReplace) || !removeLogFiles(database) || !replace(tmp, database)) {
            r.detail = QStringLiteral("无法替换数据库文件：%1").arg(database);
            return;
        }
        r.ok = true;
    }();
    if (!r.ok) {
        QFile::remove(tmp);
        removeLogFiles(tmp);
    }
    c.open();
    return r;
}

bool removeLogFiles(const QString &databasePath)
{
    bool ok = true;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString f = databasePath + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f))
            ok = false;
    }
    return ok;
}

QStringList logFiles(const QString &databasePath)
{
    QStringList out;
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(databasePath + QLatin1String(suffix)))
            out << databasePath + QLatin1String(suffix);
    return out;
}

void letGo(TDM1 &dm)
{
    for (Dataset *q : dm.sharedQueries())
        q->close();
    dm.ADOC1.close();
}

bool reconnect(TDM1 &dm)
{
    return dm.ADOC1.ensureOpen() && dm.reopenSettings();
}

void setFailurePoint(std::function<bool(Point)> hook)
{
    failureHook() = std::move(hook);
}

} // namespace DataFiles
