#pragma once

// Backups as the admin tests look at them, on either engine: a file checked
// and opened, or a dump of the server restored into a database of its own.
#include "admin/datafiles.h"
#include "db/serveradmin.h"
#include "support/testengine.h"

#include <QDir>
#include <optional>

namespace TestBackups {

// The shop's backup folder, empty: beside the file, or, for a shop on the
// server, in the shop's folder (made the test's own folder here).
inline QString folder(const QString &testFolder, const QString &source)
{
    if (TestEngine::server())
        qputenv("SALON_HOME", testFolder.toUtf8());
    const QString path = DataFiles::backupFolder(source);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// The first value `sql` reads in the backup at `path`; nullopt when the
// backup cannot be read.
inline std::optional<qint64> read(const QString &path, const QString &source, const QString &sql)
{
    std::optional<qint64> out;
    if (!TestEngine::server()) {
        if (!DataFiles::checkFile(path, true).ok())
            return out;
        Connection c(path);
        c.setUpgradeOnOpen(false);
        if (const auto v = c.scalar(sql))
            out = v->toInteger();
        return out;
    }
    const QString name = ServerAdmin::derivedName(ServerAdmin::databaseName(source), QStringLiteral("read"));
    QString error;
    if (ServerAdmin::createDatabase(source, name, &error)
        && ServerAdmin::restore(ServerAdmin::withDatabase(source, name), path, &error)) {
        Connection c(ServerAdmin::withDatabase(source, name));
        c.setUpgradeOnOpen(false);
        if (const auto v = c.scalar(sql))
            out = v->toInteger();
    }
    ServerAdmin::dropDatabase(source, name);
    return out;
}

} // namespace TestBackups
