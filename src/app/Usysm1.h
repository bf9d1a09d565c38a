#pragma once

#include <QDialog>

class QPlainTextEdit;

// The manual "使用说明": the text file of that name in the shop's folder, else
// the one among the program's read-only files, else the copy built into the
// program, shown in a window of its own.
class TFsysm1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFsysm1(const QString &programFolder, QWidget *parent = nullptr);

    static QString fileName() { return QStringLiteral("使用说明.txt"); }
    // The manual's text: the first of those files that can be read.
    static QString manualText(const QString &programFolder);

    QPlainTextEdit *text() const { return m_text; }

private:
    QPlainTextEdit *m_text;
};
