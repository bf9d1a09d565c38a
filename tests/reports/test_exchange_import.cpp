/*
 * Checks BatchImport, the spreadsheet import behind the TFdr1 dialog, against a fresh TempDb for
 * each test, with DM1 pointing at that database's TDM1. Spreadsheets are built with libxlsxwriter
 * in a temporary folder, or taken from the shipped templates and data files beside the test. Each
 * one goes to importFile with a mark such as ghs, kh, sp or zp, and the Result counts rows added,
 * skipped and unnamed. The tables are then read back through column() as joined strings and
 * compared. The dialog tests swap the file chooser for a lambda and catch every message box in
 * MsgRecorder, so no user is needed.
 */
#include "db/datamodule.h"
#include "reports/Udr1.h"
#include "reports/import.h"
#include "reports/receiptprint.h"
#include "support/msgrecorder.h"
#include "support/tempdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// The folder of this test source (given by the build, so it holds wherever the
// build runs).
const QString Here = QStringLiteral(QT_TESTCASE_SOURCEDIR);
// Templates live two folders up under assets/templates, resolved against the test source folder
// rather than the working directory.
QString templateFile(const QString &name) { return Here + QStringLiteral("/../../assets/templates/") + name; }
QString dataFile(const QString &name) { return Here + QStringLiteral("/data/") + name; }

// A test spreadsheet: text cells from QString, number cells from double,
// nothing for an invalid QVariant.
void writeXlsx(const QString &path, const QList<QList<QVariant>> &rows, const char *sheetName = "Sheet1")
{
    // Each call overwrites path, and nothing reaches the disk until workbook_close at the end.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // Only a QVariant holding a double becomes a number cell, so a number given as text,
            // such as "38.5", reaches the importer as a string cell.
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
            else if (v.isValid())
                worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
        }
    // ASSERT in a void helper only returns from writeXlsx; the calling test carries on and fails
    // later, when the file can't be read.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Header rows in the form the importer expects for the ghs, sp and kh marks; tests copy and trim
// them to build bad headers.
const QList<QVariant> SupplierHeader = {"名称", "联系人", "联系方式", "传真号码", "联系地址", "邮政编码", "开户银行", "银行帐号", "备注"};
const QList<QVariant> GoodsHeader = {"类别", "编码", "商品名称", "单位", "采购单价", "销售单价", "库存数量", "库存单价",
                                     "库存金额", "数量提成", "金额提成", "积分基数", "描述", "备注", "打折标记"};
const QList<QVariant> MemberHeader = {"会员卡号", "会员姓名", "性别", "会员等级", "会员折扣", "卡内余额", "总消费",
                                      "总积分", "出生日期", "联系方式", "联系地址", "备注", "开卡日期", "可用标记"};

class ImportTest : public ::testing::Test
{
protected:
    // DM1 is pointed at this fixture's module so that code reading the global sees the temp
    // database; the assertion stops the test if that database didn't open.
    void SetUp() override
    {
        ASSERT_TRUE(dm.isReady()) << dm.errorText().toStdString();
        DM1 = &dm;
    }
    // Resetting DM1 and the chooser keeps one test's module or lambda from reaching the next test.
    void TearDown() override
    {
        DM1 = nullptr;
        TFdr1::setFileChooser({});
    }
    qint64 count(const QString &table)
    {
        // table is pasted into the SQL, so callers pass only fixed table names.
        return dm.ADOC1.scalar(QStringLiteral("select count(*) from ") + table)->toInteger();
    }
    QString file(const QString &name) { return dir.filePath(name); }
    // Returns the first column of every row as text, so queries join their fields with || and a
    // whole row compares as one string.
    QStringList column(const QString &sql)
    {
        Dataset q(dm.ADOC1, QString());
        q.setStatement(sql);
        // EXPECT rather than ASSERT: a failing query yields an empty list, and the comparison then
        // fails with the SQL error shown beside it.
        EXPECT_TRUE(q.open()) << q.lastError().toStdString();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, 0).toText();
        return out;
    }

    // Member order matters: db is built before dm, which opens db.path(), and on destruction dm
    // goes before db.
    TempDb db;
    TDM1 dm{db.path()};
    QTemporaryDir dir;
    MsgRecorder messages;
};

TEST_F(ImportTest, EachShippedTemplateImportsItsSampleRow)
{
    const struct
    {
        QString mark, file, check, expected;
    } cases[] = {
        {"ghs", "厂商资料.xls", "select mc || '|' || lxdh || '|' || yhzh from ghs",
         "示例美发用品有限公司|13800000000|6222000000000000000"},
        {"kh", "会员资料.xls", "select bm || '|' || mc || '|' || zk || '|' || ye || '|' || csrq from kh where bm <> '0'",
         "1001|李四|9000|1000000|19900101"},
        {"sp", "商品资料.xls", "select txm || '|' || ppgg || '|' || xj || '|' || kcje || '|' || jfjs from sp",
         "6901234567890|洗发水500ml|380000|2000000|1000"},
        {"zp", "赠品资料.xls", "select txm || '|' || ppgg || '|' || sl || '|' || jfjs from zp", "ZP001|精美毛巾|100000|1000000"},
    };
    // Each shipped template holds exactly one sample row. The check query joins the fields that
    // row must set, and numbers come out scaled by 10000 (kh discount 9000, balance 1000000). The
    // kh query leaves out card '0', which the database already has.
    for (const auto &c : cases) {
        const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, c.mark, templateFile(c.file));
        EXPECT_TRUE(r.ok) << c.mark.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.added, 1) << c.mark.toStdString();
        EXPECT_EQ(column(c.check), QStringList{c.expected}) << c.mark.toStdString();
        // section(u'/', -2) keeps the last two path parts, the template folder and the file name.
        EXPECT_EQ(BatchImport::templatePath(c.mark).section(u'/', -2), QStringLiteral("数据导入模版/") + c.file);
    }
}

TEST_F(ImportTest, SuppliersWithKnownNamesAreSkipped)
{
    // A supplier that already exists, to show a known name is skipped rather than updated: its
    // contact stays 老张.
    ASSERT_TRUE(dm.ADOC1.exec("insert into ghs (mc, lxr) values ('甲公司', '老张')"));
    // The rows cover a known name, a new name, a missing name, a repeat within the file, a blank
    // row, and a number cell in the phone column.
    writeXlsx(file("s.xlsx"), {SupplierHeader,
                               {"甲公司", "新联系人"},
                               {"乙公司", "小李", "13900000000"},
                               {QVariant(), "没有名称的行"},
                               {"乙公司", "重复"},
                               {},
                               {"丙公司", QVariant(), 12345678.0}});
    const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "ghs", file("s.xlsx"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Trace: 乙公司 and 丙公司 are added; 甲公司 and the second 乙公司 are skipped; the nameless row counts as
    // unnamed; the blank row counts nowhere.
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.skipped, 2); // 甲公司 known, 乙公司 a second time
    EXPECT_EQ(r.unnamed, 1);
    // The third clause appears only when unnamed is nonzero; compare the two-clause summary in the
    // next test.
    EXPECT_EQ(BatchImport::summary(r), QStringLiteral("新增 2 条，已有而跳过 2 条，缺少名称或卡号而跳过 1 条。"));
    // The number cell 12345678.0 is stored as the text 12345678, with no decimal part.
    EXPECT_EQ(column("select mc || ':' || lxr || ':' || lxdh from ghs order by id"),
              (QStringList{"甲公司:老张:", "乙公司:小李:13900000000", "丙公司::12345678"}));
}

TEST_F(ImportTest, MembersWithKnownCardNumbersAreSkipped)
{
    // Card "0" already exists in the fresh database as 默认顾客 with discount 10000. The 1002 card is
    // a number cell and still arrives as the text 1002.
    writeXlsx(file("m.xlsx"), {MemberHeader,
                               {"0", "冒名顾客", "男", "无卡顾客", 1.0},
                               {1002.0, "赵六", "女", "金卡会员", 0.85, 100.5, QVariant(), 12.0, "19900102"}});
    const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "kh", file("m.xlsx"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(BatchImport::summary(r), QStringLiteral("新增 1 条，已有而跳过 1 条。"));
    // Numbers are stored as ten-thousandths: discount 0.85 → 8500, balance 100.5 → 1005000, points
    // 12 → 120000. The empty 总消费 cell becomes 0, and row "0" keeps its existing name and values.
    EXPECT_EQ(column("select bm || ':' || mc || ':' || zk || ':' || ye || ':' || zxf || ':' || zjf || ':' || csrq from kh order by id"),
              (QStringList{"0:默认顾客:10000:0:0:0:", "1002:赵六:8500:1005000:0:120000:19900102"}));
}

TEST_F(ImportTest, EveryImportedMemberOpensItsLedgerInTheImportsTransaction)
{
    writeXlsx(file("m.xlsx"), {MemberHeader,
                               {"0", "冒名顾客", "男", "无卡顾客", 1.0, 99.0},
                               {"1002", "赵六", "女", "金卡会员", 0.85, 100.5, 30.0, 12.0},
                               {"1003", "钱七", "男", "金卡会员", 0.85}});
    // The fourth argument is the operator written into the czy field of each ledger line.
    const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "kh", file("m.xlsx"), "店长");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // One line "导入" per member added, with the member's id and values; the
    // skipped card "0" keeps its one opening line.
    EXPECT_EQ(column("select l.hybm || ':' || l.czy || ':' || l.lx || ':' || l.bdye || ':' || l.bdzxf || ':' || "
                     "l.bdzjf || ':' || l.ye || ':' || l.zxf || ':' || l.zjf from khls l join kh k on k.id = l.hyid "
                     "order by l.id"),
                (QStringList{"0::期初:0:0:0:0:0:0", "1002:店长:导入:1005000:300000:120000:1005000:300000:120000",
                             "1003:店长:导入:0:0:0:0:0:0"}));

    // A failing ledger line fails the whole file.
    ASSERT_TRUE(dm.ADOC1.exec("create trigger no_lines before insert on khls begin select raise(abort, 'disk gone'); end"));
    // The trigger makes every khls insert abort. The count of 0 for card 2001 then shows that the
    // kh insert rolled back with it, so member and ledger rows share one transaction.
    writeXlsx(file("m2.xlsx"), {MemberHeader, {"2001", "孙八"}});
    const BatchImport::Result failed = BatchImport::importFile(dm.ADOC1, "kh", file("m2.xlsx"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains("disk gone")) << failed.error.toStdString();
    EXPECT_EQ(column("select count(*) from kh where bm = '2001'"), QStringList{"0"});
}

TEST_F(ImportTest, GoodsImportedTwiceAreAddedTwice)
{
    // "38.5" is a text cell and is still parsed as a number. 剪发 has no stock cell, so its kcsl
    // comes out 0.
    writeXlsx(file("g.xlsx"), {GoodsHeader,
                               {"洗护", "001", "洗发水", "瓶", 20.0, "38.5", 10.0},
                               {"服务类", "002", "剪发", "次", 0.0, 30.0}});
    // This mark has no skip by code, so the second pass adds both rows again.
    for (int i = 0; i < 2; ++i) {
        const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "sp", file("g.xlsx"));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.added, 2);
    }
    // Trace: 38.5 → 385000, 30 → 300000 and stock 10 → 100000, in all four rows.
    EXPECT_EQ(column("select txm || ':' || xj || ':' || kcsl from sp order by id"),
              (QStringList{"001:385000:100000", "002:300000:0", "001:385000:100000", "002:300000:0"}));
    // A category the shop had not named joins the category table, once.
    EXPECT_EQ(column("select lb || ':' || count(*) from lb where lb in ('洗护', '服务类') group by lb order by lb"),
              (QStringList{"服务类:1", "洗护:1"}));
}

TEST_F(ImportTest, AFileThatFailsAnywhereAddsNothing)
{
    // A goods header without 单位, so the importer must refuse the file for a missing column.
    QList<QVariant> noUnit = GoodsHeader;
    noUnit.removeAt(3);
    // These files start with a good row before the bad one; the zero counts at the end show that a
    // bad later row also drops the earlier rows.
    writeXlsx(file("text_in_number.xlsx"), {GoodsHeader, {"洗护", "001", "洗发水", "瓶", 20.0}, {"洗护", "002", "护发素", "瓶", "二十"}});
    writeXlsx(file("overflow.xlsx"), {GoodsHeader, {"洗护", "001", "洗发水", "瓶", 20.0}, {"洗护", "002", "护发素", "瓶", 1e20}});
    writeXlsx(file("overflow_text.xlsx"), {GoodsHeader, {"洗护", "001", "洗发水", "瓶", "99999999999999999"}});
    writeXlsx(file("missing_column.xlsx"), {noUnit, {"洗护", "001", "洗发水", 20.0}});
    // Comma-separated text under an .xls name, so the extension alone must not get it read as a
    // spreadsheet.
    QFile text(file("not_a_spreadsheet.xls"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("类别,编码\n洗护,001\n");
    text.close();
    const QString empty = file("empty.xlsx");
    // Opening for writing creates a zero-byte file; the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);

    const struct
    {
        QString mark, path;
    } cases[] = {
        {"sp", file("text_in_number.xlsx")},
        {"sp", file("overflow.xlsx")},
        {"sp", file("overflow_text.xlsx")},
        {"sp", file("missing_column.xlsx")},
        {"sp", file("not_a_spreadsheet.xls")},
        {"sp", empty},
        {"sp", file("no_such_file.xls")},
        {"zp", dataFile("zp_text_in_number.xls")},
        {"ghs", dataFile("no_sheet1.xls")},
        {"ghs", templateFile("商品资料.xls")}, // the wrong template: no column 名称
    };
    // Each case only needs a failure with some error text; the exact wording is checked in
    // ARefusalNamesTheRowTheColumnAndTheReason.
    for (const auto &c : cases) {
        const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, c.mark, c.path);
        EXPECT_FALSE(r.ok) << c.path.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << c.path.toStdString();
    }
    // Checked once after all cases, so a row leaked by any case into sp, zp or ghs fails here.
    EXPECT_EQ(count("sp"), 0);
    EXPECT_EQ(count("zp"), 0);
    EXPECT_EQ(count("ghs"), 0);
}

TEST_F(ImportTest, ReadsXlsxStringsNumbersAndDates)
{
    // Inline strings, shared strings with rich runs, dates and numbers, as
    // another spreadsheet program writes them.
    lxw_workbook *book = workbook_new(QFile::encodeName(file("d.xlsx")).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "开卡日期", nullptr);
    // lxw_datetime fields are year, month, day, hour, minute, second.
    lxw_datetime dt = {2026, 3, 8, 0, 0, 0};
    worksheet_write_datetime(sheet, 1, 0, &dt, date);
    worksheet_write_number(sheet, 1, 1, 1e-05, nullptr); // written as "1e-05"
    lxw_rich_string_tuple a = {bold, const_cast<char *>("金")};
    lxw_rich_string_tuple b = {nullptr, const_cast<char *>("卡")};
    lxw_rich_string_tuple *parts[] = {&a, &b, nullptr};
    // Two runs, one of them bold, in one cell; the reader must join them into 金卡 and drop the
    // formatting.
    worksheet_write_rich_string(sheet, 1, 2, parts, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    QString error;
    const auto s = BatchImport::readSheet(file("d.xlsx"), &error);
    ASSERT_TRUE(s) << error.toStdString();
    ASSERT_EQ(s->rowCount(), 2);
    // Only filled cells count: the one header cell plus three data cells.
    ASSERT_EQ(s->cellCount(), 4);
    // The date-formatted cell comes back as Kind::Date with ISO text, not as its serial number.
    EXPECT_EQ(s->cell(1, 0).kind, BatchImport::Cell::Kind::Date);
    EXPECT_EQ(s->cell(1, 0).text, QStringLiteral("2026-03-08"));
    // The exponent form written by the library must read back as plain decimal text.
    EXPECT_EQ(s->cell(1, 1).text, QStringLiteral("0.00001"));
    EXPECT_EQ(s->cell(1, 2).text, QStringLiteral("金卡"));
}

TEST_F(ImportTest, ReadsXlsxInlineStrings)
{
    // In constant-memory mode the writer puts strings inline in the sheet.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file("inline.xlsx")).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    const char *header[] = {"编码", "赠品名称", "单位", "库存数量", "库存单价", "库存金额", "所需积分"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    // Only columns 0, 1, 3 and 6 are filled; 单位 stays empty and ends up as an empty dw.
    worksheet_write_string(sheet, 1, 0, "ZP9", nullptr);
    worksheet_write_string(sheet, 1, 1, "发夹", nullptr);
    worksheet_write_number(sheet, 1, 3, 3, nullptr);
    worksheet_write_number(sheet, 1, 6, 50, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "zp", file("inline.xlsx"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Numbers scale by 10000: stock 3 → 30000, points 50 → 500000.
    EXPECT_EQ(column("select txm || ':' || ppgg || ':' || dw || ':' || sl || ':' || jfjs from zp"),
              QStringList{"ZP9:发夹::30000:500000"});
}

TEST_F(ImportTest, ShopSettingsComeFromTheOpenSettingsRow)
{
    // Read from the settings row of the fresh TempDb, so the expected texts are that database's
    // values.
    const ReceiptPrint::ShopSettings s = ReceiptPrint::shopSettings();
    EXPECT_EQ(s.mode, QStringLiteral("不打印"));
    EXPECT_EQ(s.heading, QStringLiteral("示例美容美发店"));
    EXPECT_EQ(s.receiptFooter1, QStringLiteral("谢谢惠顾，欢迎再次光临！"));
}

// --- the dialog -----------------------------------------------------------

class ImportDialogTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // prepare takes the mark and a refresh callback. The callback counts its calls and records
        // AQghs1's row count, or -1 if it is closed; -2 therefore means the callback never ran.
        dialog.prepare(QStringLiteral("ghs"), [this] {
            ++refreshed;
            rowsAtRefresh = dm.AQghs1.isOpen() ? dm.AQghs1.recordCount() : -1;
        });
        dialog.show();
        edit2 = dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"));
        importButton = dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        ASSERT_TRUE(edit2 && importButton);
        // The lambda stands in for the file dialog: it records caption and filter and returns
        // whatever the test put in chosen, which may be empty.
        TFdr1::setFileChooser([this](QWidget *, const QString &caption, const QString &filter) {
            chooserCaption = caption + u'|' + filter;
            return chosen;
        });
    }

    TFdr1 dialog;
    // Widgets are found by object name, so renaming them breaks these tests.
    QLineEdit *edit2 = nullptr;
    QPushButton *importButton = nullptr;
    int refreshed = 0;
    int rowsAtRefresh = -2;
    QString chosen;
    QString chooserCaption;
};

TEST_F(ImportDialogTest, PreparedForTheOpener)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("导入厂商资料"));
    // The mark is held as the text property of the widget named ST.
    EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("ST"))->property("text").toString(), QStringLiteral("ghs"));
    auto *edit1 = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    EXPECT_TRUE(edit1->isReadOnly());
    EXPECT_TRUE(edit1->text().endsWith(QStringLiteral("/数据导入模版/厂商资料.xls")));
    EXPECT_EQ(dialog.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->toolTip(), QStringLiteral("打开模版"));
    EXPECT_EQ(dialog.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->toolTip(), QStringLiteral("选择文件"));
    EXPECT_TRUE(edit2->text().isEmpty());
    // Saves a picture of the shown dialog to the temp folder for checking by eye; nothing compares
    // it.
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("TFdr1.png")));
}

TEST_F(ImportDialogTest, EmptySourceIsRefused)
{
    // Blanks only: the dialog treats the text as empty and refuses before any import or refresh.
    edit2->setText(QStringLiteral("   "));
    importButton->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("导入源文件不可为空！")});
    EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Information);
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ImportDialogTest, EnterChoosesAFileThenImportsIt)
{
    writeXlsx(file("s.xlsx"), {SupplierHeader, {"乙公司"}, {"丙公司"}});
    chosen = file("s.xlsx");
    edit2->setFocus();
    // Return on an empty field opens the chooser instead of importing.
    QTest::keyClick(edit2, Qt::Key_Return); // empty: choose a file
    EXPECT_EQ(chooserCaption, QStringLiteral("选择正确的源文件|Excel文件(*.xls *.xlsx)"));
    EXPECT_EQ(edit2->text(), chosen);
    EXPECT_EQ(refreshed, 0);

    QTest::keyClick(edit2, Qt::Key_Return); // filled: import
    // No unnamed clause in the summary, because both rows have names.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("批量导入成功!\n新增 2 条，已有而跳过 0 条。")});
    EXPECT_EQ(refreshed, 1);
    // Refresh runs after the import has committed, so AQghs1 already holds both new rows.
    EXPECT_EQ(rowsAtRefresh, 2);
    // After the refresh AQghs1 holds the plain select over the whole table.
    EXPECT_EQ(dm.AQghs1.sql(), QStringLiteral("select * from ghs"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ImportDialogTest, FailureKeepsTheDialogOpenAndStillRefreshes)
{
    ASSERT_TRUE(dm.ADOC1.exec("insert into ghs (mc) values ('甲公司')"));
    // no_sheet1.xls lacks the 联系人 and 联系方式 header columns, so the ghs import fails on row 1.
    edit2->setText(dataFile("no_sheet1.xls"));
    importButton->click();
    // The reason comes on a second line.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("批量导入失败!\n第1行（标题行）缺少列“联系人”、“联系方式”")))
        << messages.lastText().toStdString();
    EXPECT_EQ(messages.messages[0].icon, Msg::Icon::Warning);
    // The refresh runs on failure too, and sees only the row inserted above.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(rowsAtRefresh, 1);
    EXPECT_TRUE(dialog.isVisible());

    // Another file can be chosen and imported.
    writeXlsx(file("s.xlsx"), {SupplierHeader, {"乙公司"}});
    chosen = file("s.xlsx");
    // SpeedButton2 runs the chooser, which fills Edit2 with chosen without importing.
    dialog.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    importButton->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("批量导入成功!\n新增 1 条，已有而跳过 0 条。"));
    // 甲公司 plus the newly imported 乙公司.
    EXPECT_EQ(rowsAtRefresh, 2);
}

} // namespace

namespace {

// --- files as users make them ---------------------------------------------

TEST_F(ImportTest, FilesWrittenByLibreOfficeCalcImportWithTheirCodesAndDates)
{
    // Calc names the sheet after the file ("会员资料"), writes codes and
    // telephones typed as numbers as number cells, and ISO dates as date cells.
    const struct
    {
        QString mark, file, check;
        // Cards and phones typed as numbers must come out as plain digit strings. The expected
        // rows show csrq in compact form and kkrq with dashes.
        QStringList expected;
    } cases[] = {
        {"kh", "members", "select bm || '|' || lxdh || '|' || csrq || '|' || kkrq || '|' || zk || '|' || zxf from kh where bm <> '0' order by id",
         {"1001|13812345678|19900315|2026-01-05|8500|12005000", "20260002|13900001111|19881201|2026-02-28|10000|0"}},
        {"ghs", "suppliers", "select mc || '|' || lxdh || '|' || lxcz || '|' || yb from ghs",
         {"丽人美发用品公司|13800000001|2088886666|510000"}},
        {"sp", "goods", "select txm || '|' || ppgg || '|' || xj || '|' || ztbj from sp order by id",
         {"6901234567892|洗发水500ml|385000|打折", "2001|剪发|300000|不打折"}},
        {"zp", "gifts", "select txm || '|' || ppgg || '|' || jfjs from zp", {"1001|精美毛巾|1000000"}},
    };
    // Each of the four cases runs once for the .xlsx export and once for the .xls export of the
    // same data.
    for (const QString &ext : {QStringLiteral(".xlsx"), QStringLiteral(".xls")}) {
        for (const auto &c : cases) {
            SCOPED_TRACE((c.file + ext).toStdString());
            const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, c.mark, dataFile("calc/" + c.file + ext));
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(column(c.check), c.expected);
            // Clears the rows just imported, keeping card "0", so the next file starts from the
            // fresh state; target(mark)->table gives the table behind the mark.
            ASSERT_TRUE(dm.ADOC1.exec("delete from " + BatchImport::target(c.mark)->table
                                      + (c.mark == "kh" ? QStringLiteral(" where bm <> '0'") : QString())));
        }
    }
}

TEST_F(ImportTest, AnyFirstSheetIsReadWhenThereIsNoSheet1)
{
    // A Python library names its sheet "Sheet"; a workbook in another
    // language has its own name. "Sheet1" wins where it exists.
    writeXlsx(file("python.xlsx"), {SupplierHeader, {"甲公司"}}, "Sheet");
    ASSERT_TRUE(BatchImport::importFile(dm.ADOC1, "ghs", file("python.xlsx")).ok);

    lxw_workbook *book = workbook_new(QFile::encodeName(file("two.xlsx")).constData());
    // The first sheet, 说明, has only a 名称 header. Had it been read instead of Sheet1, the missing
    // columns would fail the import and the ok check.
    worksheet_write_string(workbook_add_worksheet(book, "说明"), 0, 0, "名称", nullptr);
    lxw_worksheet *sheet1 = workbook_add_worksheet(book, "Sheet1");
    for (int c = 0; c < SupplierHeader.size(); ++c)
        worksheet_write_string(sheet1, 0, lxw_col_t(c), SupplierHeader[c].toString().toUtf8().constData(), nullptr);
    worksheet_write_string(sheet1, 1, 0, "乙公司", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ASSERT_TRUE(BatchImport::importFile(dm.ADOC1, "ghs", file("two.xlsx")).ok);
    EXPECT_EQ(column("select mc from ghs order by id"), (QStringList{"甲公司", "乙公司"}));
}

TEST_F(ImportTest, ARefusalNamesTheRowTheColumnAndTheReason)
{
    // The header is written cell by cell so that the one date cell can carry a date format.
    lxw_workbook *book = workbook_new(QFile::encodeName(file("date_in_number.xlsx")).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < GoodsHeader.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), GoodsHeader[c].toString().toUtf8().constData(), nullptr);
    // Row index 1 holds only a code; the date goes in row index 3, column 5.
    worksheet_write_string(sheet, 1, 1, "001", nullptr);
    lxw_datetime dt = {2026, 3, 8, 0, 0, 0};
    worksheet_write_datetime(sheet, 3, 5, &dt, date);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    writeXlsx(file("text_in_number.xlsx"), {GoodsHeader, {"洗护", "001", "洗发水", "瓶", "二十"}});
    // Three empty rows push the bad number down to row index 4.
    writeXlsx(file("too_big.xlsx"), {GoodsHeader, {}, {}, {}, {"洗护", "001", "洗发水", "瓶", 1e20}});

    const struct
    {
        QString file, error;
    } cases[] = {
        {"date_in_number.xlsx", "第4行“销售单价”：应为数字，却是日期2026-03-08"},
        {"text_in_number.xlsx", "第2行“采购单价”：“二十”不是数字"},
        {"too_big.xlsx", "第5行“采购单价”：数字“100000000000000000000”太大"},
    };
    // Row numbers count the header as row 1 and count empty rows too: index 3 is 第4行 and index 4
    // is 第5行. Columns are named from the header, so column 5 reads 销售单价.
    for (const auto &c : cases) {
        const BatchImport::Result r = BatchImport::importFile(dm.ADOC1, "sp", file(c.file));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error) << r.error.toStdString();
    }
    EXPECT_EQ(count("sp"), 0);
}

} // namespace
