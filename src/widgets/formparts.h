#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

// Small parts of the dialogs' forms.
namespace FormParts {

// A picker button "…" with its hint, outside the Enter chain.
QToolButton *pickButton(QWidget *parent, const QString &name, const QString &hint);
// Widgets side by side on one row of a form; fields stretch, buttons and
// labels keep their size.
QWidget *inRow(QWidget *parent, const QList<QWidget *> &widgets);
// A field the operator reads but does not type into.
QLineEdit *readOnlyEdit(QWidget *parent, const QString &name);

} // namespace FormParts
