/*
 * Provides the add/edit dialog for an income or expense row. prepareEdit reads the current row of
 * DM1->AQszfx1, the dataset TFszfx1 shows, and the kind decides whether the amount is taken from
 * se or from ze. save reads the amount field, builds an Income::Entry, checks it with
 * Income::check, writes it with Income::save and has the parent list show the saved row. The
 * handler comes from the TFyg2 staff picker and the item from the TFszxm1 list; either can also be
 * typed.
 */
#include "Utjszfx1.h"

#include "Ufinance.h"
#include "Uszfx1.h"
#include "Uszxm1.h"
#include "accounts/income.h"
#include "core/clock.h"
#include "db/datamodule.h"
#include "records/Uyg2.h"
#include "widgets/listquery.h"
#include "widgets/look.h"
#include "widgets/modal.h"
#include "widgets/moneyedit.h"
#include "widgets/msg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Puts a field and its "…" button into a margin-free row where the field takes the stretch. The
// button gets no focus, so moving between fields skips it.
QWidget *withButton(QWidget *parent, QWidget *field, QToolButton *button, const QString &name, const QString &hint)
{
    button->setObjectName(name);
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    h->addWidget(button);
    return row;
}
} // namespace

TFtjszfx1::TFtjszfx1(QWidget *parent) : EditDialog(parent)
{
    setObjectName(QStringLiteral("TFtjszfx1"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);

    // Edit1 is a plain editable line edit here, so a handler can be typed as well as picked.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Look::pickerFilled(Edit1);
    Edit1->setMinimumWidth(220);
    SpeedButton1 = new QToolButton(this);
    addRow(QStringLiteral("　经办人"),
           withButton(this, Edit1, SpeedButton1, QStringLiteral("SpeedButton1"), QStringLiteral("选择员工")), false);
    addToChain(Edit1);

    // Only the two kinds that have an amount column.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(Income::kinds());
    addRow(QStringLiteral("收支类别"), ComboBox1);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    SpeedButton2 = new QToolButton(this);
    addRow(QStringLiteral("收支项目"),
           withButton(this, Edit2, SpeedButton2, QStringLiteral("SpeedButton2"), QStringLiteral("选择收支项目")),
           false);
    addToChain(Edit2);

    Edit3 = new MoneyEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Amounts cannot be negative here; the kind alone gives the direction.
    Edit3->setAllowNegative(false);
    addRow(QStringLiteral("收支金额"), Edit3);
    Edit4 = addLineEdit(QStringLiteral("Edit4"), QStringLiteral("　　备注"));

    saveButton()->setText(QStringLiteral("保存"));
    // The date, the handler and the kind are the fields marked to be kept between adds.
    keepOnAdd(DateTimePicker1);
    keepOnAdd(Edit1);
    keepOnAdd(ComboBox1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFtjszfx1::pickHandler);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFtjszfx1::pickItem);
    // Enter on an empty field opens its picker; with text present, it moves on along the chain.
    setEnterAction(Edit1, [this] {
        if (!trimmed(Edit1).isEmpty())
            enterFrom(Edit1);
        else
            pickHandler();
    });
    setEnterAction(Edit2, [this] {
        if (!trimmed(Edit2).isEmpty())
            enterFrom(Edit2);
        else
            pickItem();
    });
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

bool TFtjszfx1::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the handler or item field opens its picker and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1) {
            pickHandler();
            return true;
        }
        if (watched == Edit2) {
            pickItem();
            return true;
        }
    }
    return EditDialog::eventFilter(watched, event);
}

void TFtjszfx1::prepareAdd()
{
    setWindowTitle(QStringLiteral("新增其他收支"));
    setMode(Mode::Add);
    clearFields();
    Edit1->clear();
    DateTimePicker1->setDate(Clock::today());
    // New entries start with the kind set to Income::Out.
    ComboBox1->setCurrentText(Income::Out);
    Edit3->setText(QStringLiteral("0"));
}

void TFtjszfx1::prepareEdit()
{
    setWindowTitle(QStringLiteral("修改其他收支"));
    setMode(Mode::Edit);
    const Dataset &q = DM1->AQszfx1;
    m_id = q.id();
    DateTimePicker1->setDate(QDate::fromString(q.text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
    const QString lb = q.text(QStringLiteral("lb")).trimmed();
    // After trimming, any lb other than Income::In is shown as Income::Out.
    ComboBox1->setCurrentText(lb == Income::In ? Income::In : Income::Out);
    Edit1->setText(q.text(QStringLiteral("jsr")));
    Edit2->setText(q.text(QStringLiteral("xm")));
    // The amount comes from se for income rows and from ze for every other row, matching the kind
    // chosen above.
    Edit3->setText(q.money(lb == Income::In ? QStringLiteral("se") : QStringLiteral("ze")).toShort());
    Edit4->setText(q.text(QStringLiteral("bz")));
}

void TFtjszfx1::pickHandler()
{
    TFyg2::pick(this, QStringLiteral("tjszfx"));
}

void TFtjszfx1::pickItem()
{
    TFszxm1 items(this);
    // A chosen item fills only Edit2; the kind in ComboBox1 is left as it was.
    items.setOnChosen([this](Dataset &q) { Edit2->setText(q.text(QStringLiteral("xm"))); });
    Modal::exec(items);
}

void TFtjszfx1::save()
{
    // An invalid amount means the message and focus have already been handled inside
    // readAmountField.
    const Money amount = Finance::readAmountField(this, Edit3);
    if (!amount.isValid())
        return;
    const Income::Entry e{ListQuery::dateText(DateTimePicker1->date()), trimmed(ComboBox1), trimmed(Edit2), amount,
                          trimmed(Edit1), trimmed(Edit4)};
    const Income::Verdict v = Income::check(e);
    if (v != Income::Verdict::Ok) {
        Msg::info(this, Income::message(v));
        QWidget *focus = Edit1;
        // NoKind and BadKind send focus to the kind, NoItem to the item, ZeroAmount to the amount,
        // and any other verdict to the handler.
        if (v == Income::Verdict::NoKind || v == Income::Verdict::BadKind)
            focus = ComboBox1;
        else if (v == Income::Verdict::NoItem)
            focus = Edit2;
        else if (v == Income::Verdict::ZeroAmount)
            focus = Edit3;
        focus->setFocus();
        return;
    }
    // Passing id 0 inserts a row; otherwise the row captured by prepareEdit is updated.
    const Income::Result r = Income::save(DM1->ADOC1, e, isAdd() ? 0 : m_id);
    if (!r.ok()) {
        Msg::warn(this, r.error);
        return;
    }
    ListWindow::showSavedRow(parentWidget(), DM1->AQszfx1, r.id);
    finishSave();
    // The reset runs only if the dialog is still shown after finishSave: the amount returns to "0"
    // and focus goes to the item, while the date, handler and kind stay.
    if (isVisible()) {
        Edit3->setText(QStringLiteral("0"));
        Edit2->setFocus();
    }
}
