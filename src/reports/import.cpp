#include "import.h"

#include "core/money.h"
#include "db/connection.h"
#include "db/memberledger.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

namespace BatchImport {
namespace {

QList<Target> makeTargets()
{
    return {
        {"ghs",
         "ghs",
         "导入厂商资料",
         "厂商资料.xls",
         {{"名称", "mc"},
          {"联系人", "lxr"},
          {"联系方式", "lxdh"},
          {"传真号码", "lxcz"},
          {"联系地址", "lxdz"},
          {"邮政编码", "yb"},
          {"开户银行", "yhmc"},
          {"银行帐号", "yhzh"},
          {"备注", "bz"}},
         "mc"},
        {"kh",
         "kh",
         "导入会员资料",
         "会员资料.xls",
         {{"会员卡号", "bm"},
          {"会员姓名", "mc"},
          {"性别", "xb"},
          {"会员等级", "dj"},
          {"会员折扣", "zk"},
          {"卡内余额", "ye"},
          {"总消费", "zxf"},
          {"总积分", "zjf"},
          {"出生日期", "csrq"},
          {"联系方式", "lxdh"},
          {"联系地址", "lxdz"},
          {"备注", "bz"},
          {"开卡日期", "kkrq"},
          {"可用标记", "ztbj"}},
         "bm"},
        {"sp",
         "sp",
         "导入商品资料",
         "商品资料.xls",
         {{"类别", "lb"},
          {"编码", "txm"},
          {"商品名称", "ppgg"},
          {"单位", "dw"},
          {"采购单价", "jj"},
          {"销售单价", "xj"},
          {"库存数量", "kcsl"},
          {"库存单价", "kcjg"},
          {"库存金额", "kcje"},
          {"数量提成", "slt"},
          {"金额提成", "jet"},
          {"积分基数", "jfjs"},
          {"描述", "ms"},
          {"备注", "bz"},
          {"打折标记", "ztbj"}},
         {}},
        {"zp",
         "zp",
         "导入赠品资料",
         "赠品资料.xls",
         {{"编码", "txm"},
          {"赠品名称", "ppgg"},
          {"单位", "dw"},
          {"库存数量", "sl"},
          {"库存单价", "jg"},
          {"库存金额", "je"},
          {"所需积分", "jfjs"}},
         {}},
    };
}

bool isNumberField(const QString &table, const QString &field)
{
    if (const Schema::Table *t = Schema::table(table))
        for (const Schema::Field &f : t->fields)
            if (f.name == field)
                return f.kind == Schema::Kind::Number;
    return false;
}

Result failed(const QString &why)
{
    Result r;
    r.error = why;
    return r;
}

} // namespace

const QList<Target> &targets()
{
    static const QList<Target> all = makeTargets();
    return all;
}

const Target *target(const QString &mark)
{
    for (const Target &t : targets())
        if (t.mark == mark)
            return &t;
    return nullptr;
}

QString templateFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("数据导入模版"));
}

QString templatePath(const QString &mark)
{
    const Target *t = target(mark);
    return t ? QDir(templateFolder()).filePath(t->templateFile) : QString();
}

Result importFile(Connection &connection, const QString &mark, const QString &path, const QString &operatorName)
{
    const Target *t = target(mark);
    if (!t)
        return failed(QStringLiteral("unknown table mark ") + mark);
    QString error;
    const std::optional<Sheet> sheet = readSheet1(path, &error);
    if (!sheet)
        return failed(error);
    if (sheet->isEmpty())
        return failed(QStringLiteral("no header row"));

    // The header row names the columns; the first of equal names counts.
    QHash<QString, int> header;
    for (int c = 0; c < sheet->first().size(); ++c) {
        const Cell &cell = sheet->first().at(c);
        if (cell.kind != Cell::Kind::Empty && !header.contains(cell.text))
            header.insert(cell.text, c);
    }
    QList<int> source;
    QStringList fields, params;
    QList<bool> number;
    for (const auto &[title, field] : t->columns) {
        if (!header.contains(title))
            return failed(QStringLiteral("no column ") + title);
        source << header.value(title);
        fields << field;
        params << u':' + field;
        number << isNumberField(t->table, field);
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(t->table, fields.join(u','), params.join(u','));
    const QString exists = QStringLiteral("select count(*) from %1 where %2 = :k").arg(t->table, t->uniqueField);
    const int uniqueIndex = t->uniqueField.isEmpty() ? -1 : int(fields.indexOf(t->uniqueField));

    Transaction tx(connection);
    if (!tx.isActive())
        return failed(connection.errorText());
    Result result;
    for (int r = 1; r < sheet->size(); ++r) {
        const QList<Cell> &row = sheet->at(r);
        auto cellAt = [&](int i) { return source.at(i) < row.size() ? row.at(source.at(i)) : Cell(); };
        bool blank = true;
        for (int i = 0; i < source.size() && blank; ++i)
            blank = cellAt(i).kind == Cell::Kind::Empty;
        if (blank)
            continue;

        Bindings bindings;
        for (int i = 0; i < source.size(); ++i) {
            const Cell cell = cellAt(i);
            if (!number.at(i)) {
                bindings.emplace_back(params.at(i), cell.text);
                continue;
            }
            Money value;
            if (cell.kind == Cell::Kind::Date)
                return failed(QStringLiteral("a date in the number column %1, row %2").arg(fields.at(i)).arg(r + 1));
            if (cell.kind != Cell::Kind::Empty && !cell.text.trimmed().isEmpty()) {
                Money::ParseError e = Money::ParseError::None;
                value = Money::parse(cell.text, &e);
                if (e != Money::ParseError::None || !value.isValid())
                    return failed(QStringLiteral("\"%1\" is no number for %2, row %3")
                                      .arg(cell.text, fields.at(i))
                                      .arg(r + 1));
            }
            bindings.emplace_back(params.at(i), value);
        }

        if (uniqueIndex >= 0) {
            const QString key = cellAt(uniqueIndex).text;
            // A row without a name or card number is skipped like a known one.
            if (key.isEmpty())
                continue;
            const std::optional<SqlValue> n = connection.scalar(exists, {{":k", key}});
            if (!n)
                return failed(connection.errorText());
            if (n->toInteger() > 0)
                continue;
        }
        if (!connection.exec(insert, bindings))
            return failed(connection.errorText());
        // An imported member starts its ledger with the values imported.
        if (t->table == QLatin1String("kh")
            && !MemberLedger::writeOpeningLine(connection, connection.lastInsertId(), MemberLedger::Imported,
                                               operatorName, &error))
            return failed(error);
        ++result.added;
    }
    if (!tx.commit())
        return failed(connection.errorText());
    result.ok = true;
    return result;
}

} // namespace BatchImport
