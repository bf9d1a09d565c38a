#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The cells of an .xls file's sheet as the .xls library (freexl) gives them,
// read in a child process. freexl 1.0.6 reads, and frees, memory it never set
// on some damaged files: such a file must end only the reading, with a
// message, never the program. The child opens the file, takes the sheet
// "Sheet1" (else the first) and sends every cell that holds a value; the
// reader here takes them one by one, so that the caller's limits can stop
// the child at any point.
namespace XlsFile {

enum class Status {
    Ok,           // open: the sheet is there; next(): a value came
    End,          // every value has come
    NotXls,       // the library cannot open the file
    NoSheet,      // the file has no sheet
    DamagedSheet, // the sheet cannot be selected or has no size
    DamagedCell,  // the cell at badRow/badColumn cannot be read
    TooLong,      // one value is longer than the caller allows
    Broken,       // the child ended without finishing (it crashed), hung, or could not start
};

struct Value
{
    enum class Kind : quint8 { Int, Double, Text, Date, DateTime, Time };
    quint32 row = 0;
    quint16 column = 0;
    Kind kind = Kind::Int;
    qint64 integer = 0;
    double real = 0;
    QByteArray text; // UTF-8: text, and dates and times as "yyyy-mm-dd hh:mm:ss"
};

class Reader
{
public:
    // Starts the child that reads `path`; a value longer than
    // `maxValueBytes` stops the reading (TooLong).
    Reader(const QString &path, qint64 maxValueBytes);
    // Stops the child if it is still reading.
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // The sheet's size (one past its last row and column): Ok, or why not.
    Status open(quint32 &rows, quint16 &columns);
    // The next value, in row and then column order: Ok, End, or why not.
    Status next(Value &value);
    int badRow() const { return m_badRow; }
    int badColumn() const { return m_badColumn; }

private:
    bool fill(qint64 bytes);
    template <class T>
    bool take(T &out);
    Status finish(Status status);

    pid_t m_child = -1;
    int m_fd = -1;
    qint64 m_maxValueBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    Status m_done = Status::Ok; // set once the reading ended
    int m_badRow = 0;
    int m_badColumn = 0;
};

} // namespace XlsFile
