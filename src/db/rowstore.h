#pragma once

#include "sqlvalue.h"

#include <QByteArray>
#include <vector>

// The rows of an open result, kept compactly: one fixed-size cell per field
// and the texts of all rows in one UTF-8 buffer, turned into QString only when
// a field is read. Rows are addressed in their shown order, which sorting and
// deleting change without moving any cell.
class RowStore
{
public:
    void reset(int columns);
    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_order.size()); }

    SqlValue value(int row, int column) const;
    std::vector<SqlValue> row(int row) const;

    // Room for `rows` rows more, when their number is known beforehand.
    void reserve(int rows)
    {
        m_cells.reserve(m_cells.size() + size_t(qMax(0, rows)) * size_t(m_columns));
        m_order.reserve(m_order.size() + size_t(qMax(0, rows)));
    }

    // Filling, a row at a time, in column order.
    void beginRow() {}
    void addNull() { m_cells.push_back({0, 0, Null}); }
    void addInteger(qint64 v) { m_cells.push_back({v, 0, Integer}); }
    void addMoney(qint64 raw) { m_cells.push_back({raw, 0, Amount}); }
    void addReal(double v);
    void addText(const char *utf8, int bytes);
    void endRow() { m_order.push_back(int(m_cells.size() / size_t(m_columns)) - 1); }

    void appendRow(const std::vector<SqlValue> &values);
    void replaceRow(int row, const std::vector<SqlValue> &values);
    void removeRow(int row);
    // Shown order: position -> stored row.
    std::vector<int> &order() { return m_order; }

private:
    enum Type : quint8 { Null, Integer, Amount, Real, Text };
    struct Cell
    {
        qint64 v; // the value, or the text's offset in m_text
        qint32 len;
        Type type;
    };
    void addValue(const SqlValue &v);
    void putValue(size_t at, const SqlValue &v);

    int m_columns = 0;
    std::vector<Cell> m_cells;
    QByteArray m_text;
    std::vector<int> m_order;
};
