#include "tempdb.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString templatePath()
{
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

} // namespace

TempDb::TempDb()
{
    m_path = m_dir.filePath(QStringLiteral("REDIrid1.mdb"));
    QFile::copy(templatePath(), m_path);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_connection = std::make_unique<Connection>(m_path);
    if (!m_connection->open())
        ADD_FAILURE() << "cannot open the test database: " << m_connection->errorText().toStdString();
}
