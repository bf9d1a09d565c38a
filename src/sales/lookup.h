#pragma once

#include <QString>

class Dataset;

// The till's look-ups on a typed card number or code. Each runs on the shared
// query of its table and leaves it on the rows found; the statement is set
// again only when another window gave the query a different one.
namespace Lookup {

// "SELECT * FROM kh where bm=..." on the member query; true when exactly one
// member has the card number.
bool member(Dataset &kh, const QString &cardNumber);
// "SELECT * FROM sp where txm=..." on the goods query; true when exactly one
// goods row has the code.
bool goods(Dataset &sp, const QString &code);

} // namespace Lookup
