#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The tables of the shop's database, their fields and grid titles, and the
// built-in rows of a new database.
namespace Schema {

// Integer: a whole number that is not an amount (the id of another row).
enum class Kind { Text, Date, Number, Integer };

struct Field
{
    QString name;
    Kind kind;
    QString title; // the grid's column title; empty for fields never shown
};

struct Table
{
    QString name;
    QString title;
    std::vector<Field> fields; // without the counter `id`
};

const std::vector<Table> &tables();
const Table *table(const QString &name);

// The two engines' words for the same tables.
enum class Dialect { File, Server };

// Statements that create every table and index of a new database, at the
// newest version of the schema (migrations.h). On the server, amounts are
// 64-bit integers (the engine knows them from the schema), and every text
// sorts by its bytes, as on the file.
QStringList createStatements(Dialect dialect = Dialect::File);

// The operator who always exists and whose rights cannot be changed.
inline const QString AdminName = QStringLiteral("系统管理员");
// The initial password of that operator in a new database.
inline const QString AdminInitialPassword = QStringLiteral("888888");
// The seven permission names.
const QStringList &permissionNames();

} // namespace Schema
