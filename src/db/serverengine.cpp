// A database on a PostgreSQL server, through libpq. The program's statements
// are written once for both engines; what the server words differently is
// done here: named parameters become numbered ones, "like" ignores the case of
// Latin letters as on the file, a write returns the ids of its rows, and the
// amount columns are those the schema names.
#include "engine.h"

#include "migrations.h"
#include "schema.h"
#include "serveradmin.h"

#include "core/tracelog.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <libpq-fe.h>

namespace {

// The server's built-in type oids that store() tells apart; a column of any other type is read as
// text.
constexpr Oid Int2 = 21, Int4 = 23, Int8 = 20, Numeric = 1700, Float4 = 700, Float8 = 701, Bool = 16, OidType = 26;

// The table that holds the schema version on a server.
const char *const VersionTable = "sjbb";
// The keys of the commits that wrote, kept for two days: a commit whose
// answer was lost is looked up there.
const char *const KeyTable = "jzjl";
// The channel every commit that changed tables notifies.
const char *const Channel = "salon_changes";

// The statement as the server takes it: ":name" parameters numbered "$n"
// (a name used twice keeps its number), and "like" as "ilike". Texts in
// quotes and comments are left as they are.
QString serverText(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 16);
    const int n = int(sql.size());
    // One left-to-right scan: each branch copies or rewrites one token and moves i past it, so
    // text inside quotes, -- comments and $$ bodies is never rewritten.
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // A quoted text or identifier is copied up to its closing quote. A doubled quote ('it''s')
        // just closes and reopens, which gives the same copy. Without a closing quote, the rest of
        // the statement is copied unchanged.
        if (c == u'\'' || c == u'"') {
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A -- comment is copied up to, but not including, its newline; the default branch then
        // copies the newline.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int end = sql.indexOf(u'\n', i);
            const int stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A $$ body is copied whole, so parameters and like inside it stay untouched.
        if (c == u'$' && i + 1 < n && sql[i + 1] == u'$') {
            const int end = sql.indexOf(QStringLiteral("$$"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A parameter is a colon followed by a letter or underscore. The check on the character
        // before keeps casts intact: in x::text the second colon follows a colon and is copied as
        // plain text. Example: ':a = :b or :a' gives '$1 = $2 or $1' with names [":a", ":b"], each
        // name keeping its colon as bind() expects.
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
            && !(i > 0 && sql[i - 1] == u':')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            const QString name = sql.mid(i, j - i);
            int index = int(names->indexOf(name));
            if (index < 0) {
                names->append(name);
                index = int(names->size()) - 1;
            }
            // Numbers are 1-based: the position in names plus one.
            out += u'$' + QString::number(index + 1);
            i = j;
            continue;
        }
        // Whole words are read at once, so like is replaced only as a whole word, in any case, and
        // never inside a longer name such as like_x.
        if (c.isLetter() || c == u'_') {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (word.compare(u"like", Qt::CaseInsensitive) == 0)
                out += QStringLiteral("ilike");
            else
                out += word;
            i = j;
            continue;
        }
        // Anything else (operators, digits, blanks, a lone colon) is copied one character at a
        // time.
        out += c;
        ++i;
    }
    return out;
}

// The first word of a statement and, for a write, its table.
struct Shape
{
    QString verb;  // lower case
    QString table; // lower case; empty unless insert/update/delete
};

Shape shapeOf(const QString &sql)
{
    // The case-insensitive option lets [a-z]+ match upper-case verbs as well. For "Update SP set
    // ..." the verb is update and the table sp; for "select ..." the table stays empty.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from|[a-z]+)\\s*([A-Za-z_][A-Za-z0-9_]*)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    Shape s;
    if (!m.hasMatch())
        return s;
    // Only the first word is kept, so "insert into" and "delete from" become insert and delete.
    s.verb = m.captured(1).toLower().section(u' ', 0, 0).simplified();
    if (s.verb == u"insert" || s.verb == u"update" || s.verb == u"delete")
        s.table = m.captured(2).toLower();
    return s;
}

// Where the first statement of the text ends: at its first ";" outside
// quotes and comments (or at the end), and whether anything but blanks,
// comments and semicolons follows it.
struct FirstStatement
{
    int end;
    bool more;
};

// Finds the first semicolon outside quotes, $$ bodies and -- comments. Once one is found, any
// quote, $$ or other non-blank after it means a further statement. Examples: "select 1; -- done"
// gives end 8 and more false; "select 1; select 2" gives end 8 and more true; "select 1" gives end
// 8 (its length) and more false.
FirstStatement firstStatement(const QString &text)
{
    const int n = int(text.size());
    int end = -1;
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int close = text.indexOf(c, i + 1);
            // The check comes before the quoted text is skipped, so a quote after the first
            // semicolon counts as a further statement.
            if (end >= 0)
                return {end, true};
            i = close < 0 ? n : close + 1;
        } else if (c == u'$' && i + 1 < n && text[i + 1] == u'$') {
            const int close = text.indexOf(QStringLiteral("$$"), i + 2);
            if (end >= 0)
                return {end, true};
            i = close < 0 ? n : close + 2;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            const int line = text.indexOf(u'\n', i);
            // Comments are skipped wherever they are, so a trailing comment never counts as more
            // text.
            i = line < 0 ? n : line + 1;
        } else if (c == u';') {
            // Only the first semicolon marks the end; later ones with only blanks between them
            // count as nothing.
            if (end < 0)
                end = i;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else {
            if (end >= 0)
                return {end, true};
            ++i;
        }
    }
    return {end < 0 ? n : end, false};
}

class ServerEngine;

// One named prepared statement on the server. bind() turns values into the text form libpq sends,
// and step() executes on its first call, then walks the result rows. The destructor frees the
// result and the description and asks the engine to deallocate the server statement. m_desc comes
// from PQdescribePrepared and gives column names and types before any execution.
class ServerStatement final : public Statement
{
public:
    ServerStatement(ServerEngine &engine, QByteArray name, QStringList params, PGresult *description,
                    bool returnsId, bool inserts, QStringList writes)
        : m_engine(engine), m_name(std::move(name)), m_params(std::move(params)), m_desc(description),
          m_returnsId(returnsId), m_inserts(inserts)
    {
        m_writes = std::move(writes);
        // One value and one null flag per distinct parameter name, in $n order.
        m_values.resize(m_params.size());
        m_null.resize(m_params.size());
    }
    ~ServerStatement() override;

    // Checks that every binding names a parameter and, with assign, stores its value. It then
    // requires that every parameter got a binding, so a missing one fails here rather than on the
    // server. With assign false only the names are checked, and earlier values stay.
    bool bind(const Bindings &bindings, bool assign, QString *error) override
    {
        QVector<char> bound(m_params.size(), 0);
        for (const auto &[name, value] : bindings) {
            // Names may be given with or without the leading colon; both match the ":name" kept by
            // serverText.
            const QString n = name.startsWith(u':') ? name : u':' + name;
            const int idx = int(m_params.indexOf(n));
            if (idx < 0) {
                *error = QStringLiteral("语句中没有参数 %1").arg(n);
                return false;
            }
            bound[idx] = 1;
            if (!assign)
                continue;
            m_null[idx] = false;
            if (auto t = value.textPtr()) {
                // NUL characters are removed first: libpq passes text parameters as NUL-terminated
                // strings and would cut the text at the first one.
                m_values[idx] = t->contains(QChar(0)) ? QString(*t).remove(QChar(0)).toUtf8() : t->toUtf8();
            } else if (auto m = value.moneyPtr()) {
                if (!m->isValid()) {
                    *error = QStringLiteral("参数 %1 不是有效的数值").arg(n);
                    return false;
                }
                // Amounts are sent as their raw scaled integer, matching the bigint columns; an
                // invalid amount is refused rather than sent.
                m_values[idx] = QByteArray::number(m->raw());
            } else if (auto i = value.integerPtr()) {
                m_values[idx] = QByteArray::number(*i);
            } else if (auto r = value.realPtr()) {
                // 17 significant digits let the double be read back as the same value.
                m_values[idx] = QByteArray::number(*r, 'g', 17);
            } else {
                // Any other value is sent as SQL NULL.
                m_null[idx] = true;
                m_values[idx].clear();
            }
        }
        for (int i = 0; i < m_params.size(); ++i) {
            if (!bound[i]) {
                *error = QStringLiteral("参数 %1 没有绑定值").arg(m_params[i]);
                return false;
            }
        }
        return true;
    }

    // Frees the result, so the next step() executes again with the values bound at that time;
    // m_row -1 puts the cursor before the first row.
    void reset() override
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
    }

    Step step() override;

    // Before the first step() only the prepared description exists; it has the same columns as a
    // result, so names and types are known early.
    const PGresult *meta() const { return m_result ? m_result : m_desc; }
    // A statement given an added returning id shows no columns: its id rows are engine
    // bookkeeping, not results for the caller.
    int columnCount() const override { return m_returnsId ? 0 : PQnfields(meta()); }
    QString columnName(int column) const override { return QString::fromUtf8(PQfname(meta(), column)); }
    std::optional<bool> tableAmount(int column) const override;

    // Appends one cell for column col of the current row. number means the caller wants an amount:
    // integer types then become raw Money, otherwise plain integers.
    void store(RowStore &rows, int col, bool number) const override
    {
        if (PQgetisnull(m_result, m_row, col)) {
            rows.addNull();
            return;
        }
        const char *t = PQgetvalue(m_result, m_row, col);
        const int bytes = PQgetlength(m_result, m_row, col);
        switch (PQftype(m_result, col)) {
        case Int2:
        case Int4:
        case Int8:
        case OidType: {
            // Results come in text format, so integers are parsed from their digits.
            const qint64 v = QByteArray::fromRawData(t, bytes).toLongLong();
            number ? rows.addMoney(v) : rows.addInteger(v);
            return;
        }
        case Numeric: {
            const QByteArray d = QByteArray::fromRawData(t, bytes);
            // A numeric without a point, such as a sum of bigint amounts, is taken as an integer
            // when it fits in 64 bits; otherwise it falls through to the double path.
            if (!d.contains('.')) {
                bool ok = false;
                const qint64 v = d.toLongLong(&ok);
                if (ok) {
                    number ? rows.addMoney(v) : rows.addInteger(v);
                    return;
                }
            }
            // An average or a quotient: the amount to the nearest unit of
            // the scaled integer, or a real.
            const double r = d.toDouble();
            // Example: avg over raw amounts 100 and 105 gives "102.5000…", read as 102.5. As an
            // amount, llround makes it 103 (half away from zero); otherwise it stays the real
            // 102.5.
            number ? rows.addMoney(qint64(std::llround(r))) : rows.addReal(r);
            return;
        }
        case Float4:
        case Float8:
            rows.addReal(QByteArray::fromRawData(t, bytes).toDouble());
            return;
        case Bool:
            // Booleans arrive as "t" or "f" and are stored as 1 or 0.
            rows.addInteger(t[0] == 't' ? 1 : 0);
            return;
        default:
            // A text column asked for as an amount is parsed as Money first; text that does not
            // parse is kept as text.
            if (number) {
                const Money m = Money::parse(QString::fromUtf8(t, bytes));
                if (m.isValid()) {
                    rows.addMoney(m.raw());
                    return;
                }
            }
            rows.addText(t, bytes);
        }
    }

    // Reads one cell through a one-column RowStore, so a single value is converted exactly as
    // store() converts a column of rows.
    SqlValue value(int col, bool number) const override
    {
        RowStore one;
        one.reset(1);
        store(one, col, number);
        one.endRow();
        return one.value(0, 0);
    }

    qint64 insertedId() const { return m_insertedId; }
    int changed() const { return m_changed; }

private:
    ServerEngine &m_engine;
    QByteArray m_name;
    QStringList m_params;
    // Owned by the statement; freed in the destructor.
    PGresult *m_desc;
    bool m_returnsId;
    bool m_inserts;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    // The current execution's result; nullptr before the first step() and after reset().
    PGresult *m_result = nullptr;
    int m_row = -1;
    // -1 when the last execution inserted nothing.
    qint64 m_insertedId = -1;
    int m_changed = 0;
};

// Owns one libpq connection. Statements are prepared under the names s1, s2, … and run through
// execute(). Every result passes through keep(), which records the SQLSTATE and message that
// lastError() turns into a Failure, and marks the connection broken when the fault was the
// connection's. The amount columns learned in open() let tableAmount() tell amounts from other
// integers.
class ServerEngine final : public Engine
{
public:
    explicit ServerEngine(const QString &conninfo) : m_conninfo(conninfo) {}
    ~ServerEngine() override
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    // Connects, then sets up the session in order: client encoding, silent notices, application
    // name, lock wait, the commit-key table and its pruning, listening on the change channel, and
    // the amount columns. Any failure closes the connection and leaves m_conn null, so lost() then
    // reports true.
    bool open(Failure *failure) override
    {
        m_conn = PQconnectdb(m_conninfo.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            TraceLog::database(QStringLiteral("无法连接数据库服务器：") + QString::fromUtf8(PQerrorMessage(m_conn)));
            PQfinish(m_conn);
            m_conn = nullptr;
            *failure = {Connection::Error::Lost, Connection::lostText()};
            return false;
        }
        PQsetClientEncoding(m_conn, "UTF8");
        // The server's notices ("already exists, skipping") are not the
        // operator's business.
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
        // Other sessions on the database are seen by this name (restore and
        // compaction wait for them to end).
        char *name = PQescapeLiteral(m_conn, ServerAdmin::applicationName().toUtf8().constData(), size_t(-1));
        // PQescapeLiteral quotes the name as an SQL literal, doubling any quote in it. When it
        // fails, the empty text makes the chain below fail.
        const QString named = name ? QStringLiteral("set application_name = %1").arg(QString::fromUtf8(name)) : QString();
        PQfreemem(name);
        // A lock held by another till is waited for as long as on the file.
        if (named.isEmpty() || !run(named) || !run(QStringLiteral("set lock_timeout = %1").arg(Connection::busyTimeout()))
            || !run(QStringLiteral("create table if not exists %1 (jm text primary key, sj timestamptz not null "
                                   "default now())")
                        .arg(QLatin1String(KeyTable)))
            || !run(QStringLiteral("delete from %1 where sj < now() - interval '2 days'").arg(QLatin1String(KeyTable)))
            || !run(QStringLiteral("listen %1").arg(QLatin1String(Channel))) || !learnAmounts()) {
            *failure = lastError(QStringLiteral("无法使用服务器上的数据库"));
            // Each step of the chain above runs only if the one before succeeded; lastError()
            // reports the state of the first failure.
            PQfinish(m_conn);
            m_conn = nullptr;
            return false;
        }
        return true;
    }

    // Rejects text after the first semicolon and empty statements. It then rewrites the statement
    // with serverText, adds returning id when it writes a schema table, prepares it, and describes
    // it so column types are known before execution.
    std::unique_ptr<Statement> prepare(const QString &sql, Failure *failure) override
    {
        const FirstStatement first = firstStatement(sql);
        if (first.more) {
            *failure = {Connection::Error::Failed, QStringLiteral("一次只能执行一条语句，其后的文字不会执行：%1")
                                                        .arg(sql.mid(first.end + 1).trimmed())};
            return nullptr;
        }
        if (sql.left(first.end).trimmed().isEmpty()) {
            *failure = {Connection::Error::Failed, QStringLiteral("语句为空")};
            return nullptr;
        }
        QStringList names;
        QString text = serverText(sql.left(first.end), &names);
        // Verb and table are read from the original text; rewriting changes neither.
        const Shape shape = shapeOf(sql);
        // A write to a table of the shop tells the ids of its rows: the
        // inserted id, and the rows a commit announces.
        const bool returnsId = !shape.table.isEmpty() && Schema::table(shape.table)
                               && !text.contains(QStringLiteral("returning"), Qt::CaseInsensitive);
        if (returnsId) {
            // The text already ends before the semicolon; trailing spaces and newlines are
            // removed, so the added clause follows the statement directly.
            while (text.endsWith(u';') || text.endsWith(u' ') || text.endsWith(u'\n'))
                text.chop(1);
            text += QStringLiteral(" returning id");
        }
        // m_serial only grows, so no name is reused on this connection, including names of
        // statements never deallocated.
        const QByteArray name = "s" + QByteArray::number(++m_serial);
        // With nParams 0, the server infers every parameter's type from the statement.
        PGresult *r = PQprepare(m_conn, name.constData(), text.toUtf8().constData(), 0, nullptr);
        if (!keep(r)) {
            *failure = lastError(QStringLiteral("语句有误"));
            return nullptr;
        }
        PGresult *desc = PQdescribePrepared(m_conn, name.constData());
        if (!keep(desc)) {
            *failure = lastError(QStringLiteral("语句有误"));
            return nullptr;
        }
        // Only the shop's own tables are announced (not a scratch table).
        QStringList writes;
        // Schema::table on an empty name gives nullptr, so selects never announce; nor do writes
        // to tables that Connection::unannounced names.
        if (Schema::table(shape.table) && !Connection::unannounced(shape.table))
            writes << shape.table;
        return std::make_unique<ServerStatement>(*this, name, names, desc, returnsId, shape.verb == u"insert",
                                                 writes);
    }

    // A lost connection takes precedence over any state. Lock timeout, deadlock and serialization
    // failure (55P03, 40P01, 40001) become busy, with the third member true for the latter two
    // only. The corruption states XX001 and XX002 become damaged. Anything else fails with the
    // server's message appended.
    Failure lastError(const QString &what) override
    {
        if (lost()) {
            TraceLog::database(what + QStringLiteral("：")
                               + (m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)) : QString()));
            return {Connection::Error::Lost, Connection::lostText()};
        }
        const QString state = QString::fromLatin1(m_lastState);
        const QString engine = m_lastMessage.trimmed();
        if (state == u"55P03" || state == u"40P01" || state == u"40001") {
            TraceLog::database(what + QStringLiteral("：") + engine);
            return {Connection::Error::Busy, Connection::busyText(), state != u"55P03"};
        }
        if (state == u"XX001" || state == u"XX002")
            return {Connection::Error::Damaged, what + QStringLiteral("：数据已损坏（%1）").arg(engine)};
        return {Connection::Error::Failed, engine.isEmpty() ? what : what + QStringLiteral("：") + engine};
    }

    int changes() const override { return m_changes; }
    qint64 lastInsertId() override { return m_lastId; }
    void setRowObserver(std::function<void(const char *, qint64)> observer) override
    {
        m_observer = std::move(observer);
    }
    void observe(const char *table, qint64 id)
    {
        if (m_observer)
            m_observer(table, id);
    }

    // setLost() and keep() can mark the connection broken before libpq itself notices.
    bool lost() const override { return !m_conn || m_broken || PQstatus(m_conn) == CONNECTION_BAD; }
    void setLost() override { m_broken = true; }
    QString beginStatement() const override { return QStringLiteral("begin"); }
    // A failed transaction still counts as open: it needs a rollback before anything else runs.
    bool inTransaction() const override
    {
        if (!m_conn)
            return false;
        const auto s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
    }
    void rollbackNow() override
    {
        if (inTransaction())
            PQclear(PQexec(m_conn, "rollback"));
    }
    // jm is the key table's primary key, so inserting the same key a second time fails;
    // commitKeyLookup() counts whether a key is there.
    QString commitKeyStatement() const override
    {
        return QStringLiteral("insert into %1 (jm) values (:jm)").arg(QLatin1String(KeyTable));
    }
    QString commitKeyLookup() const override
    {
        return QStringLiteral("select count(*) from %1 where jm = :jm").arg(QLatin1String(KeyTable));
    }
    bool transactionFailed() const override { return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR; }
    QString commitNotice() const override { return QStringLiteral("notify %1").arg(QLatin1String(Channel)); }

    // Each call returns a value higher than the last, so every look is taken as a possible change.
    // Notices are drained only so they do not pile up in libpq. -1 without a connection.
    qint64 changeMark() override
    {
        if (!m_conn)
            return -1;
        // Every commit that changed tables notifies, but a notice travels on
        // its own and may come a moment after the commit: the counters are
        // read at every look (one small query), so that a look right after
        // another till's commit sees it. The notices read here are dropped.
        PQconsumeInput(m_conn);
        while (PGnotify *n = PQnotifies(m_conn))
            PQfreemem(n);
        return ++m_notices;
    }

    int schemaVersion() override
    {
        const QByteArray v = value(QStringLiteral("select bb from %1").arg(QLatin1String(VersionTable)));
        // -1 when the version table or its row cannot be read.
        return v.isNull() ? -1 : v.toInt();
    }
    QString schemaVersionStatement(int version) const override
    {
        return QStringLiteral("update %1 set bb = %2").arg(QLatin1String(VersionTable)).arg(version);
    }
    int tableCount() override
    {
        const QByteArray v = value(QStringLiteral("select count(*) from pg_tables where schemaname = "
                                                  "current_schema() and tablename not in ('%1', '%2')")
                                       .arg(QLatin1String(VersionTable), QLatin1String(KeyTable)));
        // Counts the shop's tables, leaving out the two the engine keeps; -1 when the catalog
        // cannot be read.
        return v.isNull() ? -1 : v.toInt();
    }
    bool hasTable(const QString &table) override
    {
        const QByteArray t = table.toUtf8();
        const char *values[] = {t.constData()};
        // The table name goes as a parameter, so it needs no quoting; only the current schema is
        // searched.
        PGresult *r = PQexecParams(m_conn,
                                   "select 1 from pg_tables where schemaname = current_schema() and tablename = $1",
                                   1, nullptr, values, nullptr, nullptr, 0);
        const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        return found;
    }

    // The server keeps its own pages whole; what can be checked from here is
    // that the shop's tables answer.
    std::optional<QString> integrityCheck(bool) override
    {
        // nullopt only when this count fails; otherwise "ok", whatever the count.
        if (value(QStringLiteral("select count(*) from sp")).isNull())
            return std::nullopt;
        return QStringLiteral("ok");
    }

    bool copyTo(const QString &, Failure *failure) override
    {
        *failure = {Connection::Error::Failed, QStringLiteral("服务器上的数据库用数据备份保存，不能复制为文件")};
        return false;
    }

    // For the statements: runs a prepared statement; the result or nullptr
    // (the error kept for lastError()).
    PGresult *execute(const QByteArray &name, const std::vector<QByteArray> &values, const std::vector<bool> &null)
    {
        // libpq takes a null pointer as SQL NULL. The other values are NUL-terminated texts owned
        // by the statement, alive through the call.
        std::vector<const char *> v(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            v[i] = null[i] ? nullptr : values[i].constData();
        // Parameters and results both use text format (null formats, resultFormat 0).
        PGresult *r = PQexecPrepared(m_conn, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0);
        // On failure keep() has already freed the result and recorded the error.
        if (!keep(r))
            return nullptr;
        return r;
    }
    void executed(int changed, qint64 id)
    {
        // changes() reports the last statement's count. lastInsertId() keeps the last id of 0 or
        // more, so an update or delete after an insert leaves it unchanged.
        m_changes = changed;
        if (id >= 0)
            m_lastId = id;
    }
    // The key packs the table oid above the column number, the same packing learnAmounts()
    // inserts.
    bool isAmount(Oid table, int column) const { return m_amounts.contains((quint64(table) << 16) | quint64(column)); }
    void deallocate(const QByteArray &name)
    {
        // A statement dropped while its transaction failed stays on the
        // server until the connection ends: its name is never used again.
        if (m_conn && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
            PQclear(PQexec(m_conn, ("deallocate " + name).constData()));
    }

    // Runs a statement of the engine's own; false with the error kept.
    bool run(const QString &sql)
    {
        // The result is always freed; only success or failure is kept.
        return keep(PQexec(m_conn, sql.toUtf8().constData()), true);
    }

private:
    // Keeps a result's error; true when it succeeded. The result is freed
    // when `clear` or on failure.
    bool keep(PGresult *r, bool clear = false)
    {
        // A null result has status PGRES_FATAL_ERROR, so it fails here as well.
        const auto s = PQresultStatus(r);
        const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        if (!ok) {
            const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            m_lastState = state ? QByteArray(state) : QByteArray();
            m_lastMessage = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
            // An error the server did not send (no state): the connection
            // itself failed. So did one that ends the session.
            m_broken = m_broken || m_lastState.isEmpty() || m_lastState.startsWith("08")
                       || m_lastState.startsWith("57P");
            PQclear(r);
            return false;
        }
        // Without clear, the caller keeps the successful result and must free it.
        if (clear)
            PQclear(r);
        return true;
    }

    // Returns the first column of the first row as text. The result is a null QByteArray when the
    // query fails, returns no row or returns a NULL, and callers treat that as their error mark.
    QByteArray value(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        QByteArray out;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            out = QByteArray(PQgetvalue(r, 0, 0));
        PQclear(r);
        return out;
    }

    // The tables' amount columns, as the schema names them (the server
    // stores them as plain 64-bit integers).
    bool learnAmounts()
    {
        // Lists every column of every ordinary table in the current schema, with the table's oid
        // and the column's number.
        PGresult *r = PQexec(m_conn, "select c.oid, a.attnum, c.relname, a.attname from pg_attribute a "
                                     "join pg_class c on c.oid = a.attrelid where c.relkind = 'r' and a.attnum > 0 "
                                     "and c.relnamespace = current_schema()::regnamespace");
        // keep() records the error and returns false, which fails open().
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            return keep(r);
        for (int i = 0; i < PQntuples(r); ++i) {
            // Columns of tables outside the schema, such as the version and key tables, are
            // skipped.
            const Schema::Table *t = Schema::table(QString::fromUtf8(PQgetvalue(r, i, 2)));
            if (!t)
                continue;
            const QString column = QString::fromUtf8(PQgetvalue(r, i, 3));
            // Only Number fields are amounts. Integer fields share the bigint type, which is why
            // the catalog alone cannot tell the two apart.
            for (const Schema::Field &f : t->fields)
                if (f.name == column && f.kind == Schema::Kind::Number)
                    m_amounts.insert((QByteArray(PQgetvalue(r, i, 0)).toULongLong() << 16)
                                     | QByteArray(PQgetvalue(r, i, 1)).toULongLong());
        }
        PQclear(r);
        return true;
    }

    QString m_conninfo;
    PGconn *m_conn = nullptr;
    // Source of the statement names; only grows.
    quint64 m_serial = 0;
    QByteArray m_lastState;
    QString m_lastMessage;
    int m_changes = 0;
    // The id of the last insert, kept across later statements that insert nothing.
    qint64 m_lastId = 0;
    // Grows by one at each changeMark() call.
    qint64 m_notices = 0;
    // Set by keep() or setLost() and never cleared, so lost() stays true for this engine.
    bool m_broken = false;
    // Table oid shifted left by 16, or-ed with the column number, for every amount column.
    QSet<quint64> m_amounts;
    std::function<void(const char *, qint64)> m_observer;
};

ServerStatement::~ServerStatement()
{
    // Frees the result and the description, then asks the engine to drop the server statement,
    // which it does only outside a transaction.
    reset();
    PQclear(m_desc);
    m_engine.deallocate(m_name);
}

Statement::Step ServerStatement::step()
{
    // The first call after construction or reset() executes; later calls only move through the
    // result.
    if (!m_result) {
        m_result = m_engine.execute(m_name, m_values, m_null);
        if (!m_result)
            return Step::Failed;
        const char *tuples = PQcmdTuples(m_result);
        // PQcmdTuples gives the affected row count as text; it is empty for statements that report
        // none, which counts as 0.
        m_changed = tuples && *tuples ? QByteArray(tuples).toInt() : 0;
        m_insertedId = -1;
        // Each returned id goes to the row observer under the written table. For an insert the
        // last id is kept, so a multi-row insert reports its last row.
        if (m_returnsId) {
            const int n = PQntuples(m_result);
            const QByteArray table = m_writes.isEmpty() ? QByteArray() : m_writes.front().toUtf8();
            for (int r = 0; r < n; ++r) {
                const qint64 id = QByteArray(PQgetvalue(m_result, r, 0)).toLongLong();
                if (!table.isEmpty())
                    m_engine.observe(table.constData(), id);
                if (m_inserts)
                    m_insertedId = id;
            }
        }
        // The engine's changes() and lastInsertId() follow the statement executed most recently,
        // whichever it was.
        m_engine.executed(m_changed, m_insertedId);
        m_row = -1;
    }
    // Statements with an added returning id are done after one step; their rows never reach the
    // caller.
    if (m_returnsId)
        return Step::Done;
    if (++m_row < PQntuples(m_result))
        return Step::Row;
    return Step::Done;
}

// nullopt for a column not taken straight from a table, such as an expression or an aggregate;
// otherwise whether the schema marks that column as an amount.
std::optional<bool> ServerStatement::tableAmount(int column) const
{
    const Oid table = PQftable(meta(), column);
    if (table == InvalidOid)
        return std::nullopt;
    return m_engine.isAmount(table, PQftablecol(meta(), column));
}

} // namespace

namespace Engines {

std::unique_ptr<Engine> server(const QString &conninfo)
{
    return std::make_unique<ServerEngine>(conninfo);
}

QStringList serverSchema()
{
    // The tables and indexes of createStatements, then the version table with the current
    // migration version in its single row.
    QStringList statements = Schema::createStatements(Schema::Dialect::Server);
    statements << QStringLiteral("create table %1 (bb integer not null)").arg(QLatin1String(VersionTable));
    statements << QStringLiteral("insert into %1 (bb) values (%2)")
                      .arg(QLatin1String(VersionTable))
                      .arg(Migrations::currentVersion());
    return statements;
}

// Creates the schema on an empty server database over a connection of its own, in one transaction.
bool createServer(const QString &conninfo, QString *errorText)
{
    auto fail = [&](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        return fail(Connection::lostText() + u'（' + why + u'）');
    }
    PQsetClientEncoding(c, "UTF8");
    auto exec = [&](const QString &sql, QString *error) {
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        const auto s = PQresultStatus(r);
        const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        return ok;
    };
    // The key table is left out of the count: opening the database with ServerEngine creates it,
    // so a database opened once but still empty counts as empty.
    PGresult *r = PQexec(c, QStringLiteral("select count(*) from pg_tables where schemaname = current_schema() "
                                           "and tablename <> '%1'")
                                .arg(QLatin1String(KeyTable))
                                .toUtf8()
                                .constData());
    const int tables = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toInt() : -1;
    PQclear(r);
    // Both -1 (catalog unreadable) and any existing table refuse, so existing tables are never
    // written over.
    if (tables != 0) {
        PQfinish(c);
        return fail(tables < 0 ? QStringLiteral("无法读取服务器上的数据库")
                               : QStringLiteral("服务器上的数据库已有数据表，不会覆盖"));
    }
    // begin and commit around the statements make the schema all or nothing; a failing statement
    // is followed by a rollback.
    QStringList statements{QStringLiteral("begin")};
    statements << serverSchema();
    statements << QStringLiteral("commit");
    QString error;
    for (const QString &s : statements) {
        if (!exec(s, &error)) {
            exec(QStringLiteral("rollback"), nullptr);
            PQfinish(c);
            return fail(QStringLiteral("建表失败：%1").arg(error));
        }
    }
    PQfinish(c);
    return true;
}

} // namespace Engines
