#pragma once

#include <QString>
#include <functional>

// Where the program keeps a shop's files and finds its own.
//
// The shop's folder holds what the shop writes: the database, the backup
// folder, the import templates it fills in and the run log. It is
//   1. $SALON_HOME when that is set;
//   2. else the program's own folder when a database lies there (a program
//      folder laid out by scripts/run);
//   3. else ~/darudov-salon.
// An installed program never writes beside itself.
//
// The program's read-only files (the manual, the templates to copy, the
// artwork) lie in ../share/darudov-salon beside the executable's folder, so a
// package works wherever it is unpacked; a program run from its build folder
// takes them from the sources.
namespace ShopFolder {

QString databaseFileName();     // "REDIrid1.mdb"
QString backupFolderName();     // "数据备份库"
QString templateFolderName();   // "数据导入模版"
QString defaultFolderName();    // "darudov-salon", in the home folder

// The rule above for given facts: the value of SALON_HOME (empty when not
// set), the executable's folder and the home folder.
QString choose(const QString &salonHome, const QString &programFolder, const QString &homeFolder);

// The shop's folder of this run, chosen once from the environment.
QString path();
// The folder of the program's read-only files for an executable in
// `programFolder`: ../share/darudov-salon when it is there, else the
// sources' assets (empty when neither is).
QString dataFolderFor(const QString &programFolder);
QString dataFolder();

// Lays out the shop's folder for work: the folder itself, the backup and
// template folders, the templates missing there (copied from the data
// folder's templates/, never over a shop's own copy) and, for a new shop
// only, the database through `createDatabase`. A shop is new when its folder
// holds neither a database nor a backup; a folder whose database is gone but
// whose backups are there is left for start-up to report, never given an
// empty database in its place. Without `createDatabase` (a shop working on a
// database server) no database file is made. False with the reason in `error`.
using CreateDatabase = std::function<bool(const QString &path, QString *error)>;
bool prepare(const QString &folder, const QString &dataFolder, const CreateDatabase &createDatabase, QString *error);

} // namespace ShopFolder
