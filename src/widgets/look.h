#pragma once

#include "db/connection.h"

#include <QColor>
#include <QString>

class Dataset;
class QLineEdit;
class QWidget;

// Small pieces of the windows' look and of their common steps.
namespace Look {

// The cream background of the lists, pickers and small windows.
inline const QColor Cream{255, 251, 240};
// The grey of a field that only a picker fills.
inline const QColor PickerFilled{236, 236, 236};

// Paints the widget's background cream.
void cream(QWidget *widget);

// A field that only a picker fills: read-only, greyed, and saying how to fill
// it (as its placeholder and tooltip).
inline const QString PickerHint = QStringLiteral("点右边按钮选择");
void pickerFilled(QLineEdit *field, const QString &hint = PickerHint);
bool isPickerFilled(const QLineEdit *field);

// Asks `question`; on OK deletes the current row of `q`, and shows the
// engine's text when that fails. True when the row was deleted.
bool confirmDelete(QWidget *parent, Dataset &q, const QString &question);

// What a failed read of a query says: "数据读取失败：" and the engine's text.
// A damaged data file says so in words and points to the backups in
// "数据备份库"; it is never to be taken for an empty list.
QString readFailedText(const QString &engineText, Connection::Error kind = Connection::Error::Failed);
// True for the faults of the file itself (a damaged page, a file that is no
// longer readable as this program's database).
bool isDamage(Connection::Error kind);

// Shows a failed edit, append or delete of `q`: the engine's text (caption
// "警告"), or for a damaged file what it means and what to do ("错误").
void reportWriteFailure(QWidget *parent, const Dataset &q);

// Shows a failed read (caption "错误"). Within one operator action (until
// the event loop runs again) a damaged file is reported once however many
// reads meet it, and any other failure once per `source`.
void reportReadFailure(QWidget *parent, const QString &engineText, Connection::Error kind,
                       const void *source = nullptr);
void reportReadFailure(QWidget *parent, const Dataset &q);
void reportReadFailure(QWidget *parent, const Connection &c);

} // namespace Look
