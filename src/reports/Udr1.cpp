/*
 * Runs the batch import dialog. It shows the template path for a mark, lets the user choose an
 * Excel source file, and hands that file to BatchImport::importFile on the ADOC1 connection.
 * Afterwards it reloads the matching AQ dataset and calls the caller's refresh callback. The mark
 * given to prepare is kept in the hidden label m_st and read again by importFile and
 * refreshOpener. Enter in the file field picks or imports, Escape cancels, and setFileChooser can
 * replace the system file dialog for every later instance.
 */
#include "Udr1.h"

#include "db/datamodule.h"
#include "widgets/look.h"
#include "import.h"
#include "export.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One chooser is shared by all dialogs and stays empty until setFileChooser sets it; while empty,
// the system dialog is used.
TFdr1::FileChooser &chooserOverride()
{
    static TFdr1::FileChooser chooser;
    return chooser;
}

} // namespace

TFdr1::TFdr1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdr1"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    Look::cream(panel);

    auto makeEdit = [&](const char *name) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(330);
        return e;
    };
    auto makeSpeed = [&](const char *name, const QString &hint) {
        auto *b = new QToolButton(panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        b->setAutoRaise(true);
        return b;
    };
    m_edit1 = makeEdit("Edit1");
    // The template path is shown but cannot be typed over.
    m_edit1->setReadOnly(true);
    m_edit2 = makeEdit("Edit2");
    // The filter handles Enter in the source field; see eventFilter.
    m_edit2->installEventFilter(this);
    m_speed1 = makeSpeed("SpeedButton1", QStringLiteral("打开模版"));
    m_speed2 = makeSpeed("SpeedButton2", QStringLiteral("选择文件"));

    auto *grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("步骤一、参考此文件模版制作导入源文件"), panel), 0, 0, 1, 2);
    grid->addWidget(m_edit1, 1, 0);
    grid->addWidget(m_speed1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("步骤二、选择正确的源文件进行导入操作"), panel), 2, 0, 1, 2);
    grid->addWidget(m_edit2, 3, 0);
    grid->addWidget(m_speed2, 3, 1);
    grid->setVerticalSpacing(8);

    // A hidden label that holds the mark from prepare until importFile and refreshOpener read it.
    m_st = new QLabel(this);
    m_st->setObjectName(QStringLiteral("ST"));
    m_st->hide();

    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_import->setObjectName(QStringLiteral("BitBtn1"));
    m_import->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // With autoDefault off and no default button, Enter does not press Import or Cancel, which
    // leaves Enter to the event filter.
    m_import->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its contents and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_speed1, &QToolButton::clicked, this, &TFdr1::openTemplate);
    connect(m_speed2, &QToolButton::clicked, this, &TFdr1::chooseFile);
    connect(m_import, &QPushButton::clicked, this, &TFdr1::importFile);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFdr1::prepare(const QString &mark, std::function<void()> refresh)
{
    const BatchImport::Target *t = BatchImport::target(mark);
    m_st->setText(mark);
    // An unknown mark leaves the title empty; the template path is still whatever templatePath
    // returns.
    setWindowTitle(t ? t->caption : QString());
    m_edit1->setText(BatchImport::templatePath(mark));
    m_refresh = std::move(refresh);
}

void TFdr1::run(QWidget *opener, const QString &mark, std::function<void()> refresh)
{
    TFdr1 dialog(opener);
    dialog.prepare(mark, std::move(refresh));
    Modal::exec(dialog);
}

void TFdr1::setFileChooser(FileChooser chooser)
{
    chooserOverride() = std::move(chooser);
}

void TFdr1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show starts with an empty source path.
    m_edit2->clear();
    m_edit2->setFocus();
}

void TFdr1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the cancel button, so the result is reject.
        m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFdr1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on an empty path opens the file chooser; with a path present it starts the
            // import.
            if (m_edit2->text().trimmed().isEmpty())
                m_speed2->click();
            else
                m_import->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFdr1::openTemplate()
{
    const QString path = m_edit1->text().trimmed();
    // An empty template path does nothing; a warning appears only when opening the file fails.
    if (!path.isEmpty() && !GridExport::openFile(path))
        Msg::warn(this, QStringLiteral("电脑上没有能打开这个文件的表格程序（如 LibreOffice Calc）：\n")
                            + QDir::toNativeSeparators(path));
}

void TFdr1::chooseFile()
{
    const QString caption = QStringLiteral("选择正确的源文件");
    const QString filter = QStringLiteral("Excel文件(*.xls *.xlsx)");
    // A chooser that has been set takes the place of QFileDialog, with the same caption and
    // filter.
    const QString path = chooserOverride() ? chooserOverride()(this, caption, filter)
                                           : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    // A cancelled choice returns an empty path, and the previous text stays.
    if (!path.isEmpty())
        m_edit2->setText(path);
}

void TFdr1::importFile()
{
    if (m_edit2->text().trimmed().isEmpty()) {
        Msg::info(this, QStringLiteral("导入源文件不可为空！"));
        m_edit2->setFocus();
        return;
    }
    // Without a connection the opener is still refreshed, and the dialog stays open.
    if (!DM1 || !DM1->ADOC1.ensureOpen()) {
        Msg::warn(this, QStringLiteral("连接ACCESS失败!"));
        refreshOpener();
        return;
    }
    const BatchImport::Result result = BatchImport::importFile(DM1->ADOC1, m_st->text(), m_edit2->text());
    if (result.ok)
        Msg::info(this, QStringLiteral("批量导入成功!") + u'\n' + BatchImport::summary(result));
    else
        Msg::warn(this, QStringLiteral("批量导入失败!") + u'\n' + result.error);
    // The opener is refreshed after success and after failure; only success closes the dialog.
    refreshOpener();
    if (result.ok)
        accept();
}

void TFdr1::refreshOpener()
{
    const BatchImport::Target *t = BatchImport::target(m_st->text());
    if (DM1 && t) {
        // The dataset name joins AQ, the target's table and 1; for table zp that is AQzp1, the
        // gift list's dataset.
        if (Dataset *q = DM1->query(QStringLiteral("AQ") + t->table + u'1')) {
            q->close();
            q->setStatement(BatchImport::tableRows(*t));
            q->open();
        }
    }
    // The caller's callback runs after the dataset reload, so it can query again over it.
    if (m_refresh)
        m_refresh();
}
