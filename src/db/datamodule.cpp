/*
 * Builds the program's data module: one connection on a database path, a settings dataset on table
 * danwei, and one shared dataset per table. Each shared dataset gets a default statement reading
 * its whole table and an object name equal to its member name, so query() can find it by name. The
 * constructor then opens the connection, then the settings dataset. On either failure it stores
 * the error text, leaves m_ready false and, if the settings could not be read, closes the
 * connection again.
 */
#include "datamodule.h"

TDM1 *DM1 = nullptr;

namespace {

// Gives a dataset a statement that reads every row of its own table, so readsOwnTable() holds and
// append, edit and remove are allowed until a window sets another statement.
void setDefault(Dataset &q, const QString &table)
{
    q.setStatement(QStringLiteral("select*from ") + table);
    q.setObjectName(QString());
}

} // namespace

TDM1::TDM1(const QString &path, QObject *parent)
    : QObject(parent),
      ADOC1(path),
      ATdanwei1(ADOC1, QStringLiteral("danwei")),
      AQghs1(ADOC1, QStringLiteral("ghs")),
      AQsp1(ADOC1, QStringLiteral("sp")),
      AQyg1(ADOC1, QStringLiteral("yg")),
      AQkh1(ADOC1, QStringLiteral("kh")),
      AQlb1(ADOC1, QStringLiteral("lb")),
      AQcgfx1(ADOC1, QStringLiteral("cgfx")),
      AQkcfx1(ADOC1, QStringLiteral("sp")),
      AQyffx1(ADOC1, QStringLiteral("yffx")),
      AQszfx1(ADOC1, QStringLiteral("szfx")),
      AQxsz1(ADOC1, QStringLiteral("xsglz")),
      AQxsc1(ADOC1, QStringLiteral("xsglc")),
      AQxsfx1(ADOC1, QStringLiteral("xsfx")),
      AQcgtj1(ADOC1, QStringLiteral("cgtj1")),
      AQxstj1(ADOC1, QStringLiteral("xstj1")),
      AQxstj2(ADOC1, QStringLiteral("xstj2")),
      AQfkfx1(ADOC1, QStringLiteral("fkfx")),
      AQysfx1(ADOC1, QStringLiteral("ysfx")),
      AQskfx1(ADOC1, QStringLiteral("skfx")),
      AQszxm1(ADOC1, QStringLiteral("szxm")),
      AQyhsz1(ADOC1, QStringLiteral("yhsz")),
      AQquanxian1(ADOC1, QStringLiteral("quanxian")),
      AQrklx1(ADOC1, QStringLiteral("rklx")),
      AQdw1(ADOC1, QStringLiteral("dw")),
      AQzp1(ADOC1, QStringLiteral("zp")),
      AQduihuan1(ADOC1, QStringLiteral("duihuan")),
      AQdj1(ADOC1, QStringLiteral("dj")),
      AQrkfx1(ADOC1, QStringLiteral("rkfx")),
      AQczfx1(ADOC1, QStringLiteral("czfx"))
{
    // The names set from this list are what query() compares against, so a dataset missing here
    // cannot be found by name.
    const std::pair<Dataset *, const char *> named[] = {
        {&AQghs1, "AQghs1"},   {&AQsp1, "AQsp1"},         {&AQyg1, "AQyg1"},       {&AQkh1, "AQkh1"},
        {&AQlb1, "AQlb1"},     {&AQcgfx1, "AQcgfx1"},     {&AQkcfx1, "AQkcfx1"},   {&AQyffx1, "AQyffx1"},
        {&AQszfx1, "AQszfx1"}, {&AQxsz1, "AQxsz1"},       {&AQxsc1, "AQxsc1"},     {&AQxsfx1, "AQxsfx1"},
        {&AQcgtj1, "AQcgtj1"}, {&AQxstj1, "AQxstj1"},     {&AQxstj2, "AQxstj2"},   {&AQfkfx1, "AQfkfx1"},
        {&AQysfx1, "AQysfx1"}, {&AQskfx1, "AQskfx1"},     {&AQszxm1, "AQszxm1"},   {&AQyhsz1, "AQyhsz1"},
        {&AQquanxian1, "AQquanxian1"}, {&AQrklx1, "AQrklx1"}, {&AQdw1, "AQdw1"},   {&AQzp1, "AQzp1"},
        {&AQduihuan1, "AQduihuan1"}, {&AQdj1, "AQdj1"},   {&AQrkfx1, "AQrkfx1"},   {&AQczfx1, "AQczfx1"},
    };
    for (const auto &[q, name] : named) {
        setDefault(*q, q->table());
        q->setObjectName(QString::fromLatin1(name));
    }
    // ATdanwei1 is in neither this list nor sharedQueries(); query() matches its name separately.
    ATdanwei1.setObjectName(QStringLiteral("ATdanwei1"));
    ATdanwei1.setStatement(QStringLiteral("select * from danwei"));

    if (!ADOC1.open()) {
        m_error = ADOC1.errorText();
        return;
    }
    // The settings must open and hold at least one row; an empty table without an engine error
    // gets a fixed message.
    if (!ATdanwei1.open() || ATdanwei1.isEmpty()) {
        m_error = ATdanwei1.lastError().isEmpty() ? QStringLiteral("店铺信息缺失") : ATdanwei1.lastError();
        ADOC1.close();
        return;
    }
    m_ready = true;
}

TDM1::~TDM1()
{
    // The global is cleared only when it points at this instance, so destroying another TDM1
    // leaves it alone.
    if (DM1 == this)
        DM1 = nullptr;
}

QList<Dataset *> TDM1::sharedQueries()
{
    return {&AQghs1,   &AQsp1,    &AQyg1,   &AQkh1,   &AQlb1,   &AQcgfx1,      &AQkcfx1,
            &AQyffx1,  &AQszfx1,  &AQxsz1,  &AQxsc1,  &AQxsfx1, &AQcgtj1,      &AQxstj1,
            &AQxstj2,  &AQfkfx1,  &AQysfx1, &AQskfx1, &AQszxm1, &AQyhsz1,      &AQquanxian1,
            &AQrklx1,  &AQdw1,    &AQzp1,   &AQduihuan1, &AQdj1, &AQrkfx1,     &AQczfx1};
}

// Compares names exactly, including case, in the order sharedQueries() lists them.
Dataset *TDM1::query(const QString &name)
{
    if (name == QStringLiteral("ATdanwei1"))
        return &ATdanwei1;
    for (Dataset *q : sharedQueries())
        if (q->objectName() == name)
            return q;
    return nullptr;
}

// Sets neither m_ready nor m_error; the caller reads ATdanwei1.lastError() on failure.
bool TDM1::reopenSettings()
{
    return ATdanwei1.open() && !ATdanwei1.isEmpty();
}
