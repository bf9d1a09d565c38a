// Where a shop's files live and how a new shop's folder is laid out.
#include "core/shopfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates any missing parent folders first. A failed open ends only this helper, not the calling
// test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Gives an empty array for a missing file, so a comparison with the expected content fails instead
// of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShopFolder, TheEnvironmentThenAProgramFolderHoldingADatabaseThenTheHomeFolder)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString withDb = root.filePath(QStringLiteral("laid-out"));
    const QString bare = root.filePath(QStringLiteral("usr/bin"));
    // Only withDb holds the database file; bare is an empty folder.
    writeFile(QDir(withDb).filePath(ShopFolder::databaseFileName()), "db");
    QDir().mkpath(bare);
    const QString home = root.filePath(QStringLiteral("home"));
    const QString chosenHome = root.filePath(QStringLiteral("elsewhere"));

    struct Case
    {
        const char *what;
        QString salonHome;
        QString programFolder;
        QString expected;
    };
    // The cases go in priority order. A non-empty SALON_HOME value wins. Next comes a program
    // folder that actually contains the database. Otherwise the choice is darudov-salon under the
    // home folder, including when the program folder does not exist.
    const Case cases[] = {
        {"SALON_HOME wins over everything", chosenHome, withDb, chosenHome},
        {"a program folder holding a database is the shop's", {}, withDb, withDb},
        {"an installed program uses the home folder", {}, bare, QDir(home).filePath(QStringLiteral("darudov-salon"))},
        {"a folder without a database is not taken", {}, root.filePath(QStringLiteral("missing")),
         QDir(home).filePath(QStringLiteral("darudov-salon"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The expected path is cleaned because choose gives a cleaned path.
        EXPECT_EQ(ShopFolder::choose(c.salonHome, c.programFolder, home), QDir::cleanPath(c.expected));
    }
}

TEST(ShopFolder, ReadOnlyFilesLieInShareBesideTheProgramWhereverItIsUnpacked)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    QDir().mkpath(root.filePath(QStringLiteral("usr/bin")));
    QDir().mkpath(root.filePath(QStringLiteral("usr/share/darudov-salon")));
    // With <root>/usr/bin as the program folder, the read-only folder is the sibling
    // <root>/usr/share/darudov-salon.
    EXPECT_EQ(ShopFolder::dataFolderFor(root.filePath(QStringLiteral("usr/bin"))),
              root.filePath(QStringLiteral("usr/share/darudov-salon")));

    // Run where it was built: the sources' files, which hold the templates.
    const QString sources = ShopFolder::dataFolderFor(root.filePath(QStringLiteral("build")));
    ASSERT_FALSE(sources.isEmpty());
    EXPECT_FALSE(sources.startsWith(dir.path()));
    EXPECT_FALSE(QDir(QDir(sources).filePath(QStringLiteral("templates"))).entryList({QStringLiteral("*.xls")}).isEmpty());
}

// Each test gets a data folder holding two templates and a shop path that does not exist yet.
class PrepareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = QDir(dir.path()).filePath(QStringLiteral("share"));
        writeFile(data + QStringLiteral("/templates/会员资料.xls"), "members template");
        writeFile(data + QStringLiteral("/templates/商品资料.xls"), "goods template");
        shop = QDir(dir.path()).filePath(QStringLiteral("home/darudov-salon"));
    }

    bool prepare(QString *error)
    {
        // The creator records each database path it is asked for and writes a placeholder file, so
        // tests can count how many databases were created.
        return ShopFolder::prepare(shop, data, [this](const QString &path, QString *) {
            created << path;
            writeFile(path, "new database");
            return true;
        }, error);
    }

    // Path inside the shop folder.
    QString in(const QString &name) const { return QDir(shop).filePath(name); }

    QTemporaryDir dir;
    QString data;
    QString shop;
    // Paths the creator was called with, in call order.
    QStringList created;
};

TEST_F(PrepareTest, ANewShopGetsItsFoldersTemplatesAndDatabase)
{
    QString error;
    ASSERT_TRUE(prepare(&error)) << error.toStdString();
    // A new shop gets exactly one database, REDIrid1.mdb. It also gets a 数据备份库 backup folder and
    // the templates copied into 数据导入模版.
    EXPECT_EQ(created, QStringList{in(QStringLiteral("REDIrid1.mdb"))});
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("数据备份库"))).isDir());
    EXPECT_EQ(readFile(in(QStringLiteral("数据导入模版/会员资料.xls"))), "members template");
    EXPECT_EQ(readFile(in(QStringLiteral("数据导入模版/商品资料.xls"))), "goods template");

    // The next start finds the shop as it left it.
    ASSERT_TRUE(prepare(&error));
    // The second call finds the database and does not create another one.
    EXPECT_EQ(created.size(), 1);
}

TEST_F(PrepareTest, AShopOnADatabaseServerGetsItsFoldersButNoDatabaseFile)
{
    QString error;
    // An empty creator means no database file is wanted, but folders and templates are still laid
    // out.
    ASSERT_TRUE(ShopFolder::prepare(shop, data, {}, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("REDIrid1.mdb"))));
    EXPECT_EQ(readFile(in(QStringLiteral("数据导入模版/会员资料.xls"))), "members template");
}

TEST_F(PrepareTest, AShopsOwnFilesAreNeverReplaced)
{
    // The existing database and a template the shop has filled in must keep their content.
    writeFile(in(QStringLiteral("REDIrid1.mdb")), "the shop's data");
    writeFile(in(QStringLiteral("数据导入模版/会员资料.xls")), "filled in by the shop");
    QString error;
    ASSERT_TRUE(prepare(&error)) << error.toStdString();
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(readFile(in(QStringLiteral("REDIrid1.mdb"))), "the shop's data");
    EXPECT_EQ(readFile(in(QStringLiteral("数据导入模版/会员资料.xls"))), "filled in by the shop");
    // A template the shop lacks is added.
    EXPECT_EQ(readFile(in(QStringLiteral("数据导入模版/商品资料.xls"))), "goods template");
}

TEST_F(PrepareTest, AShopWhoseDatabaseIsGoneButHasBackupsGetsNoEmptyDatabase)
{
    // Even without a database, a backup in the backup folder stops prepare from creating an empty
    // one.
    writeFile(in(QStringLiteral("数据备份库/ZUD20240501.bak")), "a backup");
    QString error;
    ASSERT_TRUE(prepare(&error)) << error.toStdString();
    EXPECT_TRUE(created.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("REDIrid1.mdb"))));
}

TEST_F(PrepareTest, AFolderThatCannotBeMadeOrADatabaseThatCannotBeWrittenIsSaid)
{
    // A file where the folder should be.
    writeFile(QDir(dir.path()).filePath(QStringLiteral("home/file")), "x");
    // A regular file occupies a parent of the shop path, so the folder cannot be made. The creator
    // is never reached.
    shop = QDir(dir.path()).filePath(QStringLiteral("home/file/darudov-salon"));
    QString error;
    EXPECT_FALSE(prepare(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法建立文件夹"))) << error.toStdString();
    EXPECT_TRUE(created.isEmpty());

    shop = QDir(dir.path()).filePath(QStringLiteral("other"));
    error.clear();
    // A creator that fails makes prepare fail, and the creator's own error text reaches the
    // caller.
    EXPECT_FALSE(ShopFolder::prepare(shop, data, [](const QString &, QString *e) {
        *e = QStringLiteral("disk full");
        return false;
    }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("disk full"))) << error.toStdString();
}

} // namespace
