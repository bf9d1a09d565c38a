#include "migrations.h"

#include "connection.h"
#include "dataset.h"
#include "core/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <cstdio>

namespace Migrations {
namespace {

bool runAll(Connection &c, std::initializer_list<const char *> statements)
{
    for (const char *s : statements)
        if (!c.exec(QString::fromUtf8(s)))
            return false;
    return true;
}

// Step 2. A consumption bill, a receivable and a payable are known by their
// number alone: lines, receipts and payments find them by it. A file that
// already holds one number twice is refused by name, not guessed at.
bool uniqueDocumentNumbers(Connection &c, QString *refusal)
{
    struct Numbered
    {
        const char *table;
        const char *title;
        const char *dropIndex;
        const char *createIndex;
    };
    const Numbered tables[] = {
        {"xsglz", "会员消费单", "drop index if exists ix_xsglz_dh", "create unique index ix_xsglz_dh on xsglz(dh)"},
        {"ysfx", "顾客欠款", "drop index if exists ix_ysfx_dh", "create unique index ix_ysfx_dh on ysfx(dh)"},
        {"yffx", "本店欠款", "drop index if exists ix_yffx_dh", "create unique index ix_yffx_dh on yffx(dh)"},
    };
    for (const Numbered &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const auto twice = c.scalar(
            QStringLiteral("select dh from %1 group by dh having count(*) > 1 order by dh limit 1").arg(table));
        if (!twice)
            return false;
        if (!twice->isNull()) {
            const QString dh = twice->toText();
            const auto n = c.scalar(QStringLiteral("select count(*) from %1 where dh = :dh").arg(table), {{":dh", dh}});
            *refusal = QStringLiteral("数据文件无法升级：%1（%2）中单号“%3”的单据有 %4 张，单号应当唯一。"
                                      "数据文件没有任何改动，请联系软件供应商处理！")
                           .arg(QString::fromUtf8(t.title), table, dh)
                           .arg(n ? n->toInteger() : 2);
            return false;
        }
        if (!runAll(c, {t.dropIndex, t.createIndex}))
            return false;
    }
    return true;
}

// Step 3. The member ledger, with one opening line "期初" per member holding
// the member's values as they stand, so that the ledger explains every
// member from here on.
bool memberLedger(Connection &c, QString *)
{
    if (!runAll(c,
                {"create table khls (id integer primary key autoincrement, hyid integer not null default 0, "
                 "hybm text not null default '', sj text not null default '', czy text not null default '', "
                 "dh text not null default '', lx text not null default '', bdye fixed4int not null default 0, "
                 "bdzjf fixed4int not null default 0, bdzxf fixed4int not null default 0, "
                 "ye fixed4int not null default 0, zjf fixed4int not null default 0, "
                 "zxf fixed4int not null default 0)",
                 "create index ix_khls_hyid on khls(hyid, id)",
                 "create index ix_khls_sj on khls(sj)"}))
        return false;
    return c.exec(QStringLiteral("insert into khls (hyid, hybm, sj, czy, dh, lx, bdye, bdzjf, bdzxf, ye, zjf, zxf) "
                                 "select id, bm, :sj, '', '', '期初', ye, zjf, zxf, ye, zjf, zxf from kh order by id"),
                  {{":sj", Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
}

// Step 4. Top-up bonus: a top-up keeps its bonus `zs` apart from the amount
// paid `je`, and the shop's bonus tiers live in `czzs` (paid at least `je`
// gives the bonus `zs`); a file has none until the shop sets them.
bool topUpBonus(Connection &c, QString *)
{
    return runAll(c, {"alter table czfx add column zs fixed4int not null default 0",
                      "create table czzs (id integer primary key autoincrement, je fixed4int not null default 0, "
                      "zs fixed4int not null default 0)"});
}

// Step 5. The device of the text receipt printer is a shop setting; empty
// means the first parallel port.
bool receiptPort(Connection &c, QString *)
{
    return c.exec(QStringLiteral("alter table danwei add column xpdk text not null default ''"));
}

// Step 6. The consumption statistics and the commission read the posted
// lines by goods triple and employee from one index that holds every column
// they sum, instead of sorting the whole table.
bool salesStatisticsIndex(Connection &c, QString *)
{
    return runAll(c, {"create index ix_xsfx_goods on xsfx(txm, ppgg, dw, jsr, sl, je, cbje, maoli)"});
}

// Step 7. The purchase statistics read the purchase lines by goods triple
// from one index that holds the quantities and amounts they sum, instead of
// visiting every row; the index replaces the triple's own.
bool purchaseStatisticsIndex(Connection &c, QString *)
{
    return runAll(c, {"drop index if exists ix_cgfx_triple",
                      "create index ix_cgfx_goods on cgfx(txm, ppgg, dw, sl, je)"});
}

// Step 8. The window layout each operator left: a window's size (`xm` empty)
// and the widths of the grid columns the operator dragged (`xm` the field).
bool windowLayouts(Connection &c, QString *)
{
    return runAll(c, {"create table ckbj (id integer primary key autoincrement, yh text not null default '', "
                      "ck text not null default '', xm text not null default '', "
                      "kd integer not null default 0, gd integer not null default 0)",
                      "create index ix_ckbj_yh on ckbj(yh, ck)"});
}

// Step 9. Several programs on the same data. Document numbers come from a
// counter per kind and day, seeded here from the numbers already in the file
// (by the day inside each number, so rows without an issuing date count too);
// a counter per table tells other programs what a commit changed; running
// programs announce themselves in `syj`; a pending bill line carries the till
// that wrote it and a held bill the till that has it open.
bool severalTills(Connection &c, QString *)
{
    if (!runAll(c, {"create table djjs (id integer primary key autoincrement, zl text not null default '', "
                    "rq text not null default '', js integer not null default 0)",
                    "create unique index ix_djjs_zl on djjs(zl, rq)",
                    "create table bgjs (id integer primary key autoincrement, bm text not null default '', "
                    "js integer not null default 0)",
                    "create unique index ix_bgjs_bm on bgjs(bm)",
                    "create table syj (id integer primary key autoincrement, jqm text not null default '', "
                    "jc integer not null default 0, czy text not null default '', kssj text not null default '', "
                    "zhsj text not null default '')",
                    "alter table xsglz add column syj integer not null default 0",
                    "alter table xsglc add column syj integer not null default 0",
                    "create index ix_xsglc_syj on xsglc(syj, bj)"}))
        return false;
    // The greatest counter of every kind and day among the stored numbers.
    QHash<QPair<QString, QString>, int> last;
    const char *const sources[] = {"select dh from xsglz", "select dh from ysfx", "select dh from yffx"};
    for (const char *sql : sources) {
        Dataset q(c, QString());
        if (!q.setStatement(QString::fromLatin1(sql)) || !q.open())
            return false;
        const int col = q.columnIndex(QStringLiteral("dh"));
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString dh = q.valueAt(r, col).toText();
            if (dh.size() != 14)
                continue;
            const QString kind = dh.left(2), day = dh.mid(2, 8);
            bool digits = false;
            const int n = dh.mid(10, 4).toInt(&digits);
            if (!digits || (kind != u"XS" && kind != u"YS" && kind != u"YF"))
                continue;
            int &m = last[{kind, day}];
            m = std::max(m, n);
        }
    }
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        if (!c.exec(QStringLiteral("insert into djjs (zl, rq, js) values (:zl, :rq, :js)"),
                    {{":zl", it.key().first}, {":rq", it.key().second}, {":js", qint64(it.value())}}))
            return false;
    return true;
}

// Copies the file whole into the backup folder beside it; the copy's path,
// or empty with `error`.
QString writeBackup(const QString &path, int version, QString *error)
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.mkpath(BackupFolder)) {
        *error = QStringLiteral("无法建立文件夹“%1”").arg(dir.filePath(BackupFolder));
        return {};
    }
    dir.cd(BackupFolder);
    const QString name = QStringLiteral("%1-升级前-v%2-%3")
                             .arg(info.completeBaseName())
                             .arg(version)
                             .arg(Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")));
    QString target = dir.filePath(name + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = dir.filePath(QStringLiteral("%1-%2.bak").arg(name).arg(n));
    if (!QFile::copy(path, target) || QFileInfo(target).size() != info.size()) {
        QFile::remove(target);
        *error = QStringLiteral("无法写入“%1”").arg(target);
        return {};
    }
    return target;
}

} // namespace

// The steps, in order. When two pieces of work each add a step, the one that
// lands later takes the next number. A step never changes once released:
// a later change of the same table is a step of its own.
const std::vector<Step> &steps()
{
    static const std::vector<Step> all = {
        // Version 1: the schema of the first release; its files carry 0.
        {2, "单号唯一：xsglz、ysfx、yffx 的 dh", uniqueDocumentNumbers},
        {3, "会员流水 khls，每位会员一行期初", memberLedger},
        {4, "充值赠送：czfx 的 zs，赠送档次 czzs", topUpBonus},
        {5, "小票打印机端口 danwei.xpdk", receiptPort},
        {6, "消费统计索引 ix_xsfx_goods", salesStatisticsIndex},
        {7, "采购统计索引 ix_cgfx_goods", purchaseStatisticsIndex},
        {8, "窗口布局 ckbj：每位操作员的窗口大小和列宽", windowLayouts},
        {9, "多台收银机：单号计数 djjs、变更计数 bgjs、收银机 syj，明细和挂单的收银机", severalTills},
    };
    return all;
}

int currentVersion()
{
    return steps().empty() ? 1 : steps().back().version;
}

int fileVersion(Connection &c)
{
    const int v = c.schemaVersion();
    if (v < 0)
        return -1;
    return std::max(1, v);
}

QString tooNewText()
{
    return QStringLiteral("数据文件的版本比本软件新，请使用新版本的软件打开！");
}

Result upgrade(Connection &c)
{
    Result r;
    const int from = fileVersion(c);
    if (from < 0) {
        r.message = QStringLiteral("无法读取数据文件的版本：") + c.errorText();
        return r;
    }
    r.from = from;
    if (from > currentVersion()) {
        r.status = Status::TooNew;
        r.message = tooNewText();
        return r;
    }
    if (from == currentVersion()) {
        r.status = Status::Current;
        return r;
    }
    // An empty file holds no schema to upgrade: it is left alone, and what
    // opens it finds none of the tables.
    if (c.tableCount() == 0) {
        r.status = Status::Current;
        return r;
    }
    const QString untouched = QStringLiteral("数据文件没有任何改动。");
    if (c.inTransaction()) {
        r.message = QStringLiteral("数据文件升级失败：有未完成的事务。") + untouched;
        return r;
    }
    if (c.isServer()) {
        // The server's schema changes inside one transaction, which undoes
        // every step when one fails. Its database began at a version that
        // has the change counters, so no step before that one runs there.
        QString refusal;
        bool ok;
        {
            Transaction tx(c);
            ok = tx.isActive();
            for (const Step &step : steps())
                if (ok && step.version > from)
                    ok = step.run(c, &refusal);
            ok = ok && c.exec(c.schemaVersionStatement(currentVersion()));
            ok = ok && tx.commit();
        }
        if (!ok) {
            r.status = refusal.isEmpty() ? Status::Failed : Status::Refused;
            r.message = refusal.isEmpty() ? QStringLiteral("数据库升级失败：%1。").arg(c.errorText()) : refusal;
            return r;
        }
        r.status = Status::Current;
        return r;
    }
    // The file itself is only ever replaced whole: the steps run on a copy
    // beside it, which takes the file's place once they are all done. A
    // failure leaves the file byte for byte as it was (an undone transaction
    // of an encrypted file would rewrite its pages).
    const QString path = c.path();
    c.close();
    QString error;
    r.backupPath = writeBackup(path, from, &error);
    if (r.backupPath.isEmpty()) {
        r.message = QStringLiteral("升级数据文件前无法写入备份：%1。").arg(error) + untouched;
        return r;
    }
    const QString work = path + QStringLiteral(".upgrade");
    QFile::remove(work);
    QString refusal;
    bool ok = QFile::copy(path, work);
    if (!ok) {
        error = QStringLiteral("无法写入“%1”").arg(work);
    } else {
        Connection w(work);
        w.setUpgradeOnOpen(false);
        ok = w.open();
        if (ok) {
            Transaction tx(w);
            ok = tx.isActive();
            for (const Step &step : steps())
                if (ok && step.version > from)
                    ok = step.run(w, &refusal);
            ok = ok && w.exec(w.schemaVersionStatement(currentVersion()));
            ok = ok && tx.commit();
        }
        if (!ok)
            error = w.errorText();
    }
    if (ok && std::rename(QFile::encodeName(work).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = QStringLiteral("无法替换“%1”").arg(path);
    }
    if (!ok) {
        QFile::remove(work);
        // The file is as it was: the copy is not needed.
        QFile::remove(r.backupPath);
        r.backupPath.clear();
        r.status = refusal.isEmpty() ? Status::Failed : Status::Refused;
        r.message = refusal.isEmpty() ? QStringLiteral("数据文件升级失败：%1。").arg(error) + untouched : refusal;
        return r;
    }
    r.status = Status::Upgraded;
    return r;
}

} // namespace Migrations
