/*
 * Builds the shell's statements as QueryStatement values made of lines of text, named bindings and
 * an empty third part; an operator's name goes in only through the :yhmc or :yh binding, never
 * into the text itself.
 */
#include "appqueries.h"

namespace AppQueries {

Statement operatorNames()
{
    return {{QStringLiteral("select yhmc from yhsz order by id")}, {}, {}};
}

Statement operatorNamed(const QString &name)
{
    return {{QStringLiteral("SELECT * FROM yhsz"), QStringLiteral("where yhmc=:yhmc")},
            {{QStringLiteral(":yhmc"), name}},
            {}};
}

Statement permissionGroupsOf(const QString &name)
{
    return {{QStringLiteral("select qx from quanxian where yh = :yh order by id")}, {{QStringLiteral(":yh"), name}}, {}};
}

} // namespace AppQueries
