// The fuzz target of the spreadsheet readers: any bytes, read as an .xls or
// .xlsx file by BatchImport::readSheet, must give either a sheet that keeps
// the reader's own rules or a refusal with a reason; never a crash, a hang or
// memory beyond the limits.
//
// Built with clang's libFuzzer by scripts/fuzz; the same function is replayed
// over the committed corpus by the normal build's test (replay.cpp).
#include "reports/import.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#ifdef SALON_LIBFUZZER
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

#ifdef SALON_LIBFUZZER
// The .xls reader runs the .xls library in a child process (xlsfile.h); when
// the library fails there, the reader refuses the file as damaged. The
// fuzzer's own crash handling, copied into the child, would also write the
// input out as a finding: the child drops it.
const int childDropsTheFuzzersDeathHandler =
    pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
#endif

[[noreturn]] void broken(const char *what, qint64 a = 0, qint64 b = 0)
{
    std::fprintf(stderr, "sheet reader broke its rules: %s (%lld, %lld)\n", what, static_cast<long long>(a),
                 static_cast<long long>(b));
    std::abort();
}

// The readers take a path: the input lives in a file in memory, reached
// through /proc, opened afresh by every reader.
class MemoryFile
{
public:
    MemoryFile()
    {
        m_fd = memfd_create("sheet", 0);
        if (m_fd < 0)
            broken("cannot make a file in memory");
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }
    const QString &path() const { return m_path; }
    void fill(const uint8_t *data, size_t size)
    {
        if (ftruncate(m_fd, 0) != 0)
            broken("cannot empty the file in memory");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(m_fd, data + done, size - done, off_t(done));
            if (n <= 0)
                broken("cannot write the file in memory");
            done += size_t(n);
        }
    }

private:
    int m_fd = -1;
    QString m_path;
};

// What every sheet read keeps to: rows and cells in order, once each, inside
// the sheet's limits, none empty, and counted right.
void checkSheet(const BatchImport::Sheet &sheet, const BatchImport::Limits &limits)
{
    qint64 cells = 0;
    int lastRow = -1;
    for (const BatchImport::Sheet::Row &row : sheet.rows()) {
        if (row.index <= lastRow || row.index >= limits.maxRows)
            broken("row out of order or beyond the sheet", row.index, lastRow);
        lastRow = row.index;
        if (row.cells.isEmpty())
            broken("a row without cells", row.index);
        int lastCol = -1;
        for (const auto &[col, cell] : row.cells) {
            if (col <= lastCol || col >= limits.maxColumns)
                broken("cell out of order or beyond the sheet", col, lastCol);
            lastCol = col;
            if (cell.kind == BatchImport::Cell::Kind::Empty)
                broken("an empty cell kept", row.index, col);
            if (sheet.cell(row.index, col).text != cell.text)
                broken("a cell not found where it is", row.index, col);
            ++cells;
        }
    }
    if (cells != sheet.cellCount() || cells > limits.maxCells)
        broken("cell count", cells, sheet.cellCount());
    if (sheet.rowCount() != lastRow + 1)
        broken("row count", sheet.rowCount(), lastRow + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MemoryFile file;
    file.fill(data, size);
    const BatchImport::Limits limits;
    QString error;
    const std::optional<BatchImport::Sheet> sheet = BatchImport::readSheet(file.path(), &error, limits);
    if (sheet)
        checkSheet(*sheet, limits);
    else if (error.isEmpty())
        broken("a refusal without a reason");
    return 0;
}
