#pragma once

#include <QString>

// Where this computer's data lives: the one setting that cannot live in the
// database. It is kept in "数据库设置.ini" in the shop's folder, readable by
// the user alone; no password is ever written there (the server's password
// goes in the user's ~/.pgpass, where the client library looks for it).
namespace DatabaseSetting {

struct Server
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
};

QString fileIn(const QString &shopFolder);
// The source written there: a server address, or empty for the file.
QString read(const QString &shopFolder);
// Writes the source (empty: the file in the shop's folder); false with
// `error` when the file cannot be written.
bool write(const QString &shopFolder, const QString &source, QString *error);

// The server address of the settings ("postgresql://user@host:port/db").
QString address(const Server &s);
// The settings of an address; nullopt-like empty host when it is none.
Server parse(const QString &address);

} // namespace DatabaseSetting
