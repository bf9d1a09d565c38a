/*
 * A list window of the members whose birthday falls on one chosen day among the next five, backed
 * by the shared query DM1->AQkh1. Each day button reruns that query through showDay, binding
 * today's date and the button's day offset, and ST1 names the day shown. The first show loads the
 * day after tomorrow. Print and export both work on what the list holds.
 */
#include "Utixing1.h"

#include "birthdays.h"

#include "core/clock.h"
#include "db/datamodule.h"
#include "reports/export.h"
#include "reports/reportforms.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

namespace {

// One day button: its object name, caption, offset in days from today (0 is today), and the text
// ST1 shows for it.
struct DayButton
{
    const char *name;
    const char *caption;
    int day;
    const char *text;
};

// In toolbar order; the other buttons sit between them.
const DayButton DayButtons[] = {
    {"SB55", "后天生日", 2, "后天生日的会员"},
    {"SB66", "明天生日", 1, "明天生日的会员"},
    {"SB77", "今天生日", 0, "今天生日的会员"},
    {"SB33", "第五天生日", 4, "第五天生日的会员"},
    {"SB44", "第四天生日", 3, "第四天生日的会员"},
};

} // namespace

TFtixing1::TFtixing1(QWidget *parent) : ListWindow(&DM1->AQkh1, parent)
{
    setObjectName(QStringLiteral("TFtixing1"));
    setWindowTitle(QStringLiteral("5天内会员生日提醒"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(p);
    resize(sizeHint());

    // The offset is copied into the lambda, so each button keeps its own day.
    auto addDay = [this](const DayButton &b) {
        const int day = b.day;
        connect(addButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption)), &QToolButton::clicked, this,
                [this, day] { showDay(day); });
    };
    // Buttons are added in toolbar order, which is why the array is not in day order: SB55, SB66,
    // SB77, then print, export and close, then SB33 and SB44.
    addDay(DayButtons[0]);
    addDay(DayButtons[1]);
    addDay(DayButtons[2]);
    connect(addButton(QStringLiteral("SB88"), QStringLiteral("打印")), &QToolButton::clicked, this,
            &TFtixing1::printList);
    connect(addButton(QStringLiteral("SB99"), QStringLiteral("导出")), &QToolButton::clicked, this,
            &TFtixing1::exportGrid);
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"));
    addDay(DayButtons[3]);
    addDay(DayButtons[4]);
    // ST1 starts empty; showDay fills it with the text of the day shown.
    ST1 = addLegend(QString());
    ST1->setObjectName(QStringLiteral("ST1"));

    const auto col = [](const char *field, const char *title, Qt::Alignment align = {}) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), align};
    };
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    grid()->setColumns({
        col("bm", "会员卡号", centre), col("mc", "会员姓名"), col("xb", "性别", centre), col("dj", "会员等级", centre),
        col("zk", "会员折扣"), col("ye", "卡内余额"), col("zxf", "总消费"), col("zjf", "总积分"),
        col("csrq", "出生日期", centre), col("lxdh", "联系方式"), col("lxdz", "联系地址"), col("bz", "备注"),
        col("kkrq", "开卡日期", centre), col("ztbj", "可用标记", Qt::AlignRight | Qt::AlignVCenter),
    });
    // Rows whose ztbj column reads 不可用 are drawn in red.
    grid()->setRowStyle(RowStyles::redWhen([](const Dataset &ds, int row) {
        return RowStyles::textIs(ds, row, QStringLiteral("ztbj"), QStringLiteral("不可用"));
    }));
    setPanels(4, {80, 80, 80});
    if (auto *p0 = statusBar()->findChild<QLabel *>(QStringLiteral("Panel0")))
        p0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setPanelText(0, QStringLiteral("记录数："));
    setPanelText(3, QStringLiteral("默认显示后天生日的会员"));
}

void TFtixing1::showEvent(QShowEvent *event)
{
    ListWindow::showEvent(event);
    // m_shown makes the default load happen on the first show only, so a later show keeps the day
    // that was chosen.
    if (m_shown)
        return;
    m_shown = true;
    // Day 2 is the day after tomorrow, which matches the note in panel 3.
    showDay(2);
}

void TFtixing1::showDay(int k)
{
    // An offset with no matching button leaves ST1's text unchanged.
    for (const DayButton &b : DayButtons)
        if (b.day == k)
            ST1->setText(QString::fromUtf8(b.text));
    Dataset &q = DM1->AQkh1;
    // The query is closed before its statement changes and opened again afterwards; panel 1 reads
    // the record count before thaw.
    q.freeze();
    q.close();
    // Binds today's date and k. For example, k = 1 lists members born on tomorrow's day.
    q.setStatement(Birthdays::dayStatement(), Birthdays::dayBindings(Clock::today(), k));
    q.open();
    setPanelText(1, QString::number(q.recordCount()));
    q.thaw();
}

void TFtixing1::printList()
{
    // Printing needs rows in the list; requireRows is given the message for an empty one.
    if (!requireRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ReportForms::preview(ReportForms::Caller::TFtixing1, *dataset(), {}, this);
}

void TFtixing1::exportGrid()
{
    // The list exports as it stands, without the open check.
    GridExport::exportGrid(this, *grid(), windowTitle());
}
