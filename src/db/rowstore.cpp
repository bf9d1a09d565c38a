/*
 * Keeps query rows as a flat, row-major array of typed 64-bit cells, m_columns per row, with text
 * held as offset and length into one shared UTF-8 buffer. m_order maps visible row numbers to
 * stored rows, so removing a row only drops its order entry and replacing one overwrites its cells
 * in place.
 */
#include "rowstore.h"

#include <cstring>

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_cells.clear();
    m_text.clear();
    m_order.clear();
}

void RowStore::addReal(double v)
{
    // The double's bits go into the 64-bit cell field unchanged; value() copies them back the same
    // way, so nothing is rounded.
    qint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    m_cells.push_back({bits, 0, Real});
}

void RowStore::addText(const char *utf8, int bytes)
{
    m_cells.push_back({qint64(m_text.size()), bytes, Text});
    m_text.append(utf8, bytes);
}

SqlValue RowStore::value(int row, int column) const
{
    // Any row or column outside the store reads as Null.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    const Cell &c = m_cells[size_t(m_order[row]) * m_columns + column];
    switch (c.type) {
    case Null:
        return {};
    case Integer:
        return SqlValue(c.v);
    case Amount:
        return SqlValue(Money::fromRaw(c.v));
    case Real: {
        double d;
        std::memcpy(&d, &c.v, sizeof d);
        return SqlValue(d);
    }
    case Text:
        return SqlValue(QString::fromUtf8(m_text.constData() + c.v, c.len));
    }
    return {};
}

std::vector<SqlValue> RowStore::row(int row) const
{
    std::vector<SqlValue> out;
    out.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        out.push_back(value(row, c));
    return out;
}

void RowStore::addValue(const SqlValue &v)
{
    m_cells.push_back({0, 0, Null});
    putValue(m_cells.size() - 1, v);
}

void RowStore::putValue(size_t at, const SqlValue &v)
{
    Cell &c = m_cells[at];
    // A value none of the branches recognize leaves the cell Null. New text is always appended, so
    // text it replaces stays in m_text.
    c = {0, 0, Null};
    if (auto t = v.textPtr()) {
        const QByteArray u = t->toUtf8();
        c = {qint64(m_text.size()), qint32(u.size()), Text};
        m_text.append(u);
    } else if (auto m = v.moneyPtr()) {
        c = {m->raw(), 0, Amount};
    } else if (auto i = v.integerPtr()) {
        c = {*i, 0, Integer};
    } else if (auto r = v.realPtr()) {
        qint64 bits;
        std::memcpy(&bits, r, sizeof bits);
        c = {bits, 0, Real};
    }
}

void RowStore::appendRow(const std::vector<SqlValue> &values)
{
    // Missing trailing values become Null and extra ones are ignored, so every row holds exactly
    // m_columns cells.
    for (int c = 0; c < m_columns; ++c)
        addValue(c < int(values.size()) ? values[c] : SqlValue());
    endRow();
}

void RowStore::replaceRow(int row, const std::vector<SqlValue> &values)
{
    if (row < 0 || row >= rowCount())
        return;
    const size_t base = size_t(m_order[row]) * m_columns;
    for (int c = 0; c < m_columns; ++c)
        putValue(base + c, c < int(values.size()) ? values[c] : SqlValue());
}

void RowStore::removeRow(int row)
{
    if (row >= 0 && row < rowCount())
        m_order.erase(m_order.begin() + row);
}
