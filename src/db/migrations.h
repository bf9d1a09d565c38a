#pragma once

#include <QString>
#include <vector>

class Connection;

// The versions of the database file. A file carries the version of its schema
// in `PRAGMA user_version`. Version 1 is the schema of the first release,
// whose files carry 0 (read as 1). Every later change of the schema is one
// step of the list in migrations.cpp, which brings a file from the version
// before it to the step's own number; a new file is written at the newest
// version directly (schema.cpp) and must come out the same.
namespace Migrations {

struct Step
{
    int version;       // the file's version after this step
    const char *what;  // what the step changes, for the reader
    // Runs inside the upgrade's transaction; false undoes the upgrade. A
    // step that cannot be taken on this file's data says why in `refusal`,
    // in words an owner understands; a database failure leaves it empty.
    bool (*run)(Connection &c, QString *refusal);
};

const std::vector<Step> &steps();
// The version this program writes and works on.
int currentVersion();

// The version of the open file, 0 read as 1; -1 when it cannot be read.
int fileVersion(Connection &c);

enum class Status {
    Current,  // nothing to do
    Upgraded, // the file was older and now is current
    TooNew,   // written by a newer program: refused, the file untouched
    Refused,  // a step cannot be taken on this file: the file untouched
    Failed,   // the backup or the database failed: the file untouched
};

struct Result
{
    Status status = Status::Failed;
    int from = 0;       // the file's version before
    QString backupPath; // the copy written before an upgrade
    QString message;    // for the operator when not ok()
    bool ok() const { return status == Status::Current || status == Status::Upgraded; }
};

// Brings the open file to currentVersion(). An older file is first copied
// whole into the folder "数据备份库" beside it (named after the file, the
// version and the clock: "REDIrid1-升级前-v1-20240308093000.bak"); then every
// missing step runs in one transaction on a second copy, which replaces the
// file once all are done. Upgraded: `c` is left closed, for the caller to
// open the new file. Otherwise the file stays byte for byte as it was.
// The connection must be open with no transaction.
Result upgrade(Connection &c);

// "数据文件的版本比本软件新，请使用新版本的软件打开！"
QString tooNewText();
// The folder of backups beside the database file.
inline const QString BackupFolder = QStringLiteral("数据备份库");

} // namespace Migrations
