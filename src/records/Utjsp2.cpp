/*
 * Builds a read-only window that shows one row of the goods or the stock query with its picture
 * and steps through that query. A hidden label holds the source name, and dataset() reads it on
 * every call to choose the query, so the source can be changed after construction. run sets the
 * source, fills the fields and opens the window modally. The four paging buttons move the shared
 * query's cursor and refill the fields. showPicture is static and is also used by the goods edit
 * dialog.
 */
#include "Utjsp2.h"

#include "db/datamodule.h"
#include "widgets/modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Until setSource is called, the mark reads sp, so the goods query is used.
TFtjsp2::TFtjsp2(QWidget *parent) : QDialog(parent), m_mark(new QLabel(QStringLiteral("sp"), this))
{
    setObjectName(QStringLiteral("TFtjsp2"));
    setWindowTitle(QStringLiteral("查看商品图片"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_mark->setObjectName(QStringLiteral("ST1"));
    m_mark->hide();

    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    lb = field("lb");
    txm = field("txm");
    ppgg = field("ppgg");
    kcsl = field("kcsl");
    dw = field("dw");
    xj = field("xj");
    bz = field("bz");
    kcsl->setAlignment(Qt::AlignRight);
    xj->setAlignment(Qt::AlignRight);
    dw->setMaximumWidth(70);

    auto *g = new QGridLayout;
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    // The unit stands beside the stock quantity.
    g->addWidget(label(QStringLiteral("类别")), 0, 0);
    g->addWidget(lb, 0, 1, 1, 2);
    g->addWidget(label(QStringLiteral("编码")), 0, 3);
    g->addWidget(txm, 0, 4);
    g->addWidget(label(QStringLiteral("品名")), 1, 0);
    g->addWidget(ppgg, 1, 1, 1, 4);
    g->addWidget(label(QStringLiteral("库存")), 2, 0);
    g->addWidget(kcsl, 2, 1);
    g->addWidget(dw, 2, 2);
    g->addWidget(label(QStringLiteral("销价")), 2, 3);
    g->addWidget(xj, 2, 4);
    g->addWidget(label(QStringLiteral("图片")), 3, 0);
    g->addWidget(bz, 3, 1, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFixedSize(480, 360);
    Image1->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    button(BB1, "BB1", QStringLiteral("第一张"));
    button(BB2, "BB2", QStringLiteral("前一张"));
    button(BB3, "BB3", QStringLiteral("后一张"));
    button(BB4, "BB4", QStringLiteral("尾一张"));
    button(BB5, "BB5", QStringLiteral("关闭"));
    buttons->addStretch(1);

    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(Image1, 0, Qt::AlignHCenter);
    v->addLayout(buttons);

    // A new path redraws the picture; fillFromRow covers the case where the path does not change.
    connect(bz, &QLineEdit::textChanged, this, [this](const QString &path) { showPicture(Image1, path); });
    connect(BB1, &QPushButton::clicked, this, &TFtjsp2::firstRow);
    connect(BB2, &QPushButton::clicked, this, &TFtjsp2::priorRow);
    connect(BB3, &QPushButton::clicked, this, &TFtjsp2::nextRow);
    connect(BB4, &QPushButton::clicked, this, &TFtjsp2::lastRow);
    connect(BB5, &QPushButton::clicked, this, &QDialog::reject);
}

void TFtjsp2::run(QWidget *opener, const QString &source)
{
    TFtjsp2 w(opener);
    w.setSource(source);
    w.fillFromRow();
    Modal::exec(w);
}

void TFtjsp2::setSource(const QString &source)
{
    m_mark->setText(source);
}

QString TFtjsp2::source() const
{
    return m_mark->text();
}

Dataset *TFtjsp2::dataset() const
{
    if (!DM1)
        return nullptr;
    // Any source other than kc, including an unknown one, selects the goods query.
    return source() == QLatin1String("kc") ? &DM1->AQkcfx1 : &DM1->AQsp1;
}

void TFtjsp2::fillFromRow()
{
    const Dataset *q = dataset();
    if (!q)
        return;
    lb->setText(q->text(QStringLiteral("lb")));
    ppgg->setText(q->text(QStringLiteral("ppgg")));
    txm->setText(q->text(QStringLiteral("txm")));
    dw->setText(q->text(QStringLiteral("dw")));
    xj->setText(q->text(QStringLiteral("xj")));
    kcsl->setText(q->text(QStringLiteral("kcsl")));
    bz->setText(q->text(QStringLiteral("bz")));
    // A path that stays the same still shows its picture.
    showPicture(Image1, bz->text());
}

void TFtjsp2::showPicture(QLabel *box, const QString &path)
{
    box->clear();
    if (path.trimmed().isEmpty())
        return;
    QImageReader reader(path.trimmed());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return;
    // Before the label is laid out its contents rect can be empty, so its fixed size is used
    // instead.
    const QSize room = box->contentsRect().size().isEmpty() ? box->size() : box->contentsRect().size();
    // Only larger pictures shrink: 960×720 becomes 480×360 in this window, while 300×200 is shown
    // as it is.
    if (image.width() > room.width() || image.height() > room.height())
        image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    box->setPixmap(QPixmap::fromImage(image));
}

void TFtjsp2::firstRow()
{
    Dataset *q = dataset();
    if (!q)
        return;
    q->first();
    // After jumping to the first row, the forward buttons are enabled again and the backward ones
    // follow bof().
    BB3->setEnabled(true);
    BB4->setEnabled(true);
    BB1->setEnabled(!q->bof());
    BB2->setEnabled(!q->bof());
    fillFromRow();
}

void TFtjsp2::priorRow()
{
    Dataset *q = dataset();
    if (!q)
        return;
    // After stepping back, the forward buttons are enabled again and the backward ones follow
    // bof() after the move.
    q->prior();
    BB3->setEnabled(true);
    BB4->setEnabled(true);
    BB1->setEnabled(!q->bof());
    BB2->setEnabled(!q->bof());
    fillFromRow();
}

void TFtjsp2::nextRow()
{
    Dataset *q = dataset();
    if (!q)
        return;
    // After stepping forward, the backward buttons are enabled again and the forward ones follow
    // eof() after the move.
    q->next();
    BB1->setEnabled(true);
    BB2->setEnabled(true);
    BB3->setEnabled(!q->eof());
    BB4->setEnabled(!q->eof());
    fillFromRow();
}

void TFtjsp2::lastRow()
{
    Dataset *q = dataset();
    if (!q)
        return;
    // After jumping to the last row, the backward buttons are enabled again and the forward ones
    // follow eof().
    q->last();
    BB1->setEnabled(true);
    BB2->setEnabled(true);
    BB3->setEnabled(!q->eof());
    BB4->setEnabled(!q->eof());
    fillFromRow();
}

void TFtjsp2::keyPressEvent(QKeyEvent *event)
{
    // A plain Escape goes through the 关闭 button, which rejects the dialog; Escape with modifiers
    // and all other keys go to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BB5->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
