/*
 * Shows the manual in a read-only, wrapping text window with one close button. manualText first
 * tries the manual file in the given program folder, then the one under help/ in the data folder,
 * and takes the first whose text is not blank. When both fail it reads the copy built into the
 * program's resources.
 */
#include "Usysm1.h"

#include "core/shopfolder.h"
#include "widgets/fonts.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string, which manualText treats like a blank
    // file.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString TFsysm1::manualText(const QString &programFolder)
{
    for (const QString &path : {QDir(programFolder).filePath(fileName()),
                                QDir(ShopFolder::dataFolder()).filePath(QStringLiteral("help/") + fileName())}) {
        const QString text = readText(path);
        // Trimmed before the test, so a file holding only spaces or empty lines passes to the next
        // choice.
        if (!text.trimmed().isEmpty())
            return text;
    }
    // The built-in copy is taken as it is; if it cannot be read either, the window shows empty
    // text.
    return readText(QStringLiteral(":/help/manual.txt"));
}

TFsysm1::TFsysm1(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFsysm1"));
    setWindowTitle(QStringLiteral("使用说明"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setFont(Fonts::ui(11));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setPlainText(manualText(programFolder));

    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(820, 620);
}
