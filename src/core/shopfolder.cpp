/*
 * Decides where the shop's files live and lays that folder out. choose() applies the fixed order
 * of environment value, program folder and home folder; path() caches that choice for the run.
 * dataFolderFor() finds the program's read-only files. prepare() makes the folder tree, copies
 * missing templates and, only for a shop judged new, calls the supplied creator.
 */
#include "shopfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ShopFolder {

QString databaseFileName()
{
    return QStringLiteral("REDIrid1.mdb");
}

QString backupFolderName()
{
    return QStringLiteral("数据备份库");
}

QString templateFolderName()
{
    return QStringLiteral("数据导入模版");
}

QString defaultFolderName()
{
    return QStringLiteral("darudov-salon");
}

QString choose(const QString &salonHome, const QString &programFolder, const QString &homeFolder)
{
    // SALON_HOME wins even when it names a folder that does not exist yet; a relative value is
    // resolved against the current directory.
    if (!salonHome.isEmpty())
        return QDir::cleanPath(QDir(salonHome).absolutePath());
    // The program folder counts only when the database is a regular file there; a program folder
    // without it falls through to the home folder.
    if (!programFolder.isEmpty() && QFileInfo(QDir(programFolder).filePath(databaseFileName())).isFile())
        return QDir::cleanPath(programFolder);
    return QDir::cleanPath(QDir(homeFolder).filePath(defaultFolderName()));
}

QString path()
{
    // Function-local static: computed on the first call, so a change of SALON_HOME later in the
    // run has no effect.
    static const QString chosen = choose(qEnvironmentVariable("SALON_HOME"), QCoreApplication::applicationDirPath(),
                                         QDir::homePath());
    return chosen;
}

QString dataFolderFor(const QString &programFolder)
{
    // For a program in /usr/bin this looks in /usr/share followed by the default folder name.
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/darudov-salon"));
    if (QFileInfo(installed).isDir())
        return installed;
#ifdef SALON_SOURCE_DATA
    // A program run where it was built.
    const QString sources = QStringLiteral(SALON_SOURCE_DATA);
    if (QFileInfo(sources).isDir())
        return sources;
#endif
    return {};
}

QString dataFolder()
{
    return dataFolderFor(QCoreApplication::applicationDirPath());
}

namespace {

bool makeFolder(const QString &folder, QString *error)
{
    if (QDir().mkpath(folder))
        return true;
    *error = QStringLiteral("无法建立文件夹“%1”，请确认当前用户可以写入它所在的位置。").arg(QDir::toNativeSeparators(folder));
    return false;
}

bool holdsFiles(const QString &folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

bool prepare(const QString &folder, const QString &dataFolder, const CreateDatabase &createDatabase, QString *error)
{
    const QDir shop(folder);
    const QString database = shop.filePath(databaseFileName());
    const QString backups = shop.filePath(backupFolderName());
    const QString templates = shop.filePath(templateFolderName());
    // Judged before any folder is made: no database file and no file in the backup folder, whether
    // missing or empty, means a new shop.
    const bool isNew = !QFileInfo::exists(database) && !holdsFiles(backups);

    // Stops at the first folder that cannot be made, leaving that folder's message in error.
    if (!makeFolder(folder, error) || !makeFolder(backups, error) || !makeFolder(templates, error))
        return false;
    if (!dataFolder.isEmpty()) {
        const QDir source(QDir(dataFolder).filePath(QStringLiteral("templates")));
        for (const QString &name : source.entryList({QStringLiteral("*.xls")}, QDir::Files)) {
            const QString target = QDir(templates).filePath(name);
            // A template the shop already has stays as it is.
            if (QFileInfo::exists(target))
                continue;
            if (!QFile::copy(source.filePath(name), target)) {
                *error = QStringLiteral("无法把导入模版“%1”复制到“%2”。").arg(name, QDir::toNativeSeparators(templates));
                return false;
            }
            // Copied from a read-only place: the shop's copy is its own to change.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
    if (isNew && createDatabase) {
        QString detail;
        if (!createDatabase(database, &detail)) {
            *error = QStringLiteral("无法建立数据库文件“%1”：%2").arg(QDir::toNativeSeparators(database), detail);
            return false;
        }
    }
    return true;
}

} // namespace ShopFolder
