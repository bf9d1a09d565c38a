/*
 * Carries out server-side chores for a shop's PostgreSQL database through short-lived libpq
 * connections and through the server's client programs. libpq parses a source into key/value
 * options, and withDatabase() rebuilds from them an address aimed at another database on the same
 * server. createDatabase(), dropDatabase() and swapDatabase() work from the maintenance database
 * postgres for that reason. Dumps and restores run pg_dump and pg_restore as child processes and
 * wait for them to finish. applicationName() labels this program's sessions, so otherSessions()
 * can leave them out and name the other sessions by computer.
 */
#include "serveradmin.h"

#include "connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <libpq-fe.h>

namespace ServerAdmin {
namespace {

// The longest name the server keeps (NAMEDATALEN - 1 bytes).
constexpr int MaxName = 63;

// Quotes a name as an SQL identifier, doubling every double quote inside it: a"b becomes "a""b".
// The quoting also keeps case and non-Latin letters as given.
QString identifier(const QString &name)
{
    QString n = name;
    return u'"' + n.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The options of a source, in the client library's reading of it (an
// address or "key=value" words).
QList<std::pair<QString, QString>> options(const QString &source)
{
    QList<std::pair<QString, QString>> out;
    // libpq parses both forms, an address or key=value words. A source it cannot parse gives no
    // options at all.
    PQconninfoOption *parsed = PQconninfoParse(source.toUtf8().constData(), nullptr);
    if (!parsed)
        return out;
    // The parsed array ends at the entry with a null keyword. Options with no value or an empty
    // one are left out, so only what the source set is returned.
    for (PQconninfoOption *o = parsed; o->keyword; ++o)
        if (o->val && *o->val)
            out.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    PQconninfoFree(parsed);
    return out;
}

// A client program of the server's package: pg_dump, pg_restore.
QString tool(const QString &name)
{
    // The PATH is searched first, then a fixed server bin directory, for client programs installed
    // off the PATH.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/lib/postgresql/15/bin")});
    return found;
}

// Runs a client program to its end; false with what it said.
bool runTool(const QString &name, const QStringList &arguments, QString *error)
{
    const QString program = tool(name);
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到程序 %1（请安装 postgresql-client）").arg(name);
        return false;
    }
    QProcess p;
    // Standard error is merged into the output, so the error text below holds whatever the program
    // printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // waitForFinished(-1) waits without a time limit. A crash or a nonzero exit code counts as
    // failure, just as a failed start does.
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        if (error) {
            // The program's own words are passed on; only when it printed nothing does the error
            // just name it.
            const QString said = QString::fromUtf8(p.readAll()).trimmed();
            *error = said.isEmpty() ? QStringLiteral("%1 未能完成").arg(name) : said;
        }
        return false;
    }
    return true;
}

// A connection to database `name` of the server of `source`; nullptr with
// `error` when it cannot be made.
PGconn *connect(const QString &source, const QString &name, QString *error)
{
    // The database named inside source is replaced by name through withDatabase().
    PGconn *c = PQconnectdb(withDatabase(source, name).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        if (error)
            *error = Connection::lostText() + u'（' + QString::fromUtf8(PQerrorMessage(c)).trimmed() + u'）';
        // PQconnectdb returns a connection object even when it fails, so it is finished in either
        // case.
        PQfinish(c);
        return nullptr;
    }
    PQsetClientEncoding(c, "UTF8");
    // An empty notice processor drops the server's notices instead of printing them to standard
    // error.
    PQsetNoticeProcessor(c, [](void *, const char *) {}, nullptr);
    return c;
}

// Both a command and a query count as success; the result is freed either way.
bool execute(PGconn *c, const QString &sql, QString *error)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

// The database beside the shop's on which databases are made, renamed and
// dropped: the shop's own database cannot be renamed by its own session.
const QString Maintenance = QStringLiteral("postgres");

} // namespace

// Empty when the source names no database.
QString databaseName(const QString &source)
{
    for (const auto &[key, value] : options(source))
        if (key == u"dbname")
            return value;
    return {};
}

QString withDatabase(const QString &source, const QString &name)
{
    // Written as an address, every setting a parameter of it, so that it is
    // a server source as the program reads one.
    QStringList words;
    for (const auto &[key, value] : options(source))
        if (key != u"dbname")
            words << key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    // The name and each value are percent-encoded, so characters such as / or & stay within their
    // part of the address.
    return QStringLiteral("postgresql:///") + QString::fromLatin1(QUrl::toPercentEncoding(name))
           + (words.isEmpty() ? QString() : u'?' + words.join(u'&'));
}

bool run(const QString &source, const QString &name, const QString &sql, QString *error)
{
    // Each call opens and closes its own connection, so the statement never runs inside a
    // transaction block, which create database requires.
    PGconn *c = connect(source, name, error);
    if (!c)
        return false;
    const bool ok = execute(c, sql, error);
    PQfinish(c);
    return ok;
}

bool createDatabase(const QString &source, const QString &name, QString *error)
{
    // A database whose collation differs from the server default has to be copied from template0.
    // lc_collate and lc_ctype C give byte order.
    return run(source, Maintenance,
               QStringLiteral("create database %1 template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'")
                   .arg(identifier(name)),
               error);
}

void dropDatabase(const QString &source, const QString &name)
{
    // Errors are ignored. With (force), the database's sessions are ended before the drop; if
    // exists makes a missing database no error.
    run(source, Maintenance, QStringLiteral("drop database if exists %1 with (force)").arg(identifier(name)));
}

bool swapDatabase(const QString &source, const QString &from, const QString &to, const QString &moving,
                  QString *error)
{
    PGconn *c = connect(source, Maintenance, error);
    if (!c)
        return false;
    // Example: from shop, to shop_old, moving shop_new. First shop becomes shop_old, then shop_new
    // takes the name shop. The server refuses to rename a database that still has sessions.
    const bool ok = execute(c, QStringLiteral("begin"), error)
                    && execute(c, QStringLiteral("alter database %1 rename to %2").arg(identifier(from), identifier(to)),
                               error)
                    && execute(c,
                               QStringLiteral("alter database %1 rename to %2").arg(identifier(moving), identifier(from)),
                               error)
                    && execute(c, QStringLiteral("commit"), error);
    // A failed step leaves the transaction aborted; the rollback ends it, and its error text is
    // not wanted.
    if (!ok)
        execute(c, QStringLiteral("rollback"), nullptr);
    PQfinish(c);
    return ok;
}

QString derivedName(const QString &base, const QString &tag)
{
    // Example: a base of 70 ASCII letters with tag old. The suffix _old takes 4 bytes, the head
    // keeps 59, and the name is 63 bytes.
    const QByteArray suffix = (u'_' + tag).toUtf8();
    // When the cut falls inside a multi-byte character, decoding produces a replacement character
    // that does not encode back to the same bytes. The loop below therefore chops bytes until the
    // head round-trips; a three-byte character cut after its first byte loses that byte.
    QByteArray head = base.toUtf8().left(MaxName - suffix.size());
    // Never a character cut in half.
    while (!head.isEmpty() && QString::fromUtf8(head).toUtf8() != head)
        head.chop(1);
    return QString::fromUtf8(head) + QString::fromUtf8(suffix);
}

bool dump(const QString &source, const QString &target, QString *error)
{
    // The custom format is the one restore() hands to pg_restore and the one isDump() recognises.
    return runTool(QStringLiteral("pg_dump"),
                   {QStringLiteral("--format=custom"), QStringLiteral("--file=") + target,
                    QStringLiteral("--dbname=") + source},
                   error);
}

bool restore(const QString &source, const QString &file, QString *error)
{
    // --no-owner and --no-privileges leave out the dump's ownership and grant statements, so the
    // restoring user needs none of the source server's roles.
    return runTool(QStringLiteral("pg_restore"),
                   {QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                    QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                    QStringLiteral("--dbname=") + source, file},
                   error);
}

bool isDump(const QString &path)
{
    QFile f(path);
    // Only the first five bytes are read; a file that cannot be opened is not a dump.
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

QString applicationName()
{
    // Within the server's length, the process id kept whole.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // "salon " and the separating space take 7 characters, and one more is held back. With pid
    // 12345 the computer name is cut to 50 characters and the whole name is 62.
    const QString computer = QSysInfo::machineHostName().left(MaxName - 8 - pid.size());
    return QStringLiteral("salon %1 %2").arg(computer, pid);
}

std::optional<QStringList> otherSessions(Connection &c)
{
    // This session, the server's background processes, and sessions carrying this program's own
    // application name (its other connections) are all excluded.
    const auto rows = c.rows(QStringLiteral("select application_name, coalesce(client_hostname, host(client_addr), '') "
                                            "from pg_stat_activity where datname = current_database() "
                                            "and pid <> pg_backend_pid() and backend_type = 'client backend' "
                                            "and application_name <> :self"),
                             {{QStringLiteral(":self"), applicationName()}}, 1000);
    // nullopt when the query fails.
    if (!rows)
        return std::nullopt;
    QStringList out;
    for (const auto &row : *rows) {
        const QString program = row.at(0).toText();
        const QString address = row.at(1).toText();
        // A program of the shop names its computer; another names its address.
        QString who = program.startsWith(QStringLiteral("salon ")) ? program.section(u' ', 1, 1) : address;
        if (who.isEmpty())
            who = program.isEmpty() ? QStringLiteral("本机的其他程序") : program;
        // Several sessions from the same computer are listed once.
        if (!out.contains(who))
            out << who;
    }
    return out;
}

} // namespace ServerAdmin
