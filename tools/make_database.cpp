// Writes the database a shop starts with into a folder: every table and the
// built-in rows. It never overwrites an existing file.
#include "db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-database FOLDER\n");
        return 2;
    }
    const QString path = QDir(args[1]).filePath(QStringLiteral("REDIrid1.mdb"));
    QString error;
    if (!Connection::createDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
