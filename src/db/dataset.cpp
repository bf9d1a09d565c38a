#include "dataset.h"

#include "schema.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

const SqlValue NullValue;

SqlValue readColumn(sqlite3_stmt *stmt, int col, bool number)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, col);
        return number ? SqlValue(Money::fromRaw(v)) : SqlValue(v);
    }
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt, col));
    default: {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        QString s = QString::fromUtf8(t, sqlite3_column_bytes(stmt, col));
        if (number) {
            const Money m = Money::parse(s);
            if (m.isValid())
                return SqlValue(m);
        }
        return SqlValue(s);
    }
    }
}

} // namespace

Dataset::Dataset(Connection &connection, const QString &table, QObject *parent)
    : QObject(parent), m_c(connection), m_table(table)
{
}

void Dataset::clearSql()
{
    m_lines.clear();
    m_bindings.clear();
}

void Dataset::addSql(const QString &line)
{
    m_lines << line;
}

void Dataset::setSql(const QString &sql)
{
    m_lines = QStringList{sql};
    m_bindings.clear();
}

void Dataset::bind(const QString &name, const SqlValue &value)
{
    const QString n = name.startsWith(u':') ? name : u':' + name;
    for (auto &b : m_bindings) {
        if (b.first == n) {
            b.second = value;
            return;
        }
    }
    m_bindings.emplace_back(n, value);
}

bool Dataset::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool Dataset::fetch(const QString &sql, const Bindings &bindings, std::vector<Row> &rows, bool keepColumns)
{
    sqlite3_stmt *stmt = m_c.prepare(sql, bindings);
    if (!stmt)
        return fail(m_c.errorText());
    const int n = sqlite3_column_count(stmt);
    if (!keepColumns) {
        m_columns.clear();
        m_index.clear();
        m_number.clear();
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
            const char *decl = sqlite3_column_decltype(stmt, i);
            const bool number = decl ? qstrnicmp(decl, "fixed4int", 9) == 0
                                     : (Schema::isNumberField(name) || m_extraNumbers.contains(name));
            m_columns << name;
            m_number << number;
            const QString key = name.toLower();
            if (!m_index.contains(key))
                m_index.insert(key, i);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(readColumn(stmt, i, m_number.value(i)));
        rows.push_back(std::move(row));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        m_c.recordError(QStringLiteral("查询失败"));
    sqlite3_reset(stmt);
    return ok ? true : fail(m_c.errorText());
}

bool Dataset::open()
{
    close();
    m_error.clear();
    std::vector<Row> rows;
    if (!fetch(sql(), m_bindings, rows, false))
        return false;
    m_rows = std::move(rows);
    m_open = true;
    m_sortField.clear();
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emitReset();
    return true;
}

bool Dataset::exec()
{
    m_error.clear();
    if (!m_c.exec(sql(), m_bindings))
        return fail(m_c.errorText());
    return true;
}

void Dataset::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_rows.clear();
    m_columns.clear();
    m_index.clear();
    m_number.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_state = State::Browse;
    m_changes.clear();
    m_sortField.clear();
    if (wasOpen)
        emitReset();
}

bool Dataset::refresh()
{
    const qint64 keepId = (m_open && m_cur >= 0) ? id() : -1;
    const int keepRow = m_cur;
    const QString sortField = m_sortField;
    const Qt::SortOrder sortOrder = m_sortOrder;
    freeze();
    const bool ok = open();
    if (ok) {
        if (!sortField.isEmpty())
            sortBy(sortField, sortOrder);
        if (!(keepId >= 0 && locate(QStringLiteral("id"), keepId)) && !m_rows.empty())
            moveTo(std::clamp(keepRow, 0, recordCount() - 1));
    }
    thaw();
    return ok;
}

int Dataset::columnIndex(const QString &field) const
{
    return m_index.value(field.toLower(), -1);
}

const SqlValue &Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= int(m_rows[row].size()))
        return NullValue;
    return m_rows[row][column];
}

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

void Dataset::first()
{
    m_bof = true;
    m_eof = m_rows.empty();
    setCurrent(m_rows.empty() ? -1 : 0);
}

void Dataset::last()
{
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    setCurrent(recordCount() - 1);
}

void Dataset::next()
{
    if (m_cur + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    setCurrent(m_cur + 1);
}

void Dataset::prior()
{
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_cur - 1);
}

bool Dataset::moveTo(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    m_bof = m_eof = false;
    setCurrent(row);
    return true;
}

bool Dataset::locate(const QString &field, const SqlValue &value)
{
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        const SqlValue &v = m_rows[r][col];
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
    if (m_state != State::Browse) {
        auto it = m_changes.constFind(field.toLower());
        if (it != m_changes.constEnd())
            return *it;
        const int col = columnIndex(field);
        return (col >= 0 && col < int(m_buffer.size())) ? m_buffer[col] : SqlValue();
    }
    const int col = columnIndex(field);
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

void Dataset::append()
{
    cancel();
    m_state = State::Insert;
    m_buffer.assign(m_columns.size(), SqlValue());
    m_changes.clear();
}

bool Dataset::edit()
{
    if (m_state != State::Browse)
        return true;
    if (m_cur < 0)
        return fail(QStringLiteral("没有数据可修改"));
    m_state = State::Edit;
    m_buffer = m_rows[m_cur];
    m_changes.clear();
    return true;
}

void Dataset::set(const QString &field, const SqlValue &value)
{
    if (m_state == State::Browse && !edit())
        return;
    m_changes.insert(field.toLower(), value);
}

bool Dataset::rereadRow(qint64 rowId, Row &row)
{
    std::vector<Row> rows;
    // The table's own columns, matched to the result's by name.
    const QStringList keepColumns = m_columns;
    const QHash<QString, int> keepIndex = m_index;
    const QList<bool> keepNumber = m_number;
    const bool ok = fetch(QStringLiteral("select * from %1 where id = :id").arg(m_table), {{":id", rowId}}, rows, false);
    const QStringList tableColumns = m_columns;
    const QHash<QString, int> tableIndex = m_index;
    m_columns = keepColumns;
    m_index = keepIndex;
    m_number = keepNumber;
    if (!ok || rows.empty())
        return false;
    row.assign(m_columns.size(), SqlValue());
    for (int i = 0; i < m_columns.size(); ++i) {
        const int t = tableIndex.value(m_columns[i].toLower(), -1);
        if (t >= 0)
            row[i] = rows[0][t];
        else if (i < int(m_buffer.size()))
            row[i] = m_buffer[i];
    }
    return true;
}

bool Dataset::post()
{
    if (m_state == State::Browse)
        return true;
    m_error.clear();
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
            return fail(m_c.errorText());
        rowId = m_c.lastInsertId();
    } else {
        const int idCol = columnIndex(QStringLiteral("id"));
        if (idCol < 0 || idCol >= int(m_buffer.size()))
            return fail(QStringLiteral("查询结果没有 id，无法修改"));
        rowId = m_buffer[idCol].toInteger();
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = :") + n;
            bindings.emplace_back(QStringLiteral(":id__"), rowId);
            const QString sql = QStringLiteral("update %1 set %2 where id = :id__").arg(m_table, sets.join(QStringLiteral(", ")));
            if (!m_c.exec(sql, bindings))
                return fail(m_c.errorText());
        }
    }

    Row row;
    if (!m_open) {
        m_state = State::Browse;
        m_changes.clear();
        return true;
    }
    if (!rereadRow(rowId, row)) {
        // The row was written; show what was set.
        row = m_buffer;
        for (int i = 0; i < m_columns.size(); ++i) {
            auto it = m_changes.constFind(m_columns[i].toLower());
            if (it != m_changes.constEnd())
                row[i] = *it;
        }
    }
    const State was = m_state;
    m_state = State::Browse;
    m_changes.clear();
    if (was == State::Insert) {
        m_rows.push_back(std::move(row));
        m_cur = recordCount() - 1;
        m_bof = false;
        m_eof = false;
        if (!m_frozen) {
            emit rowInserted(m_cur);
            emit currentChanged(m_cur);
            emit changed();
        }
    } else {
        m_rows[m_cur] = std::move(row);
        if (!m_frozen) {
            emit rowChanged(m_cur);
            emit changed();
        }
    }
    return true;
}

void Dataset::cancel()
{
    m_state = State::Browse;
    m_changes.clear();
    m_buffer.clear();
}

bool Dataset::remove()
{
    cancel();
    if (m_cur < 0)
        return fail(QStringLiteral("没有数据可删除"));
    if (columnIndex(QStringLiteral("id")) < 0)
        return fail(QStringLiteral("查询结果没有 id，无法删除"));
    if (!m_c.exec(QStringLiteral("delete from %1 where id = :id").arg(m_table), {{":id", id()}}))
        return fail(m_c.errorText());
    const int row = m_cur;
    m_rows.erase(m_rows.begin() + row);
    m_cur = m_rows.empty() ? -1 : std::min(row, recordCount() - 1);
    m_eof = m_rows.empty();
    if (!m_frozen) {
        emit rowRemoved(row);
        emit currentChanged(m_cur);
        emit changed();
    }
    return true;
}

void Dataset::sortBy(const QString &field, Qt::SortOrder order)
{
    const int col = columnIndex(field);
    if (col < 0 || !m_open)
        return;
    const qint64 keepId = m_cur >= 0 ? id() : -1;
    const bool number = m_number.value(col);
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::vector<QCollatorSortKey> keys;
    if (!number) {
        keys.reserve(m_rows.size());
        for (const Row &r : m_rows)
            keys.push_back(collator.sortKey(r[col].toText()));
    }
    auto less = [&](int a, int b) {
        const SqlValue &va = m_rows[a][col];
        const SqlValue &vb = m_rows[b][col];
        if (va.isNull() != vb.isNull())
            return va.isNull();
        if (number || (va.isInteger() && vb.isInteger()))
            return number ? va.toMoney() < vb.toMoney() : va.toInteger() < vb.toInteger();
        return keys[a].compare(keys[b]) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(), less);
    else
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return less(b, a); });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order_)
        sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    m_sortField = field;
    m_sortOrder = order;
    freeze();
    if (!(keepId >= 0 && locate(QStringLiteral("id"), keepId)) && !m_rows.empty())
        m_cur = 0;
    thaw();
}

void Dataset::thaw()
{
    if (m_frozen > 0 && --m_frozen == 0)
        emitReset();
}

void Dataset::emitReset()
{
    if (m_frozen)
        return;
    emit reset();
    emit currentChanged(m_cur);
    emit changed();
}
