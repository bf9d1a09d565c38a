/*
 * Tests GridExport, which writes a view's visible columns to an .xlsx file in a set folder under a
 * timestamped name, reports where the file went through Msg, and opens it through a replaceable
 * opener. The files are read back with BatchImport::readSheet and, for styles, as raw zip parts
 * through libzip. The fixture pins the clock so file names are predictable. It also builds a
 * four-column model whose column 2 is hidden in the view, and installs an opener that records
 * paths and returns openerWorks. TearDown clears the folder, the opener and the clock, so later
 * tests get the defaults.
 */
#include "core/clock.h"
#include "reports/export.h"
#include "reports/import.h"
#include "support/msgrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

using BatchImport::Cell;

// One part of an .xlsx file as text.
QString zipPart(const QString &file, const char *part)
{
    // The file is opened read-only. A part that cannot be found, or a zip that fails to open,
    // gives an empty string.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    // The stat gives the part's uncompressed size, so the whole part is read in one zip_fread.
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, part, 0);
        data.resize(qsizetype(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return QString::fromUtf8(data);
}

class GridExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder does not exist at set-up. The exports below must still put their files in it,
        // and WriteFailureIsReported puts a file at this path to block it.
        GridExport::setFolder(dir.filePath(QStringLiteral("文档")));
        GridExport::setOpener([this](const QString &path) {
            opened << path;
            return openerWorks;
        });
        // The pinned time gives the "_20261212_090507" suffix expected in file names.
        Clock::pin(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));

        model.setColumnCount(4);
        model.setHorizontalHeaderLabels({"会员卡号", "会员姓名", "密码", "卡内余额"});
        // The leading zero, the spaces around the name and the negative balance test that cells
        // are written as trimmed text and never as numbers.
        const QStringList rows[] = {{"0012", "  李四 ", "secret", "100.5"}, {"1001", "王五", "x", "-3"}};
        for (const QStringList &r : rows) {
            QList<QStandardItem *> items;
            for (const QString &v : r)
                items << new QStandardItem(v);
            model.appendRow(items);
        }
        view.setModel(&model);
        // The hidden column keeps its position in the sheet but has no cells, so column C stays
        // empty.
        view.setColumnHidden(2, true);
    }
    void TearDown() override
    {
        GridExport::setFolder({});
        GridExport::setOpener({});
        Clock::pin({});
    }

    QTemporaryDir dir;
    QStandardItemModel model;
    QTableView view;
    QStringList opened;
    bool openerWorks = true;
    MsgRecorder messages;
};

TEST_F(GridExportTest, VisibleColumnsAtTheirPositionsAsTrimmedText)
{
    // Answering No to the folder question means only the file itself is opened.
    messages.answers = {Msg::Answer::No};
    const QString path = GridExport::exportGrid(nullptr, model, view, QStringLiteral("会员资料"));
    // The name is the title, an underscore, and the pinned date and time as yyyyMMdd_HHmmss.
    EXPECT_EQ(path, QDir(dir.filePath(QStringLiteral("文档"))).filePath(QStringLiteral("会员资料_20261212_090507.xlsx")));
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("已导出到：") + QDir::toNativeSeparators(path)
                                            + QStringLiteral("\n\n要打开所在的文件夹吗？")});

    QString error;
    const auto sheet = BatchImport::readSheet(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    const QList<QStringList> expected = {{"会员卡号", "会员姓名", "", "卡内余额"},
                                         {"0012", "李四", "", "100.5"},
                                         {"1001", "王五", "", "-3"}};
    ASSERT_EQ(sheet->rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 4; ++c) {
            const Cell cell = sheet->cell(r, c);
            EXPECT_EQ(cell.text, expected[r][c]) << r << "," << c;
            // Every value is a text cell, the hidden column has none.
            EXPECT_EQ(cell.kind, c == 2 ? Cell::Kind::Empty : Cell::Kind::Text) << r << "," << c;
        }
    }
    // The cells and their columns carry the text number format (built-in 49, "@").
    const QString styles = zipPart(path, "xl/styles.xml");
    const QString sheetXml = zipPart(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(styles.contains(QStringLiteral("numFmtId=\"49\""))) << styles.toStdString();
    // Each <c> element must carry style 1. There are 9 of them: 3 rows times the 3 visible
    // columns. Likewise there are three <col> elements, one per visible column.
    const auto cells = QRegularExpression(QStringLiteral("<c r=\"[A-Z]+\\d+\"([^>]*)>")).globalMatch(sheetXml);
    int count = 0;
    for (auto it = cells; it.hasNext(); ++count)
        EXPECT_TRUE(it.next().captured(1).contains(QStringLiteral("s=\"1\"")));
    EXPECT_EQ(count, 9);
    EXPECT_EQ(sheetXml.count(QStringLiteral("<col ")), 3);
}

// After writing, the operator is told where the file went and whether it
// opened, and may open its folder.
TEST_F(GridExportTest, TheOperatorIsToldWhereTheFileWent)
{
    // fileOpens and folderOpens set what the opener returns for the file and for its folder. A
    // file that fails to open turns the icon into a warning and adds the not-opened text. The
    // folder is opened only on Yes, and a failing folder opening adds a second message.
    struct Case
    {
        bool fileOpens;
        Msg::Answer answer;
        bool folderOpens;
        Msg::Icon icon;
        bool saysNotOpened;
        int folderOpenings;
        const char *after; // the message after the first, if any
    };
    const Case cases[] = {
        {true, Msg::Answer::Yes, true, Msg::Icon::Information, false, 1, nullptr},
        {false, Msg::Answer::No, true, Msg::Icon::Warning, true, 0, nullptr},
        {false, Msg::Answer::Yes, true, Msg::Icon::Warning, true, 1, nullptr},
        {true, Msg::Answer::Yes, false, Msg::Icon::Information, false, 1, "无法打开文件夹："},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileOpens << int(c.answer) << c.folderOpens);
        messages.clear();
        messages.answers = {c.answer};
        opened.clear();
        GridExport::setOpener([&](const QString &path) {
            opened << path;
            // The opener tells the folder from the file by checking whether the path is a
            // directory.
            return QFileInfo(path).isDir() ? c.folderOpens : c.fileOpens;
        });
        const QString path = GridExport::exportGrid(nullptr, model, view, QStringLiteral("会员资料"));
        ASSERT_TRUE(QFile::exists(path));
        ASSERT_FALSE(messages.messages.empty());
        const Msg::Message &m = messages.messages.front();
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, Msg::Buttons::YesNo);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("已导出到：") + QDir::toNativeSeparators(path))) << m.text.toStdString();
        EXPECT_EQ(m.text.contains(QStringLiteral("没有打开")), c.saysNotOpened) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QStringLiteral("不可导出")));
        // Openings of the folder are counted by the file's absolute directory path. The file
        // itself must always be the first path opened.
        EXPECT_EQ(opened.count(QFileInfo(path).absolutePath()), c.folderOpenings);
        EXPECT_EQ(opened.first(), path);
        ASSERT_EQ(messages.messages.size(), c.after ? 2u : 1u);
        if (c.after) {
            EXPECT_TRUE(messages.lastText().startsWith(QString::fromUtf8(c.after)));
        }
    }
}

// The desktop's opener is asked through its exit status: one that finds no
// program for the file fails the opening (it says so only on its console).
TEST_F(GridExportTest, TheDesktopOpenerFailingIsSeen)
{
    // With no opener set, openFile uses the desktop's xdg-open, found through PATH. A script of
    // that name is put first in PATH; it logs its argument and exits with the given status. PATH
    // is restored right after the call.
    GridExport::setOpener({});
    const QByteArray oldPath = qgetenv("PATH");
    const QString file = dir.filePath(QStringLiteral("a.xlsx"));
    const QString log = dir.filePath(QStringLiteral("opened.txt"));
    // Status 3 must count as a failed opening and 0 as a success. In both cases the log shows the
    // script received the file path.
    for (const int status : {3, 0}) {
        SCOPED_TRACE(status);
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(log).arg(status).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
        const bool opened = GridExport::openFile(file);
        qputenv("PATH", oldPath);
        EXPECT_EQ(opened, status == 0);
        QFile seen(log);
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(seen.readAll()).trimmed(), file);
    }
}

TEST_F(GridExportTest, WriteFailureIsReported)
{
    // A file with the folder's name makes writing fail. The export then returns an empty path,
    // shows one information message and never calls the opener.
    QFile blocker(dir.filePath(QStringLiteral("文档")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_TRUE(GridExport::exportGrid(nullptr, model, view, QStringLiteral("会员资料")).isEmpty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("数据导出失败！"));
    EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Information);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GridExportTest, SecondExportInTheSameSecondGetsItsOwnFile)
{
    // The slash in the title becomes an underscore in the file name. Both exports fall in the same
    // pinned second, so the second must still get a name of its own, and both files must exist.
    const QString first = GridExport::exportGrid(nullptr, model, view, QStringLiteral("应收/欠款"));
    const QString second = GridExport::exportGrid(nullptr, view, QStringLiteral("应收/欠款"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFile::exists(first) && QFile::exists(second));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("应收_欠款_")));
}

} // namespace
