/*
 * Reads and writes the small ini file that says where the data lives, and converts between a
 * server's settings and a postgresql URL. read returns the value of the first line that starts
 * with "source=". write replaces the whole file in one step through QSaveFile.
 */
#include "databasesetting.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace DatabaseSetting {

QString fileIn(const QString &shopFolder)
{
    return QDir(shopFolder).filePath(QStringLiteral("数据库设置.ini"));
}

QString read(const QString &shopFolder)
{
    QFile f(fileIn(shopFolder));
    // A missing or unreadable file reads as empty, the same as choosing the file source.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("source=")))
            return line.mid(7).trimmed();
    }
    return {};
}

bool write(const QString &shopFolder, const QString &source, QString *error)
{
    QSaveFile f(fileIn(shopFolder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(fileIn(shopFolder));
        return false;
    }
    // Permissions are set on the temporary file before commit and again on the final path after
    // it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write("# 本机的数据在哪里：空为软件文件夹里的数据文件，否则为数据库服务器的地址\n");
    f.write(("source=" + source + u'\n').toUtf8());
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(fileIn(shopFolder));
        return false;
    }
    QFile::setPermissions(fileIn(shopFolder), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString address(const Server &s)
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setHost(s.host);
    u.setPort(s.port);
    u.setUserName(s.user);
    u.setPath(u'/' + s.database);
    return u.toString(QUrl::FullyEncoded);
}

Server parse(const QString &address)
{
    const QUrl u(address);
    Server s;
    // Anything that is not a valid URL with the scheme postgresql or postgres returns a default
    // Server: empty host, port 5432.
    if (!u.isValid() || (u.scheme() != u"postgresql" && u.scheme() != u"postgres"))
        return s;
    s.host = u.host();
    // A URL without a port falls back to 5432; mid(1) drops the leading slash of the path.
    s.port = u.port(5432);
    s.user = u.userName();
    s.database = u.path().mid(1);
    return s;
}

} // namespace DatabaseSetting
