/*
 * Implements Dataset: a statement with bindings whose result is fetched into a RowStore together
 * with cached column details, browsed through a current-row index, and edited through a buffer
 * that post() writes back to the dataset's table by id. setStatement() stores the text, open()
 * runs it through fetch(), and an edit runs append() or edit(), then set(), then post() or
 * cancel(). Every failure goes through fail(), conflict() or failFromEngine(), which set the
 * message and its kind. Signals to bound views are held back while frozen, and the last thaw()
 * emits one reset.
 */
#include "dataset.h"

#include "schema.h"

#include "core/tracelog.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <numeric>

#include "engine.h"

namespace {

// Two values of one column are the same value (an amount read as text or as
// a number compares as the amount).
bool sameValue(const SqlValue &a, const SqlValue &b)
{
    // Nulls equal only nulls. If either side is money, both compare as amounts, so text "12.50"
    // equals the money 12.50. Two integers compare as integers; anything else compares as text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.isMoney() || b.isMoney())
        return a.toMoney() == b.toMoney();
    if (a.isInteger() && b.isInteger())
        return a.toInteger() == b.toInteger();
    return a.toText() == b.toText();
}

} // namespace

Dataset::Dataset(Connection &connection, const QString &table, QObject *parent)
    : QObject(parent), m_c(connection), m_table(table)
{
}

bool Dataset::setStatement(const QStringList &lines, const Bindings &bindings, const QStringList &numberColumns)
{
    return setStatement(lines.join(u'\n'), bindings, numberColumns);
}

bool Dataset::setStatement(const QString &sql, const Bindings &bindings, const QStringList &numberColumns)
{
    m_error.clear();
    m_conflict = false;
    m_errorKind = Connection::Error::None;
    // The columns of the last result stay known (m_cols.sql == m_sql) only
    // while the text, the number columns and the bound names stay those of
    // the last successful open; such a statement (a look-up run again with
    // another value) needs no second check here, and open() checks anyway.
    bool same = m_cols.sql == sql && m_sql == sql && numberColumns == m_numberColumns
                && bindings.size() == m_bindings.size();
    m_sql = sql;
    m_numberColumns = numberColumns;
    // Names are stored with a leading ':', so "id" and ":id" count as the same binding; the old
    // list is kept only to compare names position by position.
    Bindings before = std::exchange(m_bindings, Bindings());
    m_bindings.reserve(bindings.size());
    for (size_t i = 0; i < bindings.size(); ++i) {
        const QString &name = bindings[i].first;
        m_bindings.emplace_back(name.startsWith(u':') ? name : u':' + name, bindings[i].second);
        // same starts true only when the two lists have equal length, and && stops before
        // before[i] is read once it turns false, so the index stays in range.
        same = same && m_bindings.back().first == before[i].first;
    }
    if (same)
        return true;
    // Clearing the cached statement text makes columnsKnown() false and forces fetch() to work the
    // columns out again.
    m_cols.sql.clear();
    // Only an open connection checks the statement here; a refused statement is still stored.
    if (m_c.isOpen() && !m_c.check(m_sql, m_bindings))
        return failFromEngine();
    return true;
}

bool Dataset::fail(const QString &text)
{
    m_error = text;
    m_errorKind = Connection::Error::Failed;
    m_conflict = false;
    return false;
}

// fail() clears m_conflict, so the flag has to be set after it.
bool Dataset::conflict()
{
    fail(ConflictMessage);
    m_conflict = true;
    return false;
}

// In SALON_STRICT builds qFatal stops the program; otherwise the text is logged and the caller
// goes on to refuse the call.
void Dataset::misuse(const QString &what) const
{
    const QString text = QStringLiteral("数据集 %1 用法错误：%2（语句：%3）")
                             .arg(m_table.isEmpty() ? QStringLiteral("-") : m_table, what, m_sql.simplified());
#ifdef SALON_STRICT
    qFatal("%s", qUtf8Printable(text));
#else
    TraceLog::error(text);
#endif
}

bool Dataset::readsOwnTable() const
{
    // A dataset that was never given a statement (one that only appends)
    // reads nothing.
    if (m_sql.trimmed().isEmpty())
        return true;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(m_sql);
    if (!m.hasMatch())
        return false;
    // The table's first "from" must be the table itself, not a sub-query.
    const qsizetype firstFrom = m_sql.indexOf(QRegularExpression(QStringLiteral("\\bfrom\\b"),
                                                                 QRegularExpression::CaseInsensitiveOption));
    // Example with table kh: "select * from kh where id in (select ...)" passes. "select * from
    // (select * from kh)" fails, because the first bare "from" is followed by "(" and sits before
    // the regex match.
    return firstFrom == m.capturedStart() && m.captured(1).compare(m_table, Qt::CaseInsensitive) == 0;
}

// The misuse is logged and the call fails with the same text, which names the operation.
bool Dataset::checkOwnTable(const char *operation)
{
    if (readsOwnTable())
        return true;
    const QString what = QStringLiteral("语句读的不是表 %1，不可%2").arg(m_table, QString::fromUtf8(operation));
    misuse(what);
    return fail(what);
}

bool Dataset::failFromEngine()
{
    m_conflict = false;
    m_error = m_c.errorText();
    // A failure the engine reports as None is stored as Failed, so lastErrorKind() never reads
    // None after a failure.
    m_errorKind = m_c.error() == Connection::Error::None ? Connection::Error::Failed : m_c.error();
    return false;
}

bool Dataset::fetch(const QString &sql, const Bindings &bindings, Columns &columns, RowStore &rows)
{
    Statement *stmt = m_c.prepare(sql, bindings);
    if (!stmt)
        return failFromEngine();
    const int n = stmt->columnCount();
    // The columns of a statement are worked out once.
    if (columns.sql != sql || columns.names.size() != n) {
        columns = Columns{sql, {}, {}, {}};
        for (int i = 0; i < n; ++i) {
            const QString name = stmt->columnName(i);
            // A declared table type decides whether the column is an amount; without one, the
            // numberColumns list decides, matching names case-insensitively.
            const bool number = stmt->tableAmount(i).value_or(m_numberColumns.contains(name, Qt::CaseInsensitive));
            columns.names << name;
            columns.number << number;
            const QString key = name.toLower();
            // For repeated names the first column wins: in "select id, id" the key "id" maps to 0.
            if (!columns.index.contains(key))
                columns.index.insert(key, i);
        }
    }
    rows.reset(n);
    std::vector<char> numberFlags(n);
    for (int i = 0; i < n; ++i)
        numberFlags[i] = columns.number[i];
    Statement::Step step;
    while ((step = stmt->step()) == Statement::Step::Row) {
        for (int i = 0; i < n; ++i)
            stmt->store(rows, i, numberFlags[i]);
        rows.endRow();
    }
    const bool ok = step == Statement::Step::Done;
    // A step that ends in anything but Done records a generic message on the connection before
    // failFromEngine() reads it.
    if (!ok)
        m_c.recordError(QStringLiteral("查询失败"));
    stmt->reset();
    return ok ? true : failFromEngine();
}

bool Dataset::open()
{
    // close() drops any open edit and signals reset only if a result was shown.
    close();
    m_error.clear();
    m_conflict = false;
    m_errorKind = Connection::Error::None;
    if (!fetch(m_sql, m_bindings, m_cols, m_store)) {
        // On failure the store is emptied, m_open stays false and openFailed is emitted instead of
        // reset.
        m_store.reset(0);
        emit openFailed(m_error);
        return false;
    }
    m_open = true;
    // A freshly fetched result is in statement order, so the sort field no longer applies.
    m_sortField.clear();
    m_cur = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emitReset();
    return true;
}

bool Dataset::exec()
{
    m_error.clear();
    m_conflict = false;
    m_errorKind = Connection::Error::None;
    if (!m_c.exec(sql(), m_bindings))
        return failFromEngine();
    return true;
}

void Dataset::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_errorKind = Connection::Error::None;
    m_store.reset(0);
    m_cur = -1;
    m_eof = m_bof = true;
    cancel();
    m_sortField.clear();
    if (wasOpen)
        emitReset();
}

bool Dataset::refresh()
{
    // keepId is -1 when there is no current row or no id column; the sort is saved because open()
    // clears it.
    const qint64 keepId = (m_open && m_cur >= 0 && hasField(QStringLiteral("id"))) ? id() : -1;
    const int keepRow = m_cur;
    const QString sortField = m_sortField;
    const Qt::SortOrder sortOrder = m_sortOrder;
    // open() and the moves below emit nothing while frozen; thaw() then emits a single reset.
    freeze();
    const bool ok = open();
    if (ok) {
        if (!sortField.isEmpty())
            sortBy(sortField, sortOrder);
        // Finds the same id again if possible, else the old row index clamped to the new size: row
        // 7 of a result now holding 5 rows becomes row 4.
        if (!(keepId >= 0 && locate(QStringLiteral("id"), keepId)) && !isEmpty())
            moveTo(std::clamp(keepRow, 0, recordCount() - 1));
    }
    thaw();
    return ok;
}

int Dataset::columnIndex(const QString &field) const
{
    return m_cols.index.value(field.toLower(), -1);
}

SqlValue Dataset::valueAt(int row, int column) const
{
    return m_store.value(row, column);
}

// An unchanged row, or a frozen dataset, emits nothing.
void Dataset::setCurrent(int row)
{
    if (row == m_cur)
        return;
    m_cur = row;
    if (!m_frozen) {
        emit currentChanged(row);
        emit changed();
    }
}

bool Dataset::settle()
{
    return m_state == State::Browse || post();
}

bool Dataset::first()
{
    if (!settle())
        return false;
    m_bof = true;
    m_eof = isEmpty();
    setCurrent(isEmpty() ? -1 : 0);
    return true;
}

bool Dataset::last()
{
    if (!settle())
        return false;
    m_eof = isEmpty();
    m_bof = isEmpty();
    // On an empty result this sets the current row to -1, with bof and eof both true.
    setCurrent(recordCount() - 1);
    return true;
}

bool Dataset::next()
{
    if (!settle())
        return false;
    // At the last row, next() sets eof and keeps the current row; it still returns true.
    if (m_cur + 1 >= recordCount()) {
        m_eof = true;
        return true;
    }
    m_bof = false;
    setCurrent(m_cur + 1);
    return true;
}

bool Dataset::prior()
{
    if (!settle())
        return false;
    if (m_cur <= 0) {
        m_bof = true;
        return true;
    }
    m_eof = false;
    setCurrent(m_cur - 1);
    return true;
}

bool Dataset::moveTo(int row)
{
    // An out-of-range row is refused before settle() runs, so an open edit is not posted.
    if (row < 0 || row >= recordCount() || !settle())
        return false;
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

bool Dataset::locate(const QString &field, const SqlValue &value)
{
    if (!settle())
        return false;
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        const SqlValue v = m_store.value(r, col);
        // Uses the same rules as sameValue but with no null case, so a null is compared through
        // its money, integer or text form.
        const bool same = (v.isMoney() || value.isMoney()) ? v.toMoney() == value.toMoney()
                          : (v.isInteger() && value.isInteger()) ? v.toInteger() == value.toInteger()
                                                                 : v.toText() == value.toText();
        if (same)
            return moveTo(r);
    }
    return false;
}

SqlValue Dataset::value(const QString &field) const
{
    const int col = columnIndex(field);
    // While editing, values set with set() win over the buffer; after append() the buffer holds
    // only nulls.
    if (m_state != State::Browse) {
        auto it = m_changes.constFind(field.toLower());
        if (it != m_changes.constEnd())
            return *it;
        // When the columns are not yet known, an unknown field gives a null value without a misuse
        // report.
        if (col < 0 && columnsKnown())
            misuse(QStringLiteral("读取语句没有的字段 %1").arg(field));
        return (col >= 0 && col < int(m_buffer.size())) ? m_buffer[col] : SqlValue();
    }
    if (col < 0 && columnsKnown()) {
        misuse(QStringLiteral("读取语句没有的字段 %1").arg(field));
        return {};
    }
    return valueAt(m_cur, col);
}

QString Dataset::text(const QString &field) const
{
    return value(field).toText();
}

Money Dataset::money(const QString &field) const
{
    return value(field).toMoney();
}

qint64 Dataset::id() const
{
    return value(QStringLiteral("id")).toInteger();
}

bool Dataset::append()
{
    // The table check comes before settle(), so an append on the wrong statement leaves an open
    // edit unposted.
    if (!checkOwnTable("新增") || !settle())
        return false;
    m_state = State::Insert;
    // The buffer has one null slot per result column; m_editId -1 marks an insert.
    m_buffer.assign(m_cols.names.size(), SqlValue());
    m_changes.clear();
    m_editId = -1;
    return true;
}

bool Dataset::edit()
{
    // A second edit() keeps the buffer and the values already set.
    if (m_state != State::Browse)
        return true;
    if (!checkOwnTable("修改"))
        return false;
    if (m_cur < 0)
        return fail(QStringLiteral("没有当前记录，无法修改"));
    const int idCol = columnIndex(QStringLiteral("id"));
    if (idCol < 0)
        return fail(QStringLiteral("查询结果没有 id，无法修改"));
    m_state = State::Edit;
    m_buffer = m_store.row(m_cur);
    // The row's id is saved here so post() writes this row even if a sort later moves it.
    m_editId = m_buffer[idCol].toInteger();
    m_changes.clear();
    return true;
}

void Dataset::set(const QString &field, const SqlValue &value)
{
    if (m_state == State::Browse) {
        misuse(QStringLiteral("没有修改或新增时设置字段 %1").arg(field));
        fail(QStringLiteral("没有正在修改或新增的记录，没有写入任何数据"));
        return;
    }
    // Keys are lowercased; post() then compares them to schema field names exactly.
    m_changes.insert(field.toLower(), value);
}

bool Dataset::rereadRow(qint64 rowId, Row &row)
{
    RowStore found;
    if (!fetch(QStringLiteral("select * from %1 where id = :id").arg(m_table), {{":id", rowId}}, m_tableCols, found)
        || found.rowCount() == 0)
        return false;
    // The table's columns, matched to the result's by name.
    row.assign(m_cols.names.size(), SqlValue());
    for (int i = 0; i < m_cols.names.size(); ++i) {
        // Result columns with no table column behind them, such as a computed sum, keep the value
        // from the edit buffer.
        const int t = m_tableCols.index.value(m_cols.names[i].toLower(), -1);
        if (t >= 0)
            row[i] = found.value(0, t);
        else if (i < int(m_buffer.size()))
            row[i] = m_buffer[i];
    }
    return true;
}

bool Dataset::post()
{
    if (m_state == State::Browse)
        return fail(QStringLiteral("没有正在修改或新增的记录，没有写入任何数据"));
    m_error.clear();
    m_conflict = false;
    m_errorKind = Connection::Error::None;
    // Fields are checked against the schema, not the result, so any field of the table can be set.
    const Schema::Table *t = Schema::table(m_table);
    if (!t)
        return fail(QStringLiteral("表 %1 不存在").arg(m_table));

    // Values in the form of their column: amounts for number fields.
    QStringList names;
    Bindings bindings;
    for (auto it = m_changes.constBegin(); it != m_changes.constEnd(); ++it) {
        const auto f = std::find_if(t->fields.begin(), t->fields.end(),
                                    [&](const Schema::Field &x) { return x.name == it.key(); });
        if (f == t->fields.end())
            return fail(QStringLiteral("字段 %1 不在表 %2 中").arg(it.key(), m_table));
        SqlValue v = *it;
        // Number fields are bound as amounts and other non-text values as text; an invalid amount
        // fails before anything is written.
        if (f->kind == Schema::Kind::Number) {
            const Money m = v.isNull() ? Money() : v.toMoney();
            if (!m.isValid())
                return fail(QStringLiteral("“%1”不是有效的数值！").arg(v.toText()));
            v = m;
        } else if (!v.isText()) {
            v = v.isNull() ? QString() : v.toText();
        }
        names << f->name;
        bindings.emplace_back(u':' + f->name, v);
    }

    qint64 rowId = 0;
    if (m_state == State::Insert) {
        QString sql;
        // With nothing set, the insert writes the table's default values.
        if (names.isEmpty()) {
            sql = QStringLiteral("insert into %1 default values").arg(m_table);
        } else {
            QStringList params;
            for (const QString &n : names)
                params << u':' + n;
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(m_table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        }
        if (!m_c.exec(sql, bindings))
            return failFromEngine();
        rowId = m_c.lastInsertId();
    } else {
        // The row the edit began on, whatever row is current now. Only the
        // fields whose value differs from the row as it was read are
        // written; an edit that changes nothing writes nothing.
        rowId = m_editId;
        QStringList sets;
        Bindings changed;
        // A field equal to the row as read is skipped: with je read as 12.50, setting "12.5" is
        // equal as money and writes nothing. If every field is skipped, no transaction is opened.
        for (int k = 0; k < names.size(); ++k) {
            const int col = columnIndex(names[k]);
            if (col >= 0 && col < int(m_buffer.size()) && sameValue(m_buffer[col], bindings[k].second))
                continue;
            sets << names[k] + QStringLiteral(" = :") + names[k];
            changed.push_back(bindings[k]);
        }
        if (!sets.isEmpty()) {
            // Read again in the transaction that writes it: every column of
            // the table the result shows must still hold what was read (a
            // column shown twice is compared where it first shows).
            Transaction tx(m_c);
            if (!tx.isActive())
                return failFromEngine();
            RowStore stored;
            if (!fetch(QStringLiteral("select * from %1 where id = :id").arg(m_table), {{":id", rowId}}, m_tableCols,
                       stored))
                return false;
            if (stored.rowCount() == 0)
                return fail(QStringLiteral("要修改的记录已不存在，没有写入任何数据"));
            // Only a column that comes from the table, at its first position in the result, is
            // compared; any difference refuses the write and leaves the edit open.
            for (int i = 0; i < m_cols.names.size() && i < int(m_buffer.size()); ++i) {
                const QString key = m_cols.names[i].toLower();
                const int t = m_tableCols.index.value(key, -1);
                if (t >= 0 && m_cols.index.value(key) == i && !sameValue(m_buffer[i], stored.value(0, t)))
                    return conflict();
            }
            // The id gets its own parameter name so it cannot clash with ":id" when the id field
            // itself is being set.
            changed.emplace_back(QStringLiteral(":id__"), rowId);
            const QString sql = QStringLiteral("update %1 set %2 where id = :id__").arg(m_table, sets.join(QStringLiteral(", ")));
            if (!m_c.exec(sql, changed))
                return failFromEngine();
            if (!tx.commit())
                return failFromEngine();
        }
    }

    Row row;
    // With no result shown there is no row to update, so the edit is only dropped.
    if (!m_open) {
        cancel();
        return true;
    }
    // The store holds the row as re-read from the table, so values the database filled in (the new
    // id, defaults) are shown.
    if (!rereadRow(rowId, row)) {
        // The row was written; show what was set.
        row = m_buffer;
        for (int i = 0; i < m_cols.names.size(); ++i) {
            auto it = m_changes.constFind(m_cols.names[i].toLower());
            if (it != m_changes.constEnd())
                row[i] = *it;
        }
    }
    const State was = m_state;
    m_state = State::Browse;
    m_changes.clear();
    m_editId = -1;
    if (was == State::Insert) {
        // A new row goes at the end whatever the current sort order.
        m_store.appendRow(row);
        m_cur = recordCount() - 1;
        m_bof = false;
        m_eof = false;
        if (!m_frozen) {
            emit rowInserted(m_cur);
            emit currentChanged(m_cur);
            emit changed();
        }
    } else {
        // The edited row by its id; it is the current row unless a sort or
        // similar moved it.
        int shown = m_cur;
        const int idCol = columnIndex(QStringLiteral("id"));
        if (shown < 0 || m_store.value(shown, idCol).toInteger() != rowId) {
            shown = -1;
            for (int r = 0; r < recordCount() && shown < 0; ++r)
                if (m_store.value(r, idCol).toInteger() == rowId)
                    shown = r;
        }
        // If the edited row is no longer in the result, the store is left unchanged and nothing is
        // signalled.
        if (shown >= 0) {
            m_store.replaceRow(shown, row);
            if (!m_frozen) {
                emit rowChanged(shown);
                emit changed();
            }
        }
    }
    return true;
}

void Dataset::cancel()
{
    m_state = State::Browse;
    m_changes.clear();
    m_buffer.clear();
    m_editId = -1;
}

bool Dataset::remove()
{
    // Unlike a move, remove drops an open edit instead of posting it.
    cancel();
    if (!checkOwnTable("删除"))
        return false;
    if (m_cur < 0)
        return fail(QStringLiteral("没有数据可删除"));
    if (columnIndex(QStringLiteral("id")) < 0)
        return fail(QStringLiteral("查询结果没有 id，无法删除"));
    if (!m_c.exec(QStringLiteral("delete from %1 where id = :id").arg(m_table), {{":id", id()}}))
        return failFromEngine();
    const int row = m_cur;
    m_store.removeRow(row);
    // The current row keeps its index, or becomes the new last row: removing index 4 of 5 rows
    // leaves index 3.
    m_cur = isEmpty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = isEmpty();
    if (!m_frozen) {
        emit rowRemoved(row);
        emit currentChanged(m_cur);
        emit changed();
    }
    return true;
}

bool Dataset::sortBy(const QString &field, Qt::SortOrder order)
{
    const int col = columnIndex(field);
    // An unknown field or a closed dataset returns true and changes nothing.
    if (col < 0 || !m_open)
        return true;
    if (!settle())
        return false;
    const qint64 keepId = m_cur >= 0 && hasField(QStringLiteral("id")) ? id() : -1;
    const bool number = m_cols.number.value(col);
    const int n = recordCount();
    // Sort keys by shown position, computed once.
    std::vector<SqlValue> values(n);
    for (int r = 0; r < n; ++r)
        values[r] = m_store.value(r, col);
    std::vector<QCollatorSortKey> keys;
    // Text is compared with a Chinese collator in numeric mode, so "item2" sorts before "item10";
    // integers compare as numbers and amount columns as money.
    if (!number) {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        keys.reserve(n);
        for (const SqlValue &v : values)
            keys.push_back(collator.sortKey(v.toText()));
    }
    auto less = [&](int a, int b) {
        const SqlValue &va = values[a];
        const SqlValue &vb = values[b];
        // Nulls sort first ascending; the reversed comparator puts them last descending.
        if (va.isNull() != vb.isNull())
            return va.isNull();
        if (number)
            return va.toMoney() < vb.toMoney();
        if (va.isInteger() && vb.isInteger())
            return va.toInteger() < vb.toInteger();
        return keys[a].compare(keys[b]) < 0;
    };
    std::vector<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    // stable_sort keeps equal keys in their current shown order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(positions.begin(), positions.end(), less);
    else
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return less(b, a); });
    // Only the store's order vector is rearranged: the new shown position i takes the entry that
    // shown position positions[i] had.
    std::vector<int> &stored = m_store.order();
    const std::vector<int> before = stored;
    for (int i = 0; i < n; ++i)
        stored[i] = before[positions[i]];
    m_sortField = field;
    m_sortOrder = order;
    freeze();
    // The current row follows its id when there is one, else falls back to the first row.
    if (!(keepId >= 0 && locate(QStringLiteral("id"), keepId)) && !isEmpty())
        m_cur = 0;
    thaw();
    return true;
}

void Dataset::thaw()
{
    // Freezes nest; only the thaw that brings the count to zero signals, and a thaw at zero does
    // nothing.
    if (m_frozen > 0 && --m_frozen == 0)
        emitReset();
}

void Dataset::emitReset()
{
    // Emits reset, then currentChanged, then changed, so views rebuild before they look at the
    // current row.
    if (m_frozen)
        return;
    emit reset();
    emit currentChanged(m_cur);
    emit changed();
}
