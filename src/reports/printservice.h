#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// What the system's print service (CUPS) says about its printers and jobs,
// asked through its own library: Qt prints, but tells neither whether a
// printer takes jobs nor whether a job was taken. The service is the one
// CUPS_SERVER names, else the system's.
namespace PrintService {

enum class State {
    Ready,        // there, taking jobs
    Stopped,      // there and taking jobs, but stopped (disabled): jobs wait
    NotAccepting, // there, but refusing new jobs
    NoSuchPrinter,
    NoDefault,    // no printer named and no default printer set
    ServiceDown,  // the print service does not answer
};

struct Printer
{
    State state = State::ServiceDown;
    QString name; // the printer asked about (the default printer's own name)
};

// The printer of that name, or the default printer when the name is empty.
Printer check(const QString &name);
// The printers the service offers, by name.
QStringList printers();

// A job as the service keeps it.
struct Job
{
    int id = 0;
    int state = 0; // IPP job state: 3 pending ... 9 completed
    bool failed() const { return state == 7 || state == 8; } // canceled, aborted
    bool waiting() const { return state == 3 || state == 4 || state == 6; } // pending, held, stopped
};
// The newest job of this program's user on that printer with that name,
// created at or after `since`; nothing when the service has no such job.
std::optional<Job> findJob(const QString &printer, const QString &title, const QDateTime &since);

// The operator's words for a printer that cannot take the job now; empty for
// Ready and Stopped.
QString refusal(const Printer &printer);

} // namespace PrintService
