/*
 * Asks the CUPS service, through libcups, about one printer, the list of printers and this user's
 * jobs, and turns the answers into PrintService values. check maps a destination lookup onto a
 * State, telling a service that does not answer apart from a printer that is missing. refusal then
 * turns that State into the operator's message. Each destination or job list fetched is freed
 * before returning, so only Qt copies leave these functions.
 */
#include "printservice.h"

#include <cups/cups.h>

namespace PrintService {
namespace {

// Whether the service answers at all: a printer it cannot be asked about is
// not thereby missing.
bool serviceAnswers()
{
    // One blocking connection attempt with a 5000 ms timeout; it is closed at once, since only
    // reaching the server counts.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

QString option(cups_dest_t *dest, const char *name)
{
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

} // namespace

Printer check(const QString &name)
{
    Printer p;
    p.name = name;
    const QByteArray n = name.toUtf8();
    // An empty name passes nullptr, which asks for the default destination.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : n.constData(), nullptr);
    if (!dest) {
        // The service is ruled out first, so a dead service is never reported as a missing printer
        // or a missing default.
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || !serviceAnswers())
            p.state = State::ServiceDown;
        else if (name.isEmpty())
            p.state = State::NoDefault;
        else
            p.state = State::NoSuchPrinter;
        return p;
    }
    // Taken from the destination, so a default-printer lookup reports the printer's own name.
    p.name = QString::fromUtf8(dest->name);
    const QString accepting = option(dest, "printer-is-accepting-jobs");
    const QString state = option(dest, "printer-state");
    // Both options are already copied into QStrings when the destination is freed.
    cupsFreeDests(1, dest);
    // Refusing jobs wins over being stopped; printer-state 5 is the IPP stopped state.
    if (accepting == QStringLiteral("false"))
        p.state = State::NotAccepting;
    else if (state == QStringLiteral("5"))
        p.state = State::Stopped;
    else
        p.state = State::Ready;
    return p;
}

QStringList printers()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    // Instances of a printer are skipped, and a repeated name is kept once.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance && !names.contains(QString::fromUtf8(dests[i].name)))
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    return names;
}

std::optional<Job> findJob(const QString &printer, const QString &title, const QDateTime &since)
{
    cups_job_t *jobs = nullptr;
    const QByteArray name = printer.toUtf8();
    // Only this user's jobs (myjobs 1), in every state, so finished and canceled jobs are found
    // too.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 1, CUPS_WHICHJOBS_ALL);
    std::optional<Job> found;
    // The service keeps whole seconds.
    const qint64 from = since.toSecsSinceEpoch() - 1;
    // With since at 10:00:00.800, from is 09:59:59, so a job stamped in that second or the one
    // before still matches.
    for (int i = 0; i < n; ++i) {
        const cups_job_t &j = jobs[i];
        if (QString::fromUtf8(j.title) != title || qint64(j.creation_time) < from)
            continue;
        // Of all matches, the highest job id (the newest) wins.
        if (!found || j.id > found->id)
            found = Job{j.id, int(j.state)};
    }
    cupsFreeJobs(n, jobs);
    return found;
}

QString refusal(const Printer &p)
{
    switch (p.state) {
    case State::Ready:
    case State::Stopped:
        return {};
    case State::NotAccepting:
        return QStringLiteral("打印机“%1”现在不接受打印任务（在系统的打印机设置中被设为拒绝任务）").arg(p.name);
    case State::NoSuchPrinter:
        return QStringLiteral("打印服务中找不到打印机“%1”（可能已被删除或改名），请在“店铺信息”中重新选择打印机")
            .arg(p.name);
    case State::NoDefault:
        return QStringLiteral("系统没有设置默认打印机，请在系统中设置默认打印机，或在“店铺信息”中选择打印机");
    case State::ServiceDown:
        return QStringLiteral("系统的打印服务（CUPS）没有运行，请启动打印服务或重新启动电脑");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

} // namespace PrintService
