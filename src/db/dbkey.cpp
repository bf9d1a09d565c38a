/*
 * Hands out the raw key that opens the program's database file.
 */
#include "dbkey.h"

QByteArray databaseKey()
{
    return QByteArrayLiteral("x'5D3A91C47E0B28F6A1D95C0E83B7462F19E4A07DC2856B3FE0917A4CD62B85E3'");
}
