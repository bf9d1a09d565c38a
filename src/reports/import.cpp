/*
 * Defines the four import targets and runs an import. importFile finds the target by its mark,
 * reads the file through readSheet, then hands the sheet to importSheet. importSheet maps the
 * header titles onto the target's fields and writes each non-blank row inside one Transaction.
 * Each cell is converted by its field's Schema kind, the row is checked against the target's
 * unique field and inserted, and member or goods rows are followed by a ledger line or a category
 * row. Any refused cell or database error returns a failed Result before the commit, so counts
 * come back only together with ok, after the commit succeeds.
 */
#include "import.h"

#include "core/money.h"
#include "core/shopfolder.h"
#include "db/connection.h"
#include "db/memberledger.h"
#include "db/schema.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QSet>

#include <new>
#include <stdexcept>

namespace BatchImport {
namespace {

// Each entry gives, in order, the mark, the table, the dialog caption, the template file name, the
// sheet title to field pairs and the unique field. The goods and gift entries leave the unique
// field empty, so their rows are never checked for duplicates. The pair order fixes the column
// order of the insert statement.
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

// Looks the field up in the Schema description of the table. An unknown table or field falls back
// to Text, so its cell is bound as its text unchanged.
Schema::Kind fieldKind(const QString &table, const QString &field)
{
    if (const Schema::Table *t = Schema::table(table))
        for (const Schema::Field &f : t->fields)
            if (f.name == field)
                return f.kind;
    return Schema::Kind::Text;
}

// Birthdays are kept as "yyyymmdd", other dates as "yyyy-mm-dd".
bool isBirthday(const QString &table, const QString &field)
{
    return table == QLatin1String("kh") && field == QLatin1String("csrq");
}

// Only the reason is filled in: ok stays false and every count stays zero, so a failed import
// never reports partial counts.
Result failed(const QString &why)
{
    Result r;
    r.error = why;
    return r;
}

Result importSheet(Connection &connection, const Target &t, const Sheet &sheet, const QString &operatorName);

} // namespace

// Built once, on the first call, as a function-local static, so the references and pointers handed
// out by target() stay valid for the rest of the program.
const QList<Target> &targets()
{
    static const QList<Target> all = makeTargets();
    return all;
}

// Linear search over the four targets. An unknown mark gives nullptr, which importFile turns into
// a failure and templatePath into an empty path.
const Target *target(const QString &mark)
{
    for (const Target &t : targets())
        if (t.mark == mark)
            return &t;
    return nullptr;
}

QString tableRows(const Target &target)
{
    // The table name comes from the fixed target list, never from a sheet, so it is joined into
    // the statement as text.
    return QStringLiteral("select * from ") + target.table;
}

QString templateFolder()
{
    return QDir(ShopFolder::path()).filePath(ShopFolder::templateFolderName());
}

QString templatePath(const QString &mark)
{
    const Target *t = target(mark);
    // An unknown mark gives an empty string; otherwise the template file name is placed inside
    // templateFolder().
    return t ? QDir(templateFolder()).filePath(t->templateFile) : QString();
}

QString summary(const Result &result)
{
    QString text = QStringLiteral("新增 %1 条，已有而跳过 %2 条").arg(result.added).arg(result.skipped);
    // The third clause appears only when some rows lacked the unique value. With added 3, skipped
    // 2 and unnamed 1, the text gains a clause counting that one row before the final full stop.
    if (result.unnamed > 0)
        text += QStringLiteral("，缺少名称或卡号而跳过 %1 条").arg(result.unnamed);
    return text + QStringLiteral("。");
}

Result importFile(Connection &connection, const QString &mark, const QString &path, const QString &operatorName)
{
    // The mark is resolved outside the try block, so an unknown mark fails without the file being
    // opened.
    const Target *t = target(mark);
    if (!t)
        return failed(QStringLiteral("不认识的资料类别“%1”").arg(mark));
    // Whatever is thrown (out of memory above all) ends the import as a
    // failure; the transaction's guard has undone every row by then.
    try {
        QString error;
        const std::optional<Sheet> sheet = readSheet(path, &error);
        if (!sheet)
            return failed(error);
        return importSheet(connection, *t, *sheet, operatorName);
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("内存不足，导入没有完成"));
    } catch (const std::exception &e) {
        return failed(QStringLiteral("导入中断：%1").arg(QString::fromLocal8Bit(e.what())));
    }
}

namespace {

Result importSheet(Connection &connection, const Target &t, const Sheet &sheet, const QString &operatorName)
{
    // sheet.rows() holds only rows with at least one stored cell, so leading empty rows are passed
    // over and the header is the first row holding anything. An empty sheet fails before any
    // database work.
    const Sheet::Row *headerRow = sheet.rows().isEmpty() ? nullptr : &sheet.rows().first();
    if (!headerRow)
        return failed(QStringLiteral("工作表是空的，没有标题行"));

    // The first row that holds anything names the columns; the first of
    // equal names counts.
    QHash<QString, int> header;
    for (const auto &[col, cell] : headerRow->cells) {
        const QString title = cell.text.trimmed();
        if (!title.isEmpty() && !header.contains(title))
            header.insert(title, col);
    }
    // These lists are parallel and follow the template's column order. Entry i gives the sheet
    // column that feeds field i, its title for messages, its bind name and its Schema kind.
    QList<int> source;
    QStringList titles, fields, params;
    QList<Schema::Kind> kinds;
    QStringList missing;
    // Extra sheet columns are ignored. Every template title must be present, and all missing
    // titles are gathered so that one message names them together.
    for (const auto &[title, field] : t.columns) {
        if (!header.contains(title)) {
            missing << title;
            continue;
        }
        source << header.value(title);
        titles << title;
        fields << field;
        params << u':' + field;
        kinds << fieldKind(t.table, field);
    }
    if (!missing.isEmpty())
        return failed(QStringLiteral("第%1行（标题行）缺少列“%2”")
                          .arg(headerRow->index + 1)
                          .arg(missing.join(QStringLiteral("”、“"))));
    // Only field names and bind names go into the statement text; cell values travel as bindings.
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(t.table, fields.join(u','), params.join(u','));
    const QString exists = QStringLiteral("select count(*) from %1 where %2 = :k").arg(t.table, t.uniqueField);
    // This is -1 when the target has no unique field, which turns off the duplicate check below;
    // otherwise it is the position of that field among the bound columns.
    const int uniqueIndex = t.uniqueField.isEmpty() ? -1 : int(fields.indexOf(t.uniqueField));

    // The transaction starts only after the header has been checked. Every early return below
    // leaves it uncommitted, and only the commit at the end makes the rows last.
    Transaction tx(connection);
    if (!tx.isActive())
        return failed(QStringLiteral("数据库写入失败：") + connection.errorText());
    Result result;
    // The loop starts at 1 to pass over the header; rows absent from the sparse sheet are never
    // visited.
    for (qsizetype ri = 1; ri < sheet.rows().size(); ++ri) {
        const Sheet::Row &row = sheet.rows().at(ri);
        const int line = row.index + 1; // as the spreadsheet numbers it
        QList<Cell> cells;
        bool blank = true;
        // Only the template's columns decide blankness. A row with content only in unmapped
        // columns counts as blank and is skipped silently, without touching any counter.
        for (int i = 0; i < source.size(); ++i) {
            cells << sheet.cell(row.index, source.at(i));
            blank = blank && (cells.last().kind == Cell::Kind::Empty || cells.last().text.trimmed().isEmpty());
        }
        if (blank)
            continue;
        // Builds the failure for column i of this row. Returning it abandons the whole import, not
        // just the row.
        auto refuse = [&](int i, const QString &why) {
            return failed(QStringLiteral("第%1行“%2”：%3").arg(line).arg(titles.at(i), why));
        };

        Bindings bindings;
        for (int i = 0; i < source.size(); ++i) {
            const Cell &cell = cells.at(i);
            switch (kinds.at(i)) {
            case Schema::Kind::Number: {
                // An empty cell binds the default-constructed Money rather than being left out of
                // the insert.
                Money value;
                if (cell.kind == Cell::Kind::Date)
                    return refuse(i, QStringLiteral("应为数字，却是日期%1").arg(cell.text));
                // A text cell is accepted when its trimmed text parses as money; a number cell
                // parses from its decimal text. Overflow gets its own message, and the quoted text
                // is cut to 40 characters.
                if (cell.kind != Cell::Kind::Empty && !cell.text.trimmed().isEmpty()) {
                    Money::ParseError e = Money::ParseError::None;
                    value = Money::parse(cell.text.trimmed(), &e);
                    if (e == Money::ParseError::Overflow)
                        return refuse(i, QStringLiteral("数字“%1”太大").arg(cell.text.left(40)));
                    if (e != Money::ParseError::None || !value.isValid())
                        return refuse(i, QStringLiteral("“%1”不是数字").arg(cell.text.left(40)));
                }
                bindings.emplace_back(params.at(i), value);
                break;
            }
            // Integer fields share this branch, so an integer is bound as the cell's text.
            case Schema::Kind::Date:
            case Schema::Kind::Integer:
            case Schema::Kind::Text: {
                QString text = cell.text;
                // The member birthday counts as a date field even when its Schema kind is not
                // Date.
                const bool dateField = kinds.at(i) == Schema::Kind::Date || isBirthday(t.table, fields.at(i));
                // A date cell in a non-date field, or a text cell in a date field, is bound as its
                // text unchanged.
                if (cell.kind == Cell::Kind::Date && dateField) {
                    // The day only; a time of day has no place in a date field.
                    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
                    // The reader gives date cells as yyyy-mm-dd, sometimes followed by a time.
                    // left(10) drops the time, and a day that QDate rejects fails the import.
                    if (!day.isValid())
                        return refuse(i, QStringLiteral("日期“%1”无效").arg(text));
                    // Birthdays are rewritten without separators, while other date fields keep the
                    // dashes.
                    text = day.toString(isBirthday(t.table, fields.at(i)) ? QStringLiteral("yyyyMMdd")
                                                                           : QStringLiteral("yyyy-MM-dd"));
                }
                bindings.emplace_back(params.at(i), text);
                break;
            }
            }
        }

        // The duplicate check runs after every cell has been converted, so a bad cell fails the
        // import even in a row that would have been skipped.
        if (uniqueIndex >= 0) {
            // The key is the cell's raw, untrimmed text, so a key made only of spaces is not
            // counted as unnamed.
            const QString key = cells.at(uniqueIndex).text;
            // A row without a name or card number is skipped like a known one.
            if (key.isEmpty()) {
                ++result.unnamed;
                continue;
            }
            // Counts the stored rows with this key; a failed query ends the import with the row
            // number.
            const std::optional<SqlValue> n = connection.scalar(exists, {{":k", key}});
            if (!n)
                return failed(QStringLiteral("第%1行：数据库读取失败：%2").arg(line).arg(connection.errorText()));
            if (n->toInteger() > 0) {
                ++result.skipped;
                continue;
            }
        }
        if (!connection.exec(insert, bindings))
            return failed(QStringLiteral("第%1行：数据库写入失败：%2").arg(line).arg(connection.errorText()));
        // An imported member starts its ledger with the values imported.
        QString error;
        // Called right after the insert, so that lastInsertId still refers to this member's row.
        if (t.table == QLatin1String("kh")
            && !MemberLedger::writeOpeningLine(connection, connection.lastInsertId(), MemberLedger::Imported,
                                               operatorName, &error))
            return failed(QStringLiteral("第%1行：数据库写入失败：%2").arg(line).arg(error));
        // A goods category the shop has not named yet joins the category
        // table, so that the goods tree and the category list offer it.
        if (t.table == QLatin1String("sp")) {
            // For goods the lb column is always found here, because a missing template column
            // fails earlier. The check keeps the index in range all the same.
            const int lbAt = int(fields.indexOf(QStringLiteral("lb")));
            const QString category = lbAt >= 0 ? cells.at(lbAt).text.trimmed() : QString();
            // The category is trimmed before the lookup and the insert; a blank category adds
            // nothing.
            if (!category.isEmpty()) {
                const std::optional<SqlValue> known =
                    connection.scalar(QStringLiteral("select count(*) from lb where lb = :lb"), {{":lb", category}});
                if (!known)
                    return failed(QStringLiteral("第%1行：数据库读取失败：%2").arg(line).arg(connection.errorText()));
                if (known->toInteger() == 0
                    && !connection.exec(QStringLiteral("insert into lb (lb) values (:lb)"), {{":lb", category}}))
                    return failed(QStringLiteral("第%1行：数据库写入失败：%2").arg(line).arg(connection.errorText()));
            }
        }
        // A row is counted only after its insert and its follow-up writes succeed.
        ++result.added;
    }
    // ok is set only after a successful commit. A failed commit returns the database error and no
    // counts.
    if (!tx.commit())
        return failed(QStringLiteral("数据库写入失败：") + connection.errorText());
    result.ok = true;
    return result;
}

} // namespace

} // namespace BatchImport
