// Print, export and import from the supplier, employee and gift lists: the
// report forms get their headings, fields and totals, the grids go to a
// spreadsheet, and an import refreshes the list.

#include "partnersfixture.h"

#include "records/Ughs1.h"
#include "records/Uyg1.h"
#include "records/Uzp1.h"
#include "reports/Udr1.h"
#include "reports/Udypreview1.h"
#include "reports/export.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace partners {
namespace {

using PartnerExchangeTest = PartnersTest;

// Each list prints through SB88 into the preview dialog. The heading is the danwei.mcdy value
// followed by the list's own title. The printed rows follow the grid's current sort, not the
// query's order. The gift total "7" is the sum of the two sl values, 3 + 4.
TEST_F(PartnerExchangeTest, PrintFillsTheListFormInTheGridsOrder)
{
    sql("update danwei set mcdy = '丽人坊'");
    // The settings are reloaded after the update, and the expected headings begin with the new
    // value.
    dm->reopenSettings();
    sql("insert into ghs (mc, lxr, lxdh, lxdz) values ('乙厂', '李', '2', '北京'), ('甲厂', '王', '1', '杭州')");
    sql("insert into zp (txm, ppgg, dw, sl, jfjs) values ('Z1', '毛巾', '条', :a, :b), ('Z2', '香皂', '块', :c, :d)",
        {{":a", Money::fromInt(3)}, {":b", Money::fromInt(50)}, {":c", Money::fromInt(4)}, {":d", Money::fromInt(20)}});

    struct Case
    {
        std::function<ListWindow *()> open;
        const char *heading;
        QStringList rowTexts; // what the first row prints, in the grid's order
        const char *total;    // "" for none
    };
    const Case cases[] = {
        {[] { return new TFghs1; }, "丽人坊厂商信息表", {"甲厂", "王", "1", "杭州"}, ""},
        {[] { return new TFzp1; }, "丽人坊赠品库存表", {"Z2", "香皂", "块", "4", "20"}, "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        std::unique_ptr<ListWindow> list(c.open());
        list->show();
        // Clicking the same title twice sorts the second column first ascending, then descending.
        list->grid()->sortByTitle(1); // by the second column, descending after ascending
        list->grid()->sortByTitle(1);
        Rpt::Rendered printed;
        // The handler keeps the rendered report and rejects, so the preview never prints anything.
        on("TFdyPreview1", [&](QDialog &d) {
            printed = static_cast<TFdyPreview1 &>(d).report();
            return int(QDialog::Rejected);
        });
        click(list.get(), "SB88");
        ASSERT_EQ(printed.pageCount(), 1);
        const QStringList texts = printed.pages[0].texts();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.heading))) << s(texts.join(u'|'));
        // The first row printed is the first row shown.
        const qsizetype at = texts.indexOf(c.rowTexts.first());
        ASSERT_GE(at, 0) << s(texts.join(u'|'));
        EXPECT_EQ(texts.mid(at, c.rowTexts.size()), c.rowTexts);
        // An empty total string marks a list without a total, so only the first character is
        // tested.
        if (*c.total) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.total))) << s(texts.join(u'|'));
        }
        // Nothing to print: the warning, no preview.
        shown.clear();
        Dataset &q = *list->dataset();
        // A condition no id meets leaves the query open but empty. This must give the warning and
        // no preview, so shown stays empty.
        q.setStatement(QStringLiteral("select * from %1 where id < 0").arg(q.table()));
        q.open();
        click(list.get(), "SB88");
        EXPECT_EQ(s(msgs.lastText()), "没有数据可打印，请先查询！");
        EXPECT_TRUE(shown.isEmpty());
    }
}

// For each list, SB99 writes one file, and its name begins with the window title and an
// underscore. A closed query gives its own warning, which differs from the empty-query warning of
// the print test, and writes no file.
TEST_F(PartnerExchangeTest, ExportWritesTheGridAsShown)
{
    QTemporaryDir dir;
    GridExport::setFolder(dir.path());
    QStringList opened;
    GridExport::setOpener([&](const QString &path) {
        // Only files are counted, so opened grows by exactly one per successful export, even when
        // the folder is opened as well.
        if (QFileInfo(path).isFile()) // the folder is opened too, as asked
            opened << path;
        return true;
    });
    sql("insert into yg (xm) values ('甲')");
    sql("insert into ghs (mc) values ('甲厂')");
    sql("insert into zp (ppgg) values ('毛巾')");
    const std::function<ListWindow *()> lists[] = {[] { return new TFyg1; }, [] { return new TFghs1; },
                                                   [] { return new TFzp1; }};
    const char *buttons[] = {"SB99", "SB99", "SB99"};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<ListWindow> list(lists[i]());
        click(list.get(), buttons[i]);
        ASSERT_EQ(opened.size(), i + 1);
        EXPECT_TRUE(QFileInfo(opened.last()).fileName().startsWith(list->windowTitle() + u'_'));
        // Closed query: the warning, no file.
        list->dataset()->close();
        click(list.get(), buttons[i]);
        EXPECT_EQ(s(msgs.lastText()), "数据表未打开，请先查询！");
        EXPECT_EQ(opened.size(), i + 1);
    }
}

// Each case builds a sheet in a QStandardItemModel, writes it with GridExport::writeXlsx, and
// imports it through the TFdr1 dialog. One existing row plus two imported rows gives 3 records. On
// the gift list, panel 2 then shows the sum of sl: 1 + 5 + 1.5 = 7.5.
TEST_F(PartnerExchangeTest, ImportAddsTheFileAndRefreshesTheList)
{
    QTemporaryDir dir;
    struct Case
    {
        std::function<ListWindow *()> open;
        const char *caption;
        QStringList header;
        QList<QStringList> rows;
        int panel;
        const char *panelAfter;
    };
    const Case cases[] = {
        {[] { return new TFghs1; }, "导入厂商资料",
         {"名称", "联系人", "联系方式", "传真号码", "联系地址", "邮政编码", "开户银行", "银行帐号", "备注"},
         {{"新厂一", "王", "", "", "", "310000", "", "", ""}, {"新厂二", "李", "", "", "", "", "", "", ""}}, 1, "3"},
        {[] { return new TFzp1; }, "导入赠品资料",
         {"编码", "赠品名称", "单位", "库存数量", "库存单价", "库存金额", "所需积分"},
         {{"Z9", "发圈", "个", "5", "2", "10", "8"}, {"Z8", "镜子", "面", "1.5", "4", "6", "20"}}, 2, "7.5"},
    };
    sql("insert into ghs (mc) values ('老厂')");
    sql("insert into zp (ppgg, sl) values ('老赠品', :s)", {{":s", Money::fromInt(1)}});
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QStandardItemModel sheet(int(c.rows.size()), int(c.header.size()));
        sheet.setHorizontalHeaderLabels(c.header);
        for (int r = 0; r < c.rows.size(); ++r)
            for (int col = 0; col < c.header.size(); ++col)
                sheet.setItem(r, col, new QStandardItem(c.rows[r][col]));
        QList<GridExport::Column> columns;
        for (int col = 0; col < c.header.size(); ++col)
            columns.append({col, c.header[col], col});
        const QString path = dir.filePath(QStringLiteral("in%1.xlsx").arg(++n));
        ASSERT_TRUE(GridExport::writeXlsx(path, sheet, columns));

        std::unique_ptr<ListWindow> list(c.open());
        list->show();
        // The file chooser is replaced, so SpeedButton2 picks the written file without showing a
        // file dialog; BitBtn1 then runs the import.
        TFdr1::setFileChooser([&](QWidget *, const QString &, const QString &) { return path; });
        on("TFdr1", [&](QDialog &d) {
            EXPECT_EQ(s(d.windowTitle()), c.caption);
            click(&d, "SpeedButton2");
            click(&d, "BitBtn1");
            return int(QDialog::Rejected);
        });
        click(list.get(), "SB33");
        EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("批量导入成功!\n新增 "))) << s(msgs.lastText());
        EXPECT_EQ(list->dataset()->recordCount(), 3);
        EXPECT_EQ(s(list->panelText(c.panel)), c.panelAfter);
        // The list shows the rows in id order again.
        EXPECT_EQ(list->dataset()->sql().simplified().endsWith(QStringLiteral("order by id")), true);
    }
}

} // namespace
} // namespace partners
