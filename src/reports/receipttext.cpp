/*
 * Builds the 32-column text receipts as GBK bytes. Lines collects each line through toGbk, ends it
 * with CR LF and appends it, and each receipt adds its lines in a fixed order before six blank
 * feeds. Times come from printedAt or, when it is invalid, the clock. The port path is chosen in
 * order: a process-wide override from setPortPath, then the shop's trimmed setting, then /dev/lp0.
 * knownPorts lists the candidate devices.
 */
#include "receipttext.h"

#include "core/clock.h"

#include <QDir>
#include <cerrno>
#include <iconv.h>

namespace ReceiptText {
namespace {

const QByteArray Eol("\r\n");
// A row of 32 hyphens, one byte each in GBK, fills the receipt width.
const QString Rule(Width, u'-');

QString &portOverride()
{
    // A function-local static, so the override has one value for the whole process and is empty
    // until setPortPath sets it.
    static QString path;
    return path;
}

QString dateTime(const QDateTime &at)
{
    return (at.isValid() ? at : Clock::now()).toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss"));
}

class Lines
{
public:
    // add converts the text; addRaw takes bytes already converted, such as centred output, so they
    // are not converted twice.
    void add(const QString &text) { m_bytes += toGbk(text) + Eol; }
    void addRaw(const QByteArray &bytes) { m_bytes += bytes + Eol; }
    void feed(int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes += Eol;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace

QByteArray toGbk(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The converter is opened per call and closed at the end; without one, the text goes out as
    // Latin-1, where every character outside it becomes "?".
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray out;
    char buffer[256];
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    while (inLeft > 0) {
        char *o = buffer;
        size_t outLeft = sizeof buffer;
        // iconv advances the input and output pointers; whatever it converted before stopping is
        // appended before the stop is examined.
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(buffer, int(o - buffer));
        if (r != size_t(-1))
            continue;
        // E2BIG only means the 256-byte buffer filled; the loop continues with a fresh buffer from
        // where the input stopped.
        if (errno == E2BIG)
            continue;
        // A character GBK has no code for (or broken input): one "?" for the
        // whole UTF-8 sequence.
        out.append('?');
        const unsigned char lead = static_cast<unsigned char>(*in);
        // The length of the bad sequence follows from its UTF-8 lead byte: 0xF0 and up 4, 0xE0 up
        // 3, 0xC0 up 2, else 1. It is capped by inLeft so a truncated tail is not overrun; a
        // 4-byte character becomes a single "?".
        size_t skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    return out;
}

QByteArray centred(const QString &header)
{
    const QByteArray bytes = toGbk(header);
    // Measured in bytes, and a Chinese character is 2 bytes in GBK: a heading of 6 characters is
    // 12 bytes, giving (32 - 12) / 2 = 10 spaces; 32 bytes or more get none.
    const int pad = bytes.size() < Width ? (Width - int(bytes.size())) / 2 : 0;
    return QByteArray(pad, ' ') + bytes;
}

QByteArray bill(const BillReceipt &b)
{
    Lines out;
    out.addRaw(centred(b.heading));
    out.feed(1);
    out.add(QStringLiteral("单号：") + b.billNumber + b.reprintMark);
    out.add(QStringLiteral("日期：") + dateTime(b.printedAt));
    out.feed(1);
    out.add(QStringLiteral("消费项目      数量          金额"));
    out.add(Rule);
    for (const BillLine &line : b.lines) {
        out.add(line.name);
        // Each item takes two lines: its name, then quantity, price and amount as "qty x price =
        // amount" after ten spaces.
        out.add(QString(10, u' ') + line.qty.toShort() + u'x' + line.price.toShort() + u'='
                + line.amount.toShort());
    }
    out.add(Rule);
    out.add(QStringLiteral("应付：人民币") + b.amountDue.toFixed1());
    out.add(QStringLiteral("付款：人民币") + b.cardPayment.toFixed1());
    out.add(QStringLiteral("现金：人民币") + b.cashPayment.toFixed1());
    out.add(QStringLiteral("找零：人民币") + b.change.toFixed1());
    // Only the exact card-less level suppresses the member and points lines.
    if (b.memberLevel != NoCardLevel) {
        out.add(QStringLiteral("会员：") + b.cardNumber + u' ' + b.memberName);
        out.add(QStringLiteral("积分：") + b.points.toShort() + QStringLiteral(" 总分：") + b.pointsAfter.toShort());
    }
    // The footers are added even when empty, each giving a blank line.
    out.add(b.receiptFooter1);
    out.add(b.receiptFooter2);
    // Six blank lines follow the last text, before the cut that framed may add.
    out.feed(6);
    return out.bytes();
}

QByteArray topUp(const TopUpReceipt &t)
{
    Lines out;
    out.addRaw(centred(t.heading));
    out.feed(1);
    if (!t.reprintMark.isEmpty())
        out.add(t.reprintMark);
    out.add(QStringLiteral("日期：") + dateTime(t.printedAt));
    // "0" is the card number of a customer without a card; the member line is then left out.
    if (t.cardNumber != QLatin1String("0"))
        out.add(QStringLiteral("会员：") + t.cardNumber + u' ' + t.memberName);
    out.add(QStringLiteral("本次充款：人民币") + t.amount.toFixed1());
    if (!t.bonus.isZero())
        out.add(QStringLiteral("赠送金额：人民币") + t.bonus.toFixed1());
    // The balance after the top-up: 100 before, 50 paid in and a bonus of 10 give 160; a
    // withdrawal of -30 from 100 gives 70.
    out.add(QStringLiteral("卡内余额：人民币") + (t.balanceBefore + t.amount + t.bonus).toFixed1());
    out.add(QStringLiteral("经办人：") + t.handler);
    out.add(t.receiptFooter1);
    out.add(t.receiptFooter2);
    out.feed(6);
    return out.bytes();
}

QByteArray testPage(const QString &heading)
{
    Lines out;
    out.addRaw(centred(heading.isEmpty() ? QStringLiteral("小票打印测试") : heading));
    out.feed(1);
    out.add(QStringLiteral("小票打印测试"));
    out.add(Rule);
    out.add(QStringLiteral("中文：美容美发 会员消费"));
    out.add(QStringLiteral("数字：0123456789 ￥12.50"));
    out.add(Rule);
    // An invalid QDateTime, so the clock's current time prints.
    out.add(QStringLiteral("时间：") + dateTime({}));
    out.add(QStringLiteral("看到这几行，打印机就可以用了。"));
    out.feed(6);
    return out.bytes();
}

QString defaultPort()
{
    return QStringLiteral("/dev/lp0");
}

QString portPath(const QString &configured)
{
    // A set override wins even over a configured port.
    if (!portOverride().isEmpty())
        return portOverride();
    const QString set = configured.trimmed();
    return set.isEmpty() ? defaultPort() : set;
}

QStringList knownPorts()
{
    QStringList ports{defaultPort()};
    const auto add = [&](const QString &folder) {
        const QDir dir(folder);
        // QDir::System is needed because device nodes are not regular files; names are sorted, and
        // /dev/lp0 is not listed twice.
        for (const QString &name : dir.entryList({QStringLiteral("lp*")}, QDir::System | QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (!ports.contains(path))
                ports << path;
        }
    };
    add(QStringLiteral("/dev"));
    add(QStringLiteral("/dev/usb"));
    return ports;
}

void setPortPath(const QString &path)
{
    portOverride() = path;
}

} // namespace ReceiptText
