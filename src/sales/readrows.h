#pragma once

#include "db/dataset.h"

#include <optional>
#include <utility>
#include <vector>

// For the rules of this folder: runs a select on a statement of its own (never
// on a shared query) and hands each row to `read`; nullopt when it fails.
namespace SalesRows {

template <class F>
auto read(Connection &c, const QString &sql, const Bindings &bindings, F read)
    -> std::optional<std::vector<decltype(read(std::declval<const Dataset &>()))>>
{
    Dataset q(c, QString());
    if (!q.setStatement(sql, bindings) || !q.open())
        return std::nullopt;
    std::vector<decltype(read(std::declval<const Dataset &>()))> out;
    out.reserve(q.recordCount());
    for (int i = 0; i < q.recordCount(); ++i) {
        q.moveTo(i);
        out.push_back(read(std::as_const(q)));
    }
    return out;
}

} // namespace SalesRows
