/*
 * Runs the till's new member consumption bill. A Lookup resolves members and goods as the card and
 * code fields change. A Bill for the current till owns the bill number, its lines' rules, holding
 * and the final clean-up. The grid shows the shared DM1->AQxsc1 query, and every line change goes
 * through Bill, reports its LineRules result, then calls showLines and recomputeTotals to refresh
 * the grid and totals. Holding or checkout through TFzhaoling1 is followed by nextAfterSave, which
 * starts the next bill. An event filter on all children routes the function keys and Enter, and
 * closing calls leaveAll for the bill.
 */
#include "Utjxsd1.h"

#include "Ulinemsg.h"
#include "Uxgxsmx1.h"
#include "Uxzxs1.h"
#include "Uzhaoling1.h"
#include "linerules.h"
#include "lookup.h"
#include "salesqueries.h"

#include "members/Ukh2.h"
#include "records/Usp3.h"
#include "records/Uyg2.h"
#include "core/clock.h"
#include "core/session.h"
#include "db/datamodule.h"
#include "db/docnumbers.h"
#include "db/tills.h"
#include "widgets/datagrid.h"
#include "widgets/fonts.h"
#include "widgets/look.h"
#include "widgets/mdichildren.h"
#include "widgets/modal.h"
#include "widgets/msg.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NewMark = QStringLiteral("新增");
const QString EditMark = QStringLiteral("修改");
// A card whose state text equals this value blocks goods entry, goods picking and saving.
const QString Unusable = QStringLiteral("不可用");

// The hint is used both as the placeholder and as the tooltip of each edit.
QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &hint, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(hint);
    e->setToolTip(hint);
    e->setReadOnly(readOnly);
    return e;
}

QToolButton *makeTool(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    // Tool buttons never take focus, so Tab and the Enter routing in handleKey skip them; they are
    // reached by mouse or F-keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Bill buttons neither take focus nor act as defaults, so Enter in a field always reaches
    // handleKey and never presses a button.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString operatorName()
{
    return Session::current().operatorName();
}

} // namespace

TFtjxsd1::TFtjxsd1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFtjxsd1"));
    setWindowTitle(QStringLiteral("新增会员消费单"));
    // Without DM1 there is no lookup and no bill; the methods below check m_bill or m_lookup and
    // do nothing or report.
    if (DM1) {
        m_lookup = std::make_unique<Lookup>(DM1->ADOC1);
        m_bill = std::make_unique<Bill>(DM1->ADOC1, Tills::currentId());
    }
    buildUi();
    // The filter is installed after buildUi, so only widgets created by then get the key and
    // double-click handling.
    wireKeys();
}

TFtjxsd1::~TFtjxsd1()
{
    // m_goodsPicker reads as null once the picker has been deleted, so only a picker that still
    // exists is closed.
    if (auto *picker = qobject_cast<TFsp3 *>(m_goodsPicker.data()))
        picker->closePicker();
}

void TFtjxsd1::buildUi()
{
    // The bill's working size; maximized, the lines grid takes the room.
    setMinimumSize(812, 523);
    // This is the bill's working size and also its minimum; when maximized, the stretch on the
    // lines grid takes the extra room.
    resize(812, 523);
    auto *root = new QVBoxLayout(this);

    // Header band.
    auto *band = new QHBoxLayout;
    // The held mark is shown from the start in red.
    shbj = new QLabel(Posting::Held, this);
    shbj->setObjectName(QStringLiteral("shbj"));
    shbj->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // ST1 stays hidden; showNumber still keeps its text at the new or modify mark.
    ST1 = new QLabel(NewMark, this);
    ST1->setObjectName(QStringLiteral("ST1"));
    ST1->hide();
    Label1 = new QLabel(QStringLiteral("会员消费单"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Fonts::ui(16);
    big.setBold(true);
    Label1->setFont(big);
    dh = makeEdit(this, "dh", QStringLiteral("单号"), true);
    dh->setMaximumWidth(150);
    band->addWidget(shbj);
    band->addWidget(ST1);
    band->addStretch(1);
    band->addWidget(Label1);
    band->addStretch(1);
    band->addWidget(new QLabel(QStringLiteral("单号:"), this));
    band->addWidget(dh);
    root->addLayout(band);

    auto *g = new QGridLayout;
    jsr = makeEdit(this, "jsr", QStringLiteral("员工姓名"), true);
    Look::pickerFilled(jsr);
    SpeedButton1 = makeTool(this, "SpeedButton1", QStringLiteral("…"), QStringLiteral("选择业务员"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setToolTip(QStringLiteral("销售日期"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    hybm = makeEdit(this, "hybm", QStringLiteral("会员卡号"));
    SpeedButton2 = makeTool(this, "SpeedButton2", QStringLiteral("…"), QStringLiteral("选择会员"));
    mm = makeEdit(this, "mm", QStringLiteral("录入卡密码"));
    mm->setEchoMode(QLineEdit::Password);
    mm->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    hymc = makeEdit(this, "hymc", QStringLiteral("会员姓名"), true);
    ye = makeEdit(this, "ye", QStringLiteral("卡内余额"), true);
    dj = makeEdit(this, "dj", QStringLiteral("会员等级"), true);
    zk = makeEdit(this, "zk", QStringLiteral("会员折扣"), true);
    // These are the same defaults loadMember sets when no member is found: a discount of 1 and
    // zero points for this bill.
    zk->setText(QStringLiteral("1"));
    ztbj = makeEdit(this, "ztbj", QStringLiteral("卡状态"), true);
    zjf = makeEdit(this, "zjf", QStringLiteral("原积分"), true);
    bcjf = makeEdit(this, "bcjf", QStringLiteral("本次积分"), true);
    bcjf->setText(QStringLiteral("0"));
    bz = makeEdit(this, "bz", QStringLiteral("备注"));
    txm = makeEdit(this, "txm", QStringLiteral("编码"));
    SpeedButton3 = makeTool(this, "SpeedButton3", QStringLiteral("…"), QStringLiteral("选择商品"));
    ppgg = makeEdit(this, "ppgg", QStringLiteral("项目"), true);
    // Number fields are right-aligned.
    for (QLineEdit *e : {ye, zk, zjf, bcjf})
        e->setAlignment(Qt::AlignRight);

    // pair puts a field and its picker button side by side, with the field taking the spare width.
    auto pair = [this](QWidget *a, QWidget *b) {
        auto *w = new QWidget(this);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(a, 1);
        l->addWidget(b);
        return w;
    };
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    g->addWidget(label(QStringLiteral("员工姓名")), 0, 0);
    g->addWidget(pair(jsr, SpeedButton1), 0, 1);
    g->addWidget(label(QStringLiteral("销售日期")), 0, 2);
    g->addWidget(DateTimePicker1, 0, 3);
    g->addWidget(label(QStringLiteral("会员卡号")), 1, 0);
    g->addWidget(pair(hybm, SpeedButton2), 1, 1);
    g->addWidget(label(QStringLiteral("卡密码")), 1, 2);
    g->addWidget(mm, 1, 3);
    g->addWidget(label(QStringLiteral("会员姓名")), 1, 4);
    g->addWidget(hymc, 1, 5);
    g->addWidget(label(QStringLiteral("卡内余额")), 1, 6);
    g->addWidget(ye, 1, 7);
    g->addWidget(label(QStringLiteral("会员等级")), 2, 0);
    g->addWidget(dj, 2, 1);
    g->addWidget(label(QStringLiteral("会员折扣")), 2, 2);
    g->addWidget(zk, 2, 3);
    g->addWidget(label(QStringLiteral("卡状态")), 2, 4);
    g->addWidget(ztbj, 2, 5);
    g->addWidget(label(QStringLiteral("原积分")), 2, 6);
    g->addWidget(zjf, 2, 7);
    g->addWidget(label(QStringLiteral("本次积分")), 3, 0);
    g->addWidget(bcjf, 3, 1);
    g->addWidget(label(QStringLiteral("　　备注")), 3, 2);
    // The remark spans five columns, up to the end of the row.
    g->addWidget(bz, 3, 3, 1, 5);
    root->addLayout(g);

    // The line being entered and the line buttons.
    auto *entry = new QHBoxLayout;
    entry->addWidget(label(QStringLiteral("编码")));
    entry->addWidget(pair(txm, SpeedButton3), 2);
    entry->addWidget(label(QStringLiteral("项目")));
    entry->addWidget(ppgg, 3);
    SB1 = makeTool(this, "SB1", QStringLiteral("F9"), QStringLiteral("增明细"));
    SB2 = makeTool(this, "SB2", QStringLiteral("F10"), QStringLiteral("删明细"));
    SB3 = makeTool(this, "SB3", QStringLiteral("F11"), QStringLiteral("改数量"));
    SB4 = makeTool(this, "SB4", QStringLiteral("F12"), QStringLiteral("改价格"));
    // Each caption becomes the key followed by the hint, for example F9 followed by the add-line
    // hint.
    for (QToolButton *b : {SB1, SB2, SB3, SB4}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setText(b->text() + u' ' + b->toolTip());
        entry->addWidget(b);
    }
    root->addLayout(entry);

    // The goods found for the code, kept out of sight.
    lb = makeEdit(this, "lb", {});
    dw = makeEdit(this, "dw", {});
    zkbj = makeEdit(this, "zkbj", {});
    yjg = makeEdit(this, "yjg", {});
    cbjg = makeEdit(this, "cbjg", {});
    jfjs = makeEdit(this, "jfjs", {});
    // The hidden fields hold the goods found for the code. addLine reads them back into
    // BillLines::Goods, so the price fields are always kept as parseable numbers, with 0 when
    // cleared.
    for (QLineEdit *e : {lb, dw, zkbj, yjg, cbjg, jfjs}) {
        e->hide();
        e->setFocusPolicy(Qt::NoFocus);
    }

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    if (DM1) {
        // The grid is bound to the shared line query, the same one lines() returns.
        DBGrid1->setDataset(&DM1->AQxsc1);
        DBGrid1->setColumns({{QStringLiteral("txm"), QStringLiteral("编码")},
                             {QStringLiteral("ppgg"), QStringLiteral("消费项目")},
                             {QStringLiteral("dw"), QStringLiteral("单位")},
                             {QStringLiteral("sl"), QStringLiteral("数量")},
                             {QStringLiteral("jg"), QStringLiteral("单价")},
                             {QStringLiteral("je"), QStringLiteral("金额")}});
        DBGrid1->setRowStyle(RowStyles::redWhen(
            [](const Dataset &ds, int row) { return RowStyles::anyNegative(ds, row, {QStringLiteral("sl")}); }));
    }
    // Right-clicking the grid opens PopupMenu1, mapped from viewport to screen coordinates.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("删除明细"), this, &TFtjxsd1::deleteLine)->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addAction(QStringLiteral("改数量"), this, &TFtjxsd1::changeQuantity)->setObjectName(QStringLiteral("N2"));
    PopupMenu1->addAction(QStringLiteral("改价格"), this, &TFtjxsd1::changePrice)->setObjectName(QStringLiteral("N3"));
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Double-clicking a row does the same as the change-quantity key.
    connect(DBGrid1, &DataGrid::rowDoubleClicked, this, &TFtjxsd1::changeQuantity);

    // Totals and the bill buttons.
    auto *bottom = new QHBoxLayout;
    E1 = makeEdit(this, "E1", {}, true);
    E2 = makeEdit(this, "E2", {}, true);
    // The total fields start at 0 and never take focus.
    for (QLineEdit *e : {E1, E2}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(110);
        e->setText(QStringLiteral("0"));
        e->setFocusPolicy(Qt::NoFocus);
    }
    bottom->addWidget(label(QStringLiteral("总数量:")));
    bottom->addWidget(E1);
    bottom->addWidget(label(QStringLiteral("总金额:")));
    bottom->addWidget(E2);
    bottom->addStretch(1);
    BB2 = makeButton(this, "BB2", QStringLiteral("取单-F5"), QStringLiteral("打开挂单"));
    newButton = makeButton(this, "new", QStringLiteral("开单-F6"), QStringLiteral("新增单据"));
    BB4 = makeButton(this, "BB4", QStringLiteral("结帐-F7"), QStringLiteral("正式保存并审核，收款，过帐"));
    BB5 = makeButton(this, "BB5", QStringLiteral("挂单-F8"), QStringLiteral("临时保存不审核，不收款，不过帐"));
    BB6 = makeButton(this, "BB6", QStringLiteral("关闭-ESC"));
    // The bill buttons sit after the stretch, to the right of the totals.
    for (QPushButton *b : {BB2, newButton, BB4, BB5, BB6})
        bottom->addWidget(b);
    root->addLayout(bottom);

    connect(BB2, &QPushButton::clicked, this, &TFtjxsd1::openHeldBills);
    connect(newButton, &QPushButton::clicked, this, &TFtjxsd1::newBill);
    connect(BB4, &QPushButton::clicked, this, &TFtjxsd1::checkout);
    connect(BB5, &QPushButton::clicked, this, &TFtjxsd1::holdBill);
    connect(BB6, &QPushButton::clicked, this, &TFtjxsd1::closeWindow);
    connect(SB1, &QToolButton::clicked, this, &TFtjxsd1::addLine);
    connect(SB2, &QToolButton::clicked, this, &TFtjxsd1::deleteLine);
    connect(SB3, &QToolButton::clicked, this, &TFtjxsd1::changeQuantity);
    connect(SB4, &QToolButton::clicked, this, &TFtjxsd1::changePrice);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjxsd1::pickEmployee);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFtjxsd1::pickMember);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFtjxsd1::pickGoods);

    // These run on every text change: each keystroke in the card field looks the member up again,
    // and each keystroke in the code field looks the goods up again. A number change refreshes the
    // lines of a new bill.
    connect(hybm, &QLineEdit::textChanged, this, &TFtjxsd1::loadMember);
    connect(txm, &QLineEdit::textChanged, this, &TFtjxsd1::findGoods);
    connect(dh, &QLineEdit::textChanged, this, &TFtjxsd1::onNumberChanged);

    // Tab runs employee, date, card, password, remark and then code.
    setTabOrder(jsr, DateTimePicker1);
    setTabOrder(DateTimePicker1, hybm);
    setTabOrder(hybm, mm);
    setTabOrder(mm, bz);
    setTabOrder(bz, txm);
}

void TFtjxsd1::wireKeys()
{
    // Every child that exists at this point gets the filter, including those inside the pair
    // containers.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

Dataset &TFtjxsd1::lines() const
{
    // There is no null check here; DM1 must exist, which the callers ensure through requireOpen,
    // m_bill or an explicit DM1 test.
    return DM1->AQxsc1;
}

QString TFtjxsd1::billNumber() const
{
    return m_bill ? m_bill->number() : QString();
}

Posting::Mode TFtjxsd1::mode() const
{
    // Without a bill, the mode is New and isNewMode is true.
    return m_bill ? m_bill->mode() : Posting::Mode::New;
}

QString TFtjxsd1::memberLevel() const
{
    return dj->text();
}

bool TFtjxsd1::isNewMode() const
{
    return !m_bill || m_bill->isNew();
}

void TFtjxsd1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show opens a bill. m_started also holds back repricing and the member check
    // until then.
    if (!m_started) {
        m_started = true;
        newBill();
    }
}

bool TFtjxsd1::requireOpen()
{
    // On failure the window warns and closes, and every caller returns at once.
    if (DM1 && m_bill && m_bill->isOpen() && lines().isOpen())
        return true;
    Msg::warn(this, notOpenText());
    closeWindow();
    return false;
}

// ---------------------------------------------------------------- keys

void TFtjxsd1::keyPressEvent(QKeyEvent *event)
{
    // A null field means only the function keys and Escape act here, and Enter goes on to QWidget.
    if (!handleKey(nullptr, event->key()))
        QWidget::keyPressEvent(event);
}

bool TFtjxsd1::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Only widgets of this window in the same top-level window are handled; everything else goes
    // to the base filter.
    if (!w || (w != this && !isAncestorOf(w)) || w->window() != window())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A handled key is consumed, so the field never sees it.
        if (handleKey(w, key))
            return true;
        break;
    }
    // Focus entering the code field runs memberReady. When no usable member is loaded, that moves
    // focus back to the card field with a message, which stops line entry. This is skipped before
    // the first show and while closing.
    case QEvent::FocusIn:
        // Entering the code field needs a member.
        if (w == txm && m_started && !m_closing)
            memberReady();
        break;
    // Double-clicking the employee, card or code field opens its picker, in place of the usual
    // text selection.
    case QEvent::MouseButtonDblClick:
        if (w == jsr) {
            pickEmployee();
            return true;
        }
        if (w == hybm) {
            pickMember();
            return true;
        }
        if (w == txm) {
            pickGoods();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TFtjxsd1::handleKey(QWidget *field, int key)
{
    switch (key) {
    case Qt::Key_F5:
        openHeldBills();
        return true;
    case Qt::Key_F6:
        newBill();
        return true;
    case Qt::Key_F7:
        checkout();
        return true;
    case Qt::Key_F8:
        holdBill();
        return true;
    case Qt::Key_F9:
        addLine();
        return true;
    case Qt::Key_F10:
        deleteLine();
        return true;
    case Qt::Key_F11:
        changeQuantity();
        return true;
    case Qt::Key_F12:
        changePrice();
        return true;
    case Qt::Key_Escape:
        closeWindow();
        return true;
    // Enter falls out of the switch into the routing below, and any other key returns false so the
    // widget handles it normally.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    default:
        return false;
    }
    // Enter.
    if (!field)
        return false;
    // Enter routing: the date and number fields move to the next child; a filled employee field
    // moves to the card and an empty one opens the employee picker.
    if (field == DateTimePicker1 || field == dh) {
        focusNextChild();
        return true;
    }
    if (field == jsr) {
        if (!jsr->text().trimmed().isEmpty())
            hybm->setFocus();
        else
            pickEmployee();
        return true;
    }
    if (field == hybm) {
        if (!hybm->text().trimmed().isEmpty())
            mm->setFocus();
        else
            pickMember();
        return true;
    }
    if (field == hymc) {
        if (!hymc->text().trimmed().isEmpty())
            txm->setFocus();
        else
            pickMember();
        return true;
    }
    // Enter in the password, state, level, discount, points or remark field jumps to the code
    // field.
    if (field == mm || field == ztbj || field == dj || field == zk || field == bcjf || field == bz) {
        txm->setFocus();
        return true;
    }
    // Enter on a filled code adds the line; on an empty code it opens the goods picker.
    if (field == txm) {
        if (!txm->text().trimmed().isEmpty())
            addLine();
        else
            pickGoods();
        return true;
    }
    // Enter in any field not listed is left to that widget.
    return false;
}

// ---------------------------------------------------------------- member and goods

void TFtjxsd1::loadMember()
{
    // Without a lookup, the member fields keep whatever they hold.
    if (!m_lookup)
        return;
    // The lookup runs on the card text exactly as typed, with no trimming.
    const auto found = m_lookup->member(hybm->text());
    // A member that cannot be read is not a member that does not exist.
    if (const auto *failed = m_lookup->failedRead())
        Look::reportReadFailure(this, failed->text, failed->kind, m_lookup.get());
    // After any read failure has been reported, the fields still follow found; an unreadable
    // member is shown as empty.
    m_memberFound = found.has_value();
    if (found) {
        hymc->setText(found->mc);
        ye->setText(found->ye.toShort());
        dj->setText(found->dj);
        zk->setText(found->zk.toShort());
        ztbj->setText(found->ztbj);
        zjf->setText(found->zjf.toShort());
        // The card's password is kept for checksBeforeSave, which compares it with mm.
        m_memberPassword = found->mm;
    } else {
        // The typed password is cleared only when no member is found.
        hymc->clear();
        ztbj->clear();
        dj->clear();
        mm->clear();
        zk->setText(QStringLiteral("1"));
        ye->setText(QStringLiteral("0"));
        zjf->setText(QStringLiteral("0"));
        m_memberPassword.clear();
    }
    // The bill's lines are priced again for the member (not when a held bill
    // is taken back: its lines keep their stored prices).
    if (m_loadingHeld || !m_started || !m_bill || !m_bill->isOpen())
        return;
    // Before the first show, or when the bill has no lines, nothing is repriced.
    const auto t = totals();
    if (t.count == 0)
        return;
    // All lines are repriced at the member's discount and level as shown in the fields just
    // filled.
    const LineRules::Result r = m_bill->reprice(Money::parse(zk->text()), dj->text());
    if (r.status == LineRules::Status::Invalid)
        Msg::info(this, r.error);
    else
        lineRuleDone(r, QStringLiteral("明细改价失败："));
    // The grid and totals are refreshed whatever the result, and the current line stays selected.
    showLines(currentLineId());
    recomputeTotals();
}

void TFtjxsd1::findGoods()
{
    // Without a lookup, the code is treated as not found and the hidden goods fields are reset.
    const auto found = m_lookup ? m_lookup->goods(txm->text()) : std::nullopt;
    if (const auto *failed = m_lookup ? m_lookup->failedRead() : nullptr)
        Look::reportReadFailure(this, failed->text, failed->kind, m_lookup.get());
    // A found item fills the item name and the hidden fields that addLine packs into the line.
    if (found) {
        lb->setText(found->lb);
        ppgg->setText(found->ppgg);
        dw->setText(found->dw);
        zkbj->setText(found->zkbj);
        yjg->setText(found->yjg.toShort());
        cbjg->setText(found->cbjg.toShort());
        jfjs->setText(found->jfjs.toShort());
    } else {
        lb->clear();
        ppgg->clear();
        dw->clear();
        zkbj->clear();
        yjg->setText(QStringLiteral("0"));
        cbjg->setText(QStringLiteral("0"));
        jfjs->setText(QStringLiteral("0"));
    }
}

bool TFtjxsd1::memberReady()
{
    // A member counts as loaded when the name field has text.
    if (hymc->text().trimmed().isEmpty()) {
        hybm->setFocus();
        Msg::info(this, QStringLiteral("会员不可为空！"));
        return false;
    }
    // Either refusal moves focus back to the card field.
    if (ztbj->text() == Unusable) {
        hybm->setFocus();
        Msg::info(this, QStringLiteral("该会员卡不可用！"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- lines

void TFtjxsd1::onNumberChanged()
{
    // Only a new bill refreshes on a number change; a held bill that was taken back shows its
    // lines through loadHeldBill.
    if (isNewMode() && m_started && DM1)
        showLines();
}

// A new bill shows its pending lines; a held bill taken back its saved and
// new lines, not those deleted.
void TFtjxsd1::showLines(qint64 id)
{
    // The grid is frozen while its statement is replaced, so it sees a single change.
    Dataset &q = lines();
    q.freeze();
    const auto s = isNewMode() ? SalesQueries::pendingLines(billNumber()) : SalesQueries::linesKept(billNumber());
    q.setStatement(s.lines, s.bindings);
    // A line is located only when the open succeeds and id is positive; otherwise the query keeps
    // the position it opened on.
    if (q.open() && id > 0)
        q.locate(QStringLiteral("id"), id);
    q.thaw();
}

qint64 TFtjxsd1::currentLineId() const
{
    const Dataset &q = lines();
    // With no open query or no current row this gives 0, which editLine then fails to find.
    return q.isOpen() && q.current() >= 0 ? q.id() : 0;
}

bool TFtjxsd1::lineRuleDone(const LineRules::Result &r, const QString &failure)
{
    // All line results go through showLineResult, so this window and the line edit dialog report
    // them the same way.
    return showLineResult(this, r, failure);
}

void TFtjxsd1::clearGoods()
{
    // Signals are blocked so that clearing the code does not run findGoods; the hidden fields are
    // reset directly below instead.
    txm->blockSignals(true);
    txm->clear();
    txm->blockSignals(false);
    ppgg->clear();
    lb->clear();
    dw->clear();
    zkbj->clear();
    yjg->setText(QStringLiteral("0"));
    cbjg->setText(QStringLiteral("0"));
    jfjs->setText(QStringLiteral("0"));
}

void TFtjxsd1::addLine()
{
    if (!requireOpen())
        return;
    // An empty item name means no goods were found for the code.
    if (ppgg->text().trimmed().isEmpty()) {
        txm->setFocus();
        Msg::info(this, QStringLiteral("商品不可为空！"));
        return;
    }
    // The line is built from the hidden fields that findGoods filled, with the prices parsed back
    // from text.
    const BillLines::Goods goods{lb->text(),   txm->text(),
                                 ppgg->text(), dw->text(),
                                 zkbj->text(), Money::parse(yjg->text()),
                                 Money::parse(cbjg->text()), Money::parse(jfjs->text())};
    // On failure the code and the goods stay in place, so the line can be tried again.
    if (!addGoodsLine(goods))
        return;
    clearGoods();
    txm->setFocus();
}

bool TFtjxsd1::addGoodsLine(const BillLines::Goods &g)
{
    if (!requireOpen())
        return false;
    // Each new line takes the member's current discount and level.
    const LineRules::Result r = m_bill->add(g, Money::parse(zk->text()), dj->text());
    if (!lineRuleDone(r, QStringLiteral("增加明细失败：")))
        return false;
    // r.id is the new line's id, which is used to select it in the grid.
    showLines(r.id);
    recomputeTotals();
    return true;
}

void TFtjxsd1::deleteLine()
{
    if (!requireOpen())
        return;
    // Both the bill's count and the grid must show lines before anything is deleted.
    if (totals().count == 0 || lines().isEmpty()) {
        Msg::warn(this, QStringLiteral("没有明细可删除！"));
        return;
    }
    if (!Msg::ask(this, QStringLiteral("确定要删除此明细么？")))
        return;
    // A line never saved goes at once; a saved line of a held bill waits for
    // the next save, so that leaving the bill unsaved brings it back.
    lineRuleDone(m_bill->remove(currentLineId()), QStringLiteral("删除明细失败："));
    // The grid and totals are refreshed whatever the removal result.
    showLines();
    recomputeTotals();
}

void TFtjxsd1::changeQuantity()
{
    if (!requireOpen())
        return;
    if (totals().count == 0 || lines().isEmpty()) {
        Msg::warn(this, QStringLiteral("没有明细可修改！"));
        return;
    }
    // Quantity and price share editLine and differ only in the dialog kind.
    editLine(TFxgxsmx1::Quantity);
}

void TFtjxsd1::changePrice()
{
    if (!requireOpen())
        return;
    if (totals().count == 0 || lines().isEmpty()) {
        Msg::warn(this, QStringLiteral("没有明细可修改！"));
        return;
    }
    editLine(TFxgxsmx1::Price);
}

void TFtjxsd1::editLine(int kind)
{
    // The grid's current line is matched by id against a fresh read of the bill's lines, not
    // against the grid's own values.
    const qint64 id = currentLineId();
    const auto all = m_bill->lines();
    // A failed read reports the connection's error text and leaves the grid as it is.
    if (!all) {
        Msg::error(this, QStringLiteral("读取明细失败：") + DM1->ADOC1.errorText());
        return;
    }
    const auto line = std::find_if(all->begin(), all->end(), [id](const LineRules::Line &l) { return l.id == id; });
    // When the grid's row is no longer one of the bill's lines, the grid and totals are refreshed
    // so they match the bill again.
    if (line == all->end()) {
        Msg::warn(this, QStringLiteral("没有明细可修改！"));
        showLines();
        recomputeTotals();
        return;
    }
    // The dialog edits the line through the bill; afterwards the grid is reloaded on the same id,
    // whatever the dialog did.
    TFxgxsmx1 d(this, *m_bill, TFxgxsmx1::Kind(kind), *line, memberLevel());
    Modal::exec(d);
    showLines(id);
    recomputeTotals();
}

LineRules::Totals TFtjxsd1::totals() const
{
    if (!m_bill)
        return {};
    // A failed totals read counts as an empty bill, so deleting, editing and saving refuse as if
    // there were no lines.
    return m_bill->totals().value_or(LineRules::Totals{});
}

void TFtjxsd1::recomputeTotals()
{
    if (!DM1)
        return;
    const LineRules::Totals t = totals();
    // The bill's own totals overwrite the quantity, amount and points fields, including values
    // just loaded from a held bill.
    E1->setText(t.sl.toShort());
    E2->setText(t.je.toShort());
    bcjf->setText(t.bcjf.toShort());
}

// ---------------------------------------------------------------- bills

void TFtjxsd1::showNumber()
{
    // Signals are blocked so that writing the number does not run onNumberChanged; the callers
    // call showLines themselves.
    dh->blockSignals(true);
    dh->setText(billNumber());
    dh->blockSignals(false);
    // ST1 tracks whether the bill is new or a held bill being modified.
    ST1->setText(isNewMode() ? NewMark : EditMark);
}

void TFtjxsd1::numberRefused(const Bill::Result &r)
{
    // A number limit shows the DocNumbers message and anything else shows the bill's error; in
    // both cases the window closes.
    if (r.status == Bill::Status::Limit)
        Msg::warn(this, DocNumbers::LimitMessage);
    else
        Msg::error(this, r.error);
    closeWindow();
}

void TFtjxsd1::newBill()
{
    // Without a bill, which means without DM1, nothing happens.
    if (!m_bill)
        return;
    // A new bill never saved stays what it is, with its lines: its number
    // would be the next one anyway.
    if (!m_bill->isOpen() || !m_bill->isNew()) {
        // A new bill is opened only when none is open or the open one is a held bill that was
        // taken back.
        const Bill::Result r = m_bill->openNew(Clock::today());
        if (!r.ok()) {
            numberRefused(r);
            return;
        }
    }
    setWindowTitle(QStringLiteral("新增会员消费单"));
    showNumber();
    // This runs only on the first newBill of the window, since m_mended is set there.
    mendLeftovers();
    showLines();
    DateTimePicker1->setDate(Clock::today());
    jsr->clear();
    // textChanged fires only on a real change. When the card already reads 0, the member is loaded
    // directly; otherwise writing 0 loads it through the signal.
    if (hybm->text() == QStringLiteral("0"))
        loadMember();
    else
        hybm->setText(QStringLiteral("0"));
    mm->clear();
    bz->clear();
    clearGoods();
    recomputeTotals();
    jsr->setFocus();
}

// The first bill of the window: what tills that are no longer running left
// behind is put right (their pending lines go, lines they marked deleted on a
// held bill come back, the held bills they had open are let go).
void TFtjxsd1::mendLeftovers()
{
    // The flag is set before trying, so a failed clean-up is reported once and never retried.
    if (m_mended || !m_bill)
        return;
    m_mended = true;
    const LineRules::Result r = m_bill->mendLeftovers();
    if (!r.ok())
        Msg::error(this, QStringLiteral("清理上次未保存的明细失败：") + r.error);
}

bool TFtjxsd1::checksBeforeSave()
{
    // The checks run in this order, and each failure puts focus on the field to correct.
    if (jsr->text().trimmed().isEmpty()) {
        jsr->setFocus();
        Msg::info(this, QStringLiteral("业务员不可为空！"));
        return false;
    }
    if (hymc->text().trimmed().isEmpty()) {
        hybm->setFocus();
        Msg::info(this, QStringLiteral("会员不可为空！"));
        return false;
    }
    // The typed text must equal the stored password exactly; a member whose password is empty
    // passes with an empty field.
    if (m_memberPassword != mm->text()) {
        mm->setFocus();
        Msg::info(this, QStringLiteral("卡密码不正确，请重新录入！"));
        return false;
    }
    if (ztbj->text() == Unusable) {
        hybm->setFocus();
        Msg::info(this, QStringLiteral("该会员卡不可用！"));
        return false;
    }
    // Both hold and checkout refuse a bill with no lines.
    if (totals().count == 0) {
        Msg::info(this, QStringLiteral("明细不可为空！"));
        return false;
    }
    return true;
}

Posting::BillHeader TFtjxsd1::header() const
{
    Posting::BillHeader h;
    h.dh = billNumber();
    // Without a bill, the till id is 0.
    h.till = m_bill ? m_bill->till() : 0;
    // rq is the sale date chosen in the picker, and kdrq is today's date; both are written as
    // yyyy-MM-dd.
    h.rq = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    h.kdrq = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    h.zhidan = operatorName();
    h.jsr = jsr->text();
    h.hybm = hybm->text();
    h.hymc = hymc->text();
    // Only the remark is trimmed; the other texts are stored as shown.
    h.bz = bz->text().trimmed();
    return h;
}

void TFtjxsd1::holdBill()
{
    if (!requireOpen() || !checksBeforeSave())
        return;
    // The mode is read before hold, so nextAfterSave decides on the mode the bill was saved in.
    const Posting::Mode m = mode();
    const Posting::Result r = m_bill->hold(header());
    if (!r.ok()) {
        // A failed save is an error and any other refusal is a warning. The window stays on the
        // bill and refreshes its lines and totals.
        if (r.status == Posting::Status::Failed)
            Msg::error(this, QStringLiteral("挂单失败，单据未保存：") + r.error);
        else
            Msg::warn(this, r.error);
        showLines(currentLineId());
        recomputeTotals();
        return;
    }
    nextAfterSave(m);
}

void TFtjxsd1::nextAfterSave(Posting::Mode savedMode)
{
    // After a held bill that was taken back is saved again, a fresh bill is opened through
    // newBill.
    if (savedMode == Posting::Mode::Modify) {
        newBill();
        return;
    }
    // When the bill cannot advance to a number, the window has already closed through
    // numberRefused.
    if (!advanceNumber())
        return;
    // "A" first, so that the default customer loads again even when "0" was
    // already there.
    hybm->setText(QStringLiteral("A"));
    clearForNext();
}

bool TFtjxsd1::advanceNumber()
{
    // A new number is opened only when the save left the bill closed; otherwise the bill's current
    // number is shown.
    if (!m_bill->isOpen()) {
        const Bill::Result r = m_bill->openNew(Clock::today());
        if (!r.ok()) {
            numberRefused(r);
            return false;
        }
    }
    // The number is shown before the lines, so showLines queries with the bill's current number.
    showNumber();
    showLines();
    return true;
}

void TFtjxsd1::clearForNext()
{
    // Coming after A, this change always fires textChanged and loads the member for 0.
    hybm->setText(QStringLiteral("0"));
    mm->clear();
    bz->clear();
    clearGoods();
    recomputeTotals();
    // The next bill starts from the card field.
    hybm->setFocus();
}

void TFtjxsd1::checkout()
{
    if (!requireOpen() || !checksBeforeSave())
        return;
    // The totals and the mode are read before the checkout dialog can post the bill.
    const LineRules::Totals t = totals();
    const Posting::Mode m = mode();
    TFzhaoling1 d(this, *m_bill, header(), memberLevel());
    // The points after the sale are the old points plus this bill's; for example, 100 old points
    // and 12 new give 112.
    d.fill(t.bcjf, Money::parse(zjf->text()) + t.bcjf, t.je, Money::parse(ye->text()));
    Modal::exec(d);
    // A demand from the dialog to close the window is checked before whether it posted.
    if (d.billWindowMustClose()) {
        closeWindow();
        return;
    }
    // An unposted checkout leaves the bill open and only refreshes it.
    if (d.isPosted())
        nextAfterSave(m);
    else {
        showLines(currentLineId());
        recomputeTotals();
    }
}

void TFtjxsd1::loadHeldBill(const HeldBill &bill)
{
    setWindowTitle(QStringLiteral("修改销售出库单"));
    // showNumber reads from m_bill, so the Bill must already stand on the bill that was taken
    // back.
    showNumber();
    // The stored date is parsed back from yyyy-MM-dd text.
    DateTimePicker1->setDate(QDate::fromString(bill.rq, QStringLiteral("yyyy-MM-dd")));
    jsr->setText(bill.jsr);
    // The held lines keep their stored prices: loading the member does not
    // price them again.
    m_loadingHeld = true;
    // The same trick as in newBill: loadMember runs exactly once, whether or not the card changes.
    if (hybm->text() == bill.hybm)
        loadMember();
    else
        hybm->setText(bill.hybm);
    m_loadingHeld = false;
    mm->clear();
    bz->setText(bill.bz);
    showLines();
    // These stored totals are shown first, then recomputeTotals replaces them with the bill's
    // totals when DM1 exists.
    bcjf->setText(bill.bcjf.toShort());
    E1->setText(bill.hjsl.toShort());
    E2->setText(bill.hjje.toShort());
    recomputeTotals();
    clearGoods();
    hybm->setFocus();
}

void TFtjxsd1::openHeldBills()
{
    if (!requireOpen())
        return;
    TFxzxs1 d(this, *m_bill);
    // The dialog's search fields start blank each time it opens.
    d.Edit1->clear();
    d.Edit2->clear();
    Modal::exec(d);
    // Nothing is loaded when the dialog gives no bill back.
    if (d.takenBack())
        loadHeldBill(*d.takenBack());
}

// ---------------------------------------------------------------- pickers

void TFtjxsd1::pickEmployee()
{
    // Focus moves on only when a choice was made.
    if (TFyg2::pick(this, QStringLiteral("tjxs")))
        hybm->setFocus();
}

void TFtjxsd1::pickMember()
{
    if (TFkh2::pick(this, QStringLiteral("tjxs")))
        mm->setFocus();
}

namespace {
// The values are given in the same order as the Goods that addLine builds. The picker's ztbj, xj
// and kcjg fill the fifth, sixth and seventh places, where addLine uses zkbj, yjg and cbjg.
BillLines::Goods goodsOf(const Dataset &sp)
{
    return {sp.text(QStringLiteral("lb")),   sp.text(QStringLiteral("txm")),  sp.text(QStringLiteral("ppgg")),
            sp.text(QStringLiteral("dw")),   sp.text(QStringLiteral("ztbj")), sp.money(QStringLiteral("xj")),
            sp.money(QStringLiteral("kcjg")), sp.money(QStringLiteral("jfjs"))};
}
} // namespace

void TFtjxsd1::pickGoods()
{
    // Picking goods needs a usable member, just like typing a code.
    if (!memberReady())
        return;
    TFsp3 *picker = nullptr;
    // Inside an MDI area the picker opens beside the bill. Outside it, an existing picker is
    // raised, or a new top-level one is created that deletes itself on close.
    if (QMdiArea *area = MdiChildren::areaOf(this)) {
        // Beside the bill inside the main window; brought forward when open.
        picker = MdiChildren::activateOrCreate<TFsp3>(area, [] { return new TFsp3; });
    } else if (m_goodsPicker) {
        picker = qobject_cast<TFsp3 *>(m_goodsPicker.data());
        picker->raise();
    } else {
        picker = new TFsp3;
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->show();
    }
    picker->setMark(QStringLiteral("tjxs"));
    // The callback is set again on each pick, so chosen goods go straight to addGoodsLine on this
    // bill without passing through the code field.
    picker->setOnChosen([this](Dataset &sp) { addGoodsLine(goodsOf(sp)); });
    m_goodsPicker = picker;
}

// ---------------------------------------------------------------- closing

void TFtjxsd1::closeWindow()
{
    // Inside an MDI area the subwindow is closed, so its frame goes as well.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TFtjxsd1::closeEvent(QCloseEvent *event)
{
    // The flag goes up first, so focus changes during closing do not run memberReady.
    m_closing = true;
    if (m_bill) {
        // leaveAll runs on every close; a failure is only reported and the close still proceeds.
        const Bill::Result r = m_bill->leaveAll();
        if (!r.ok())
            Msg::error(this, QStringLiteral("清理未保存的明细失败：") + r.error);
    }
    // A goods picker left open is closed together with the bill.
    if (auto *picker = qobject_cast<TFsp3 *>(m_goodsPicker.data()))
        picker->closePicker();
    QWidget::closeEvent(event);
}
