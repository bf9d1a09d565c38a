// Another program on the shop's file, for the tests of backups taken while
// it writes: datawriter <database> <rows>. It says "ready" once the file is
// open, writes the rows one transaction each with short pauses, and says
// "done" when all are written.
#include "db/connection.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Connection c(QString::fromLocal8Bit(argv[1]));
    if (!c.open())
        return 3;
    const int rows = QByteArray(argv[2]).toInt();
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < rows; ++i) {
        Transaction tx(c);
        // A supplier and a goods row in one transaction: a copy holds both
        // or neither.
        const bool ok = tx.isActive()
                        && c.exec(QStringLiteral("insert into ghs (mc, bz) values (:mc, :bz)"),
                                  {{":mc", QStringLiteral("写入%1").arg(i)}, {":bz", QString(300, u'备')}})
                        && c.exec(QStringLiteral("insert into sp (lb, txm, ppgg, dw) values ('洗护', :t, '写入', '瓶')"),
                                  {{":t", QStringLiteral("W%1").arg(i)}})
                        && tx.commit();
        if (!ok)
            return 4;
        ::usleep(2000);
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
