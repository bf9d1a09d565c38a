/*
 * Holds the shop's table layout as one list, built on first use: each table has its fields, their
 * kinds and their grid titles. tables() and table() give read-only access to that list.
 * createStatements() walks it and emits one create table per table, each with a leading counter id
 * column, followed by every statement of the index list. A field's Kind decides its column type
 * here, and ServerEngine's learnAmounts() reads the same Kind to tell amount columns from other
 * integers.
 */
#include "schema.h"

#include <QHash>

namespace Schema {
namespace {

// One-letter aliases keep the field lists below to one line per field; they only name Kind values
// and are local to this file.
constexpr Kind T = Kind::Text;
constexpr Kind D = Kind::Date;
constexpr Kind N = Kind::Number;
constexpr Kind I = Kind::Integer;

// Each table entry is {name, grid title, fields} and each field is {name, kind, title}. The order
// of the fields is the order of the columns in the created table, after id.
std::vector<Table> makeTables()
{
    // Every table name and field name here is lower-case ASCII, which lookups by lower-cased name
    // rely on (shapeOf lowercases before calling table()). A field with an empty title, such as
    // yhmm or the syj columns, gets no grid column. Date fields go into the text branch of
    // createStatements(), so dates are stored as text; only Number and Integer fields get numeric
    // column types.
    return {
        {"yhsz", "操作员", {{"yhmc", T, "用户名称"}, {"yhmm", T, ""}}},
        {"quanxian", "权限", {{"yh", T, "用户名称"}, {"qx", T, "权限"}}},
        {"danwei",
         "店铺信息",
         {{"mczc", T, "店铺名称"},
          {"mcdy", T, "打印抬头"},
          {"lxr", T, "负责人"},
          {"dh", T, "电话"},
          {"cz", T, "传真"},
          {"dz", T, "地址"},
          {"bz1", T, "备注1"},
          {"bz2", T, "备注2"},
          {"dybz1", T, "销售单据脚注"},
          {"dybz2", T, "销售单据脚注"},
          {"dybz3", T, "销售小票脚注"},
          {"dybz4", T, "销售小票脚注"},
          {"dy", T, "打印机设置"},
          {"xpdk", T, "小票打印机端口"}}},
        {"lb", "商品类别", {{"lb", T, "商品类别"}}},
        {"dw", "计量单位", {{"dw", T, "计量单位"}}},
        {"rklx", "异动原因", {{"lx", T, "异动原因"}}},
        {"szxm", "收支项目", {{"lb", T, "类别"}, {"xm", T, "项目"}}},
        {"sp",
         "商品资料",
         {{"lb", T, "类别"},
          {"txm", T, "编码"},
          {"ppgg", T, "商品名称"},
          {"dw", T, "单位"},
          {"jj", N, "采购单价"},
          {"xj", N, "销售单价"},
          {"kcsl", N, "库存数量"},
          {"kcjg", N, "库存单价"},
          {"kcje", N, "库存金额"},
          {"slt", N, "数量提成"},
          {"jet", N, "金额提成"},
          {"jfjs", N, "积分基数"},
          {"ms", T, "描述"},
          {"bz", T, "备注"},
          {"ztbj", T, "打折标记"}}},
        {"ghs",
         "厂商资料",
         {{"mc", T, "名称"},
          {"lxr", T, "联系人"},
          {"lxdh", T, "联系方式"},
          {"lxcz", T, "传真号码"},
          {"lxdz", T, "联系地址"},
          {"yb", T, "邮政编码"},
          {"yhmc", T, "开户银行"},
          {"yhzh", T, "银行帐号"},
          {"bz", T, "备注"}}},
        {"yg",
         "员工资料",
         {{"xm", T, "姓名"},
          {"xb", T, "性别"},
          {"bm", T, "部门"},
          {"zw", T, "职务"},
          {"jbgz", N, "基本工资"},
          {"sfz", T, "身份证号"},
          {"dh", T, "电话"},
          {"dz", T, "住址"},
          {"bz", T, "备注"}}},
        {"zp",
         "赠品资料",
         {{"txm", T, "编码"},
          {"ppgg", T, "赠品名称"},
          {"dw", T, "单位"},
          {"sl", N, "库存数量"},
          {"jg", N, "库存单价"},
          {"je", N, "库存金额"},
          {"jfjs", N, "所需积分"}}},
        {"dj", "会员等级", {{"dj", T, "会员等级"}, {"zk", N, "会员折扣"}}},
        {"kh",
         "会员资料",
         {{"bm", T, "会员卡号"},
          {"mm", T, ""},
          {"mc", T, "会员姓名"},
          {"xb", T, "性别"},
          {"dj", T, "会员等级"},
          {"zk", N, "会员折扣"},
          {"ye", N, "卡内余额"},
          {"zxf", N, "总消费"},
          {"zjf", N, "总积分"},
          {"csrq", T, "出生日期"},
          {"lxdh", T, "联系方式"},
          {"lxdz", T, "联系地址"},
          {"bz", T, "备注"},
          {"kkrq", D, "开卡日期"},
          {"ztbj", T, "可用标记"}}},
        {"czfx",
         "会员充款",
         {{"rq", D, "日期"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"je", N, "充款金额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"},
          {"zs", N, "赠送金额"}}},
        // The shop's top-up bonus tiers: paid at least `je` gives `zs`.
        {"czzs", "充值赠送", {{"je", N, "充值满"}, {"zs", N, "赠送"}}},
        // The window layout each operator left: a window's size (`xm` empty)
        // and the widths of the columns dragged (`xm` the field).
        {"ckbj", "窗口布局", {{"yh", T, "操作员"}, {"ck", T, "窗口"}, {"xm", T, "列"}, {"kd", I, "宽度"}, {"gd", I, "高度"}}},
        {"duihuan",
         "积分兑换赠品",
         {{"rq", D, "日期"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"txm", T, "编码"},
          {"ppgg", T, "赠品名称"},
          {"dw", T, "单位"},
          {"sl", N, "数量"},
          {"jfjs", N, "扣分基数"},
          {"bcjf", N, "本次扣分"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"}}},
        {"xsglz",
         "会员消费单",
         {{"dh", T, "单号"},
          {"kdrq", D, "开单日期"},
          {"rq", D, "消费日期"},
          {"zhidan", T, "操作员"},
          {"jsr", T, "业务员"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"hjsl", N, "合计数量"},
          {"hjje", N, "合计金额"},
          {"bcjf", N, "本次积分"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"},
          {"ysje", N, "应收金额"},
          {"skzf", N, "刷卡支付"},
          {"xjzf", N, "现金支付"},
          // The till that has this held bill open (0: none).
          {"syj", I, ""}}},
        {"xsglc",
         "消费单明细",
         {{"dh", T, ""},
          {"bj", T, ""},
          {"lb", T, "类别"},
          {"txm", T, "编码"},
          {"ppgg", T, "消费项目"},
          {"dw", T, "单位"},
          {"zkbj", T, ""},
          {"sl", N, "数量"},
          {"yjg", N, ""},
          {"zk", N, ""},
          {"jg", N, "单价"},
          {"je", N, "金额"},
          {"jfjs", N, ""},
          {"bcjf", N, ""},
          {"cbjg", N, ""},
          {"cbje", N, ""},
          {"maoli", N, ""},
          // The till that wrote a pending line.
          {"syj", I, ""}}},
        {"xsfx",
         "会员消费明细",
         {{"dh", T, "单号"},
          {"rq", D, "日期"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"jsr", T, "业务员"},
          {"lb", T, "类别"},
          {"txm", T, "编码"},
          {"ppgg", T, "消费项目"},
          {"dw", T, "单位"},
          {"sl", N, "数量"},
          {"jg", N, "单价"},
          {"je", N, "金额"},
          {"cbjg", N, "成本价"},
          {"cbje", N, "成本额"},
          {"maoli", N, "毛利润"},
          {"bz", T, "备注"}}},
        {"xstj1",
         "销售统计表",
         {{"fenzu", T, "分组"},
          {"txm", T, "编码"},
          {"ppgg", T, "商品名称"},
          {"dw", T, "单位"},
          {"zsl", N, "数量"},
          {"zje", N, "金额"},
          {"zcb", N, "成本额"},
          {"zmaoli", N, "毛利润"}}},
        {"xstj2",
         "员工提成表",
         {{"yuangong", T, "员工"},
          {"sltc", N, "销售提成额"},
          {"jetc", N, "金额提成额"},
          {"ztc", N, "总提成额"}}},
        {"cgfx",
         "采购入库",
         {{"rq", D, "日期"},
          {"ghs", T, "厂商"},
          {"jsr", T, "经办人"},
          {"lb", T, "类别"},
          {"txm", T, "编码"},
          {"ppgg", T, "商品名称"},
          {"dw", T, "单位"},
          {"sl", N, "数量"},
          {"jg", N, "单价"},
          {"je", N, "金额"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"}}},
        {"cgtj1",
         "采购统计表",
         {{"fenzu", T, "分组"},
          {"txm", T, "编码"},
          {"ppgg", T, "商品名称"},
          {"dw", T, "单位"},
          {"zsl", N, "数量"},
          {"zje", N, "金额"}}},
        {"rkfx",
         "库存异动",
         {{"rq", D, "日期"},
          {"lx", T, "类型"},
          {"jsr", T, "经办人"},
          {"lb", T, "类别"},
          {"txm", T, "编码"},
          {"ppgg", T, "商品名称"},
          {"dw", T, "单位"},
          {"sl", N, "数量"},
          {"jg", N, "单价"},
          {"je", N, "金额"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"}}},
        {"yffx",
         "本店欠款",
         {{"dh", T, "单号"},
          {"kdrq", D, ""},
          {"rq", D, "日期"},
          {"ghs", T, "厂商"},
          {"qk", N, "应付金额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"}}},
        {"fkfx",
         "本店还款",
         {{"rq", D, "日期"},
          {"dh", T, "欠款单号"},
          {"ghs", T, "厂商"},
          {"je", N, "付款金额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"}}},
        {"ysfx",
         "顾客欠款",
         {{"dh", T, "单号"},
          {"kdrq", D, ""},
          {"rq", D, "日期"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"qk", N, "应收金额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"}}},
        {"skfx",
         "顾客还款",
         {{"rq", D, "日期"},
          {"dh", T, "欠款单号"},
          {"hybm", T, "会员卡号"},
          {"hymc", T, "会员姓名"},
          {"je", N, "收款金额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"},
          {"shbj", T, "审核"}}},
        {"szfx",
         "其他收支",
         {{"rq", D, "日期"},
          {"lb", T, "类别"},
          {"xm", T, "项目"},
          {"se", N, "收入额"},
          {"ze", N, "支出额"},
          {"jsr", T, "经办人"},
          {"bz", T, "备注"}}},
        // The member ledger: one line for every change of a member's balance,
        // points or total consumption, with the values after it.
        {"khls",
         "会员流水",
         {{"hyid", I, ""},
          {"hybm", T, "会员卡号"},
          {"sj", T, "时间"},
          {"czy", T, "操作员"},
          {"dh", T, "单号"},
          {"lx", T, "类型"},
          {"bdye", N, "余额变动"},
          {"bdzjf", N, "积分变动"},
          {"bdzxf", N, "消费变动"},
          {"ye", N, "卡内余额"},
          {"zjf", N, "总积分"},
          {"zxf", N, "总消费"}}},
        // The last counter issued per document kind and day ("yyyyMMdd").
        {"djjs", "单号计数", {{"zl", T, "种类"}, {"rq", T, "日期"}, {"js", I, "计数"}}},
        // A counter per table, raised by every commit that writes the table:
        // other programs on the same data see what changed.
        {"bgjs", "变更计数", {{"bm", T, "表"}, {"js", I, "计数"}}},
        // The programs running on this data: one row each while it runs.
        {"syj",
         "收银机",
         {{"jqm", T, "计算机"}, {"jc", I, "进程"}, {"czy", T, "操作员"}, {"kssj", T, "启动时间"}, {"zhsj", T, "最后在线"}}},
    };
}

// Every equality look-up and date range the windows make.
const char *const Indexes[] = {
    "create index ix_yhsz_yhmc on yhsz(yhmc)",
    "create index ix_quanxian_yh on quanxian(yh)",
    "create index ix_lb_lb on lb(lb)",
    "create index ix_dw_dw on dw(dw)",
    "create index ix_rklx_lx on rklx(lx)",
    "create index ix_szxm_xm on szxm(lb, xm)",
    "create index ix_sp_triple on sp(txm, ppgg, dw)",
    "create index ix_sp_lb on sp(lb)",
    "create index ix_ghs_mc on ghs(mc)",
    "create index ix_yg_xm on yg(xm)",
    "create index ix_zp_triple on zp(txm, ppgg, dw)",
    "create index ix_dj_dj on dj(dj)",
    "create index ix_kh_bm on kh(bm)",
    "create index ix_ckbj_yh on ckbj(yh, ck)",
    "create index ix_kh_kkrq on kh(kkrq)",
    "create index ix_czfx_rq on czfx(rq)",
    "create index ix_czfx_hybm on czfx(hybm)",
    "create index ix_duihuan_rq on duihuan(rq)",
    "create index ix_duihuan_hybm on duihuan(hybm)",
    // A bill, a receivable and a payable are known by their number alone.
    "create unique index ix_xsglz_dh on xsglz(dh)",
    "create index ix_xsglz_rq on xsglz(rq)",
    "create index ix_xsglz_kdrq on xsglz(kdrq)",
    "create index ix_xsglz_hybm on xsglz(hybm)",
    "create index ix_xsglc_dh on xsglc(dh, bj)",
    "create index ix_xsfx_dh on xsfx(dh)",
    "create index ix_xsfx_rq on xsfx(rq)",
    "create index ix_xsfx_hybm on xsfx(hybm)",
    // The statistics and the commission sum the lines from the index alone.
    "create index ix_xsfx_goods on xsfx(txm, ppgg, dw, jsr, sl, je, cbje, maoli)",
    "create index ix_cgfx_rq on cgfx(rq)",
    // The goods triple with the quantity and amount: the purchase statistics
    // sum from the index alone.
    "create index ix_cgfx_goods on cgfx(txm, ppgg, dw, sl, je)",
    "create index ix_rkfx_rq on rkfx(rq)",
    "create unique index ix_yffx_dh on yffx(dh)",
    "create index ix_yffx_kdrq on yffx(kdrq)",
    "create index ix_yffx_rq on yffx(rq)",
    "create index ix_yffx_ghs on yffx(ghs)",
    "create index ix_fkfx_dh on fkfx(dh)",
    "create index ix_fkfx_rq on fkfx(rq)",
    "create unique index ix_ysfx_dh on ysfx(dh)",
    "create index ix_ysfx_kdrq on ysfx(kdrq)",
    "create index ix_ysfx_rq on ysfx(rq)",
    "create index ix_ysfx_hybm on ysfx(hybm)",
    "create index ix_skfx_dh on skfx(dh)",
    "create index ix_skfx_rq on skfx(rq)",
    "create index ix_szfx_rq on szfx(rq)",
    "create index ix_khls_hyid on khls(hyid, id)",
    "create index ix_khls_sj on khls(sj)",
    "create unique index ix_djjs_zl on djjs(zl, rq)",
    "create unique index ix_bgjs_bm on bgjs(bm)",
    "create index ix_xsglc_syj on xsglc(syj, bj)",
};

} // namespace

// Used by table(), createStatements() and the server engine's amount lookup; every one of them
// sees the same entries.
const std::vector<Table> &tables()
{
    // The function-local static is initialised once, even when threads race for it. Its entries
    // are never changed afterwards, so pointers handed out by table() stay valid for the rest of
    // the program.
    static const std::vector<Table> all = makeTables();
    return all;
}

const Table *table(const QString &name)
{
    // A linear scan with an exact, case-sensitive comparison. table("sp") finds the goods table,
    // while "SP" or a table outside the schema, such as the server's version table sjbb, gives
    // nullptr.
    for (const Table &t : tables())
        if (t.name == name)
            return &t;
    // Callers use this null result to tell the shop's tables from scratch and engine tables.
    return nullptr;
}

// Produces the DDL as separate statements: all tables first, then the indexes, so every index
// names a table already created. Example for lb on the file: create table lb (id integer primary
// key autoincrement, lb text not null default ''). On the server the id is bigint generated by
// default as identity, and the text column also gets collate "C".
QStringList createStatements(Dialect dialect)
{
    // Only the two Dialect values exist, so anything but Server is treated as the file.
    const bool server = dialect == Dialect::Server;
    QStringList out;
    for (const Table &t : tables()) {
        // The counter id always comes first and is never listed in Table::fields.
        QStringList cols{server ? QStringLiteral("id bigint generated by default as identity primary key")
                                : QStringLiteral("id integer primary key autoincrement")};
        // Every column is not null with a default (0 or empty text), so an insert that names only
        // some fields still fills the rest. On the file, amounts use the declared type fixed4int,
        // so the engine can tell them from plain integers.
        for (const Field &f : t.fields) {
            // Numbers are the scaled integer of Money; the declared type tells
            // the engine to read them back as amounts.
            if (f.kind == Kind::Number)
                cols << f.name + (server ? QStringLiteral(" bigint not null default 0")
                                         : QStringLiteral(" fixed4int not null default 0"));
            else if (f.kind == Kind::Integer)
                cols << f.name + (server ? QStringLiteral(" bigint not null default 0")
                                         : QStringLiteral(" integer not null default 0"));
            else
                cols << f.name + (server ? QStringLiteral(" text collate \"C\" not null default ''")
                                         : QStringLiteral(" text not null default ''"));
        }
        // The table name is inserted unquoted, so it has to be a plain identifier, which every
        // schema name is. The columns are joined with ", ".
        out << QStringLiteral("create table %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
    }
    // The index texts are used as they are for both dialects. The unique ones on xsglz, yffx,
    // ysfx, djjs and bgjs make a second row with the same key fail.
    for (const char *ix : Indexes)
        out << QString::fromLatin1(ix);
    // The statements are only returned; running them, and in what transaction, is up to the
    // caller.
    return out;
}

const QStringList &permissionNames()
{
    // Seed::builtInRows grants these rights to the administrator in this order, one quanxian row
    // each. Rights are matched by this exact text, so a renamed entry no longer matches rows
    // already stored under the old name.
    static const QStringList names{"系统设置", "基本资料", "采购管理", "消费管理",
                                   "财务管理", "库存归零", "显示库存价格"};
    // A reference to the static list, valid for the rest of the program.
    return names;
}

} // namespace Schema
