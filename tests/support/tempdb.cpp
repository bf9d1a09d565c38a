/*
 * Builds a fresh shop database for each test, on either engine. On the file engine, one database
 * file is created per process in a static temporary folder and copied into each test's folder. On
 * the server engine, a template database is made once, named after the migration version and a
 * hash of the server schema, and each test's database is created from it with "create database ...
 * template". Every server statement uses a short-lived libpq connection to the "postgres"
 * maintenance database. Names carry the process id and a per-process counter so that parallel test
 * programs don't collide. TempDb opens its copy on construction and, on destruction, closes its
 * connection before any server databases are dropped.
 */
#include "tempdb.h"

#include "testengine.h"

#include "db/migrations.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// The windows of a test run on either engine show offscreen.
const bool offscreen = [] {
    // The platform is set only when the variable is empty, so a value given by the run is kept.
    // The lambda runs during static initialisation of this file.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

QString fileTemplate()
{
    // Function-local statics: the folder and the file live until the program exits, and the
    // database is created on the first call only. If creation fails, the failure is recorded in
    // whichever test asks first, and the same path is still returned to every caller.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("REDIrid1.mdb"));
        QString error;
        if (!Connection::createDatabase(p, &error))
            ADD_FAILURE() << "cannot create the test database: " << error.toStdString();
        return p;
    }();
    return path;
}

// Runs a statement on the test server's maintenance database; the error, or
// an empty text.
QString serverCommand(const QString &sql)
{
    // A new connection is made for each statement. PQconnectdb returns an object even when it
    // fails to connect, so PQfinish runs on both branches.
    PGconn *c = PQconnectdb(TestEngine::serverAddress(QStringLiteral("postgres")).toUtf8().constData());
    QString error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        // Both statuses count as success: commands such as "create database" report COMMAND_OK,
        // while a select reports TUPLES_OK.
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

QString uniqueName(const char *prefix)
{
    static std::atomic<int> serial{0};
    // For example, prefix "salon_test", pid 4242 and the third call in the process give
    // "salon_test_4242_3". The atomic counter keeps names apart across threads; the pid keeps them
    // apart across programs.
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(QCoreApplication::applicationPid()).arg(++serial);
}

// The server database every test's database is copied from: made once per
// schema (several test programs may race to make it; one wins).
QString serverTemplate()
{
    static const QString name = [] {
        // The name changes whenever the migration version or the server schema text changes, so a
        // template built for an older schema is never reused. The hash is written in hexadecimal.
        const QString n = QStringLiteral("salon_tpl_%1_%2")
                              .arg(Migrations::currentVersion())
                              .arg(qHash(Schema::createStatements(Schema::Dialect::Server).join(u';')), 0, 16);
        // The block raises only when no database has that name, so an empty error text means the
        // template already exists and is used as it stands.
        const QString exists = serverCommand(QStringLiteral("do $$ begin if not exists (select 1 from pg_database "
                                                            "where datname = '%1') then raise exception 'none'; "
                                                            "end if; end $$")
                                                 .arg(n));
        if (exists.isEmpty())
            return n;
        // The template is built under a unique name and renamed only once it is filled, so no
        // other program sees a half-built template under the final name.
        const QString build = uniqueName("salon_build");
        QString error = serverCommand(QStringLiteral("create database %1").arg(build));
        // createDatabase can fail without giving a text. A generic one is supplied so that the
        // check below still catches the failure.
        if (error.isEmpty() && !Connection::createDatabase(TestEngine::serverAddress(build), &error) && error.isEmpty())
            error = QStringLiteral("cannot fill the template");
        if (!error.isEmpty()) {
            ADD_FAILURE() << "cannot create the test template: " << error.toStdString();
            return n;
        }
        // The rename fails when another program already renamed its own build to this name. This
        // build is then dropped and that program's template is used.
        if (!serverCommand(QStringLiteral("alter database %1 rename to %2").arg(build, n)).isEmpty())
            serverCommand(QStringLiteral("drop database if exists %1").arg(build)); // another program won
        return n;
    }();
    return name;
}

} // namespace

namespace TestEngine {

bool server()
{
    return !qEnvironmentVariableIsEmpty("SALON_TEST_SERVER");
}

QString serverAddress(const QString &name)
{
    return QStringLiteral("postgresql:///%1?host=%2&user=postgres").arg(name, qEnvironmentVariable("SALON_TEST_SERVER"));
}

QString newServerDatabase()
{
    // On failure the address is still returned, so the test carries on and fails at its first use
    // of the database.
    const QString name = uniqueName("salon_test");
    const QString error = serverCommand(QStringLiteral("create database %1").arg(name));
    if (!error.isEmpty())
        ADD_FAILURE() << "cannot create a server database: " << error.toStdString();
    return serverAddress(name);
}

void dropServerDatabase(const QString &address)
{
    const QString name = address.section(u'/', 3).section(u'?', 0, 0);
    // With it, the databases a test made beside it: kept before a restore,
    // left by a check.
    QStringList names{name};
    PGconn *c = PQconnectdb(TestEngine::serverAddress(QStringLiteral("postgres")).toUtf8().constData());
    // The escaped underscore is literal in LIKE, so "salon_test_4242_3_x" matches while
    // "salon_test_4242_30" does not.
    const QByteArray pattern = (name + QStringLiteral("\\_%")).toUtf8();
    const char *values[] = {pattern.constData()};
    PGresult *r = PQexecParams(c, "select datname from pg_database where datname like $1", 1, nullptr, values, nullptr,
                               nullptr, 0);
    // If the query fails, the loop adds nothing and only the database itself is dropped.
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        names << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    for (const QString &n : names)
        serverCommand(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
}

QString newShopDatabase(const QString &folder)
{
    if (server()) {
        const QString name = uniqueName("salon_test");
        // The copy already holds the newest schema and the built-in rows, so no test runs
        // migrations itself.
        const QString error =
            serverCommand(QStringLiteral("create database %1 template %2").arg(name, serverTemplate()));
        if (!error.isEmpty())
            ADD_FAILURE() << "cannot create the test database: " << error.toStdString();
        return serverAddress(name);
    }
    const QString path = folder + QStringLiteral("/REDIrid1.mdb");
    QFile::copy(fileTemplate(), path);
    // The copy is given owner read and write permission so that the test can open it for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace TestEngine

TempDb::TempDb()
{
    // m_dir is declared before m_path and m_connection, so its folder already exists here. It is
    // destroyed last, after the connection.
    m_path = TestEngine::newShopDatabase(m_dir.path());
    m_connection = std::make_unique<Connection>(m_path);
    if (!m_connection->open())
        ADD_FAILURE() << "cannot open the test database: " << m_connection->errorText().toStdString();
}

TempDb::~TempDb()
{
    // The connection is closed first so that it is gone before the drop. A file database is
    // removed with m_dir's folder when m_dir is destroyed after this body.
    m_connection.reset();
    if (Connection::isServerSource(m_path))
        TestEngine::dropServerDatabase(m_path);
}
