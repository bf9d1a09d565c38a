#pragma once

#include "core/money.h"

#include <QList>
#include <optional>
#include <QString>

class Connection;

// The postings that move stock: purchases (with their returns), stock
// movements, zeroing, unit conversion and replenishment. Each runs as one
// transaction and finds the goods row by its triple (code, name, unit), the
// first such row when there are several; a purchase or movement line is found
// by its id. What is posted is read from the database inside the transaction.
namespace StockPosting {

inline const QString Audited = QStringLiteral("已审核");
inline const QString Unaudited = QStringLiteral("未审核");
inline const QString Unknown = QStringLiteral("未知");
inline const QString ReplenishRemark = QStringLiteral("补货");

struct Triple
{
    QString txm, ppgg, dw;
};

enum class Status {
    Ok,
    NotFound,       // the line or goods row is gone
    AlreadyUndone,  // un-audit of a line that is not audited
    Audited,        // an edit or delete of a line that is audited
    Invalid,        // an amount that does not fit
    Failed,         // the database refused; nothing was written
};

struct Result
{
    Status status = Status::Failed;
    QString error;
    qint64 id = 0; // the line written by an add
    bool ok() const { return status == Status::Ok; }
};

// A purchase line (`cgfx`) or a stock movement (`rkfx`, where `who` is the
// reason `lx`). The amount is `jg` × `sl` rounded with "0.00"; price and
// quantity are taken to two decimals.
struct Line
{
    QString rq;
    QString who; // `ghs` of a purchase, `lx` of a movement
    QString jsr, lb, txm, ppgg, dw, bz;
    Money jg, sl;
    Money je() const { return (jg.rounded2() * sl.rounded2()).rounded2(); }
};

// The stock fields of one goods row.
struct Stock
{
    Money kcsl, kcjg, kcje;
};

// Books a purchase of quantity q and amount a into stock (moving average):
// kcsl + q, kcje + a; then kcjg = kcje / kcsl when both are non-zero, kcje =
// kcjg × kcsl when only the value is zero, kcje = 0 when the quantity is zero.
// Invalid fields in the result when an amount does not fit.
Stock purchased(Stock s, Money q, Money a);
// Books a movement of quantity q at the stock price: kcsl + q, kcje = kcjg ×
// kcsl; the price stays.
Stock moved(Stock s, Money q);

// Purchases: a new line, audited and booked; an edited un-audited line saved
// audited and booked; un-audit takes a line back out of stock.
Result addPurchase(Connection &c, const Line &line);
Result savePurchase(Connection &c, qint64 id, const Line &line);
Result unauditPurchase(Connection &c, qint64 id);

// Stock movements, the same three.
Result addMovement(Connection &c, const Line &line);
Result saveMovement(Connection &c, qint64 id, const Line &line);
Result unauditMovement(Connection &c, qint64 id);

// Deleting a purchase or movement line: only an un-audited one, which
// booked nothing. An audited line (its state read inside the transaction)
// is refused with AuditedText; what it booked stays until it is taken back.
inline const QString AuditedText = QStringLiteral("已审核的单据不可删除，请先反审！");
Result removePurchase(Connection &c, qint64 id);
Result removeMovement(Connection &c, qint64 id);

// Sets the stock quantity and value of every given goods row to 0, the stock
// price stays: all of them or none.
Result zero(Connection &c, const QList<qint64> &goodsIds);

// Moves `quantity` from the source row into `result` units of the target row;
// each side is revalued at its own stock price. A missing target row is
// created with category "未知", stock price and value 0.
Result convert(Connection &c, const Triple &source, const Triple &target, Money quantity, Money result);

// Records a purchase of `sl` of the goods at its purchase price, dated `rq`,
// remark "补货", and books it into its stock.
Result replenish(Connection &c, const Triple &goods, const QString &ghs, const QString &jsr, const QString &rq,
                 Money sl);

// The look-up of a typed code: the goods row when exactly one has the code.
struct Goods
{
    QString lb, txm, ppgg, dw;
    Money jj, kcjg;
};
std::optional<Goods> goodsByCode(Connection &c, const QString &code);

} // namespace StockPosting
