#pragma once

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
QString readFailedText(const QString &engineText);

} // namespace Look
