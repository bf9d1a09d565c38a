// The main window's menu as one table. To put a new window into the program,
// give its row an action: `childWindow<TFsp1>()` for a child window,
// `modalDialog<TFdanwei1>()` for a dialog, or a lambda that prepares one (both
// helpers are in Umain1.h). Rows without an action are not shown. A folder
// may instead call MenuTable::setAction before the main window is created.
#include "menutable.h"

#include "Ugy1.h"
#include "admin/Ubeifen1.h"
#include "admin/Udanwei1.h"
#include "admin/Uhuifu1.h"
#include "admin/Uqingkong1.h"
#include "admin/Uqianyi1.h"
#include "admin/Usjksz1.h"
#include "admin/Uyasuo1.h"
#include "admin/Uyhsz1.h"
#include "Umain1.h"
#include "accounts/Ufkfx1.h"
#include "accounts/Uskfx1.h"
#include "accounts/Uszfx1.h"
#include "accounts/Uyyrb1.h"
#include "accounts/Uyffx1.h"
#include "accounts/Uysfx1.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "members/Uczfx1.h"
#include "members/Uduihuan1.h"
#include "members/Ukh1.h"
#include "records/Ughs1.h"
#include "records/Usp1.h"
#include "records/Uyg1.h"
#include "records/Uzp1.h"
#include "reports/Untoc1.h"
#include "sales/Utjxsd1.h"
#include "sales/Uxsfx1.h"
#include "sales/Uxsgl1.h"
#include "sales/Uxstj1.h"
#include "sales/Uxstj2.h"
#include "stock/Ucgfx1.h"
#include "stock/Ucgtj1.h"
#include "stock/Ukcfx1.h"
#include "stock/Urkfx1.h"

#include <QLabel>

namespace {

using Action = std::function<void(TFmain1 &)>;

// The stock list with what the session's operator may do there.
void openStockList(TFmain1 &m)
{
    // Reads the session each time the item is chosen, not when the table is built, so every
    // opening sees the current operator and flags.
    const Session &session = Session::current();
    TFkcfx1::Settings s;
    s.operatorName = session.operatorName();
    s.mayReset = session.stockReset();
    s.showPrices = session.stockPrices();
    // s is captured by value, so the factory builds the window from the settings read here
    // whenever openChild calls it.
    m.openChild<TFkcfx1>([s] { return new TFkcfx1(s); });
}

// The same constants fill the rows' group column and menuGroups(), so both hold identical strings.
const QString System = QStringLiteral("系统设置");
const QString Records = QStringLiteral("基本资料");
const QString Purchase = QStringLiteral("采购管理");
const QString Sales = QStringLiteral("消费管理");
const QString Finance = QStringLiteral("财务管理");

// Called only from rows(), on its first call.
std::vector<MenuRow> buildRows()
{
    // An empty action, used here for the top-level menu rows; MenuTable::setAction can give any
    // row one later.
    const Action none;
    // Rows keep display order rather than name order (N112 comes before N109), and each menu row
    // precedes its items.
    return {
        // name, caption, parent, permission group, action
        {"N1", "系统", "", "", none},
        {"N101", "店铺信息", "N1", System, [](TFmain1 &m) {
             // The dialog lives on the stack, and showShop runs after exec returns, whatever the
             // dialog's result.
             TFdanwei1 dialog(&m);
             Modal::exec(dialog);
             m.showShop();
         }},
        {"N102", "操作员与权限", "N1", System, modalDialog<TFyhsz1>()},
        {"N104", "清空数据库", "N1", System, modalDialog<TFqingkong1>()},
        {"N105", "备份数据库", "N1", "", modalDialog<TFbeifen1>()},
        {"N106", "恢复数据库", "N1", "", [](TFmain1 &m) {
             // Same pattern as N101: showShop follows the restore dialog whether or not a restore
             // was accepted.
             TFhuifu1 dialog(&m);
             Modal::exec(dialog);
             m.showShop();
         }},
        {"N107", "压缩数据库", "N1", "", modalDialog<TFyasuo1>()},
        {"N108", "数据库设置", "N1", System, modalDialog<TFsjksz1>()},
        {"N112", "迁移到服务器", "N1", System, [](TFmain1 &m) {
             // Reads the path through the global DM1, so the data module must be set before this
             // item is chosen.
             TFqianyi1 dialog(&m, DM1->ADOC1.path());
             Modal::exec(dialog);
         }},
        {"N109", "暂时离开系统", "N1", "", [](TFmain1 &m) { m.lockScreen(); }},
        {"N110", "更改我的密码", "N1", "", [](TFmain1 &m) { m.changeMyPassword(); }},
        {"N111", "退出", "N1", "", [](TFmain1 &m) { m.close(); }},

        {"N2", "资料", "", "", none},
        {"N201", "商品", "N2", Records, childWindow<TFsp1>()},
        {"N202", "厂商", "N2", Records, childWindow<TFghs1>()},
        {"N203", "会员", "N2", Records, childWindow<TFkh1>()},
        {"N204", "员工", "N2", Records, childWindow<TFyg1>()},
        {"N206", "赠品", "N2", Records, childWindow<TFzp1>()},

        {"N3", "业务", "", "", none},
        {"N301", "采购商品", "N3", Purchase, childWindow<TFcgfx1>()},
        {"N302", "会员消费", "N3", Sales, childWindow<TFtjxsd1>()},
        {"N303", "库存异动", "N3", Purchase, childWindow<TFrkfx1>()},
        {"N306", "积分兑换赠品", "N3", Sales, childWindow<TFduihuan1>()},

        {"N4", "查询统计", "", "", none},
        {"N401", "消费单据", "N4", Sales, childWindow<TFxsgl1>()},
        {"N402", "消费明细", "N4", Sales, childWindow<TFxsfx1>()},
        {"N403", "消费统计", "N4", Sales, childWindow<TFxstj1>()},
        {"N406", "采购统计", "N4", Purchase, childWindow<TFcgtj1>()},
        {"N407", "库存明细表", "N4", "", openStockList},

        {"N7", "财务", "", "", none},
        {"N710", "会员充款", "N7", Finance, childWindow<TFczfx1>()},
        {"N711", "员工提成", "N7", Finance, childWindow<TFxstj2>()},
        {"N701", "本店欠款（进货应付）", "N7", Finance, childWindow<TFyffx1>()},
        {"N702", "顾客欠款（消费应收）", "N7", Finance, childWindow<TFysfx1>()},
        {"N704", "本店还款（进货付款）", "N7", Finance, childWindow<TFfkfx1>()},
        {"N705", "顾客还款（消费收款）", "N7", Finance, childWindow<TFskfx1>()},
        {"N707", "其他费用（收入支出）", "N7", Finance, childWindow<TFszfx1>()},
        {"N712", "营业日报", "N7", Finance, childWindow<TFyyrb1>()},

        {"N8", "帮助", "", "", none},
        {"N801", "计算器", "N8", "", [](TFmain1 &m) { m.startCalculator(); }},
        {"N802", "金额大小写转换", "N8", "", childWindow<TFntoc1>()},
        {"N803", "使用说明", "N8", "", [](TFmain1 &m) { m.showManual(); }},
        {"N806", "显示业务导航图", "N8", "", [](TFmain1 &m) { m.showNavigationChart(); }},
        {"N810", "关于本软件", "N8", "", modalDialog<TFgy1>()},

        {"N10", "退出本软件", "", "", [](TFmain1 &m) { m.close(); }},
    };
}

} // namespace

std::vector<MenuRow> &MenuTable::rows()
{
    // Built from buildRows on the first call only; because rows() returns a mutable reference,
    // actions set later through setAction stay in this one table for every caller.
    static std::vector<MenuRow> table = buildRows();
    return table;
}

// A linear search; the returned pointer points into the static table and is null when no row has
// the name.
const MenuRow *MenuTable::row(const QString &name)
{
    for (const MenuRow &r : rows())
        if (r.name == name)
            return &r;
    return nullptr;
}

bool MenuTable::setAction(const QString &name, std::function<void(TFmain1 &)> action)
{
    // Only the first row with the name changes; the names in the table are all distinct.
    for (MenuRow &r : rows()) {
        if (r.name == name) {
            // The caller's function is moved in, replacing whatever action the row had, including
            // an empty one.
            r.action = std::move(action);
            return true;
        }
    }
    return false;
}

const std::vector<QString> &MenuTable::menuGroups()
{
    // Built once, in the order System, Records, Purchase, Sales, Finance.
    static const std::vector<QString> groups{System, Records, Purchase, Sales, Finance};
    return groups;
}
