// Printing the member list of the generated shop (100,000 members) over its
// first 10,000 and all 100,000 rows: the time from "打印" until the preview
// shows its first page, and writing the whole report into a PDF file. Each
// reports the peak memory above the program at rest (the member list open)
// as `peak_MB`, read from the process's high-water mark, which is reset
// before every run.
#include "shop.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "reports/Udypreview1.h"
#include "reports/reportforms.h"
#include "widgets/modal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using namespace BenchShop;

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
double statusKb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Gives freed memory back and sets the high-water mark back to what the
// process holds now.
bool resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The member list as its window holds it: every column of the first `rows`
// members.
struct MemberList
{
    explicit MemberList(int rows) : c(path()), q(c, QStringLiteral("kh"))
    {
        c.open();
        q.setStatement(QStringLiteral("select * from kh order by id limit :n"), {{QStringLiteral(":n"), qint64(rows)}});
        q.open();
        request = ReportForms::request(ReportForms::Caller::TFkh1);
        request.shopHeading = QStringLiteral("丽人坊");
    }
    Connection c;
    Dataset q;
    ReportForms::Request request;
};

void BM_MemberReportFirstPage(benchmark::State &state)
{
    MemberList list(int(state.range(0)));
    if (list.q.recordCount() != state.range(0))
        state.SkipWithError(qPrintable(list.q.lastError()));
    int pages = 0;
    Modal::setHandler([&](QDialog &d) {
        if (auto *preview = qobject_cast<TFdyPreview1 *>(&d)) {
            pages = preview->pageCount();
            // The first page as the view paints it.
            if (QWidget *sheet = preview->findChild<QWidget *>(QStringLiteral("PageSheet")))
                benchmark::DoNotOptimize(sheet->grab());
        }
        return int(QDialog::Rejected);
    });
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!resetPeak())
            state.SkipWithError("cannot reset the peak memory");
        const double rest = statusKb("VmRSS");
        state.ResumeTiming();
        ReportForms::preview(list.request, list.q, nullptr);
        state.PauseTiming();
        peak = qMax(peak, statusKb("VmHWM") - rest);
        state.ResumeTiming();
    }
    Modal::setHandler({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peak / 1024.0;
}

void BM_MemberReportPdf(benchmark::State &state)
{
    MemberList list(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("members.pdf"));
    double peak = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!resetPeak())
            state.SkipWithError("cannot reset the peak memory");
        const double rest = statusKb("VmRSS");
        state.ResumeTiming();
        const Rpt::Rendered report = ReportForms::render(list.request, list.q);
        QString error;
        if (!Rpt::writePdf(report, file, &error))
            state.SkipWithError(qPrintable(error));
        pages = report.pageCount();
        state.PauseTiming();
        peak = qMax(peak, statusKb("VmHWM") - rest);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peak / 1024.0;
    state.counters["file_MB"] = double(QFile(file).size()) / 1e6;
}

} // namespace

BENCHMARK(BM_MemberReportFirstPage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MemberReportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return BenchShop::runBenchmarks(argc, argv);
}
