/*
 * Converts an amount to Chinese capital words in a small fixed-size window. Edit1 accepts only
 * digits and one point. Every text change runs convert, which parses the text with Money and
 * writes the words, prefixed with "负" for negatives, into the read-only Edit2. Leaving Edit1
 * rewrites it with two decimals, and Enter there clicks "转换". The global Fntoc1 points to the most
 * recently constructed window until that window is destroyed.
 */
#include "Untoc1.h"

#include "core/amountwords.h"
#include "core/money.h"
#include "widgets/msg.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

// Set by each constructor, and cleared by the destructor only while it still points to the window
// being destroyed.
TFntoc1 *Fntoc1 = nullptr;

TFntoc1::TFntoc1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFntoc1"));
    setWindowTitle(QStringLiteral("人民币大小写转换"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));

    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    // Digits and one decimal point; a second point is refused.
    m_edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_edit1));
    m_edit1->installEventFilter(this);
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setReadOnly(true);
    // Wide enough for the words of the longest amount the field takes.
    const QString longest = QStringLiteral("负") + amountInWords(Money::parse(QStringLiteral("888888888888888.88")));
    const int wide = std::max(300, m_edit2->fontMetrics().horizontalAdvance(longest) + 16);
    m_edit1->setMinimumWidth(wide);
    m_edit2->setMinimumWidth(wide);

    m_convert = new QPushButton(QStringLiteral("转换"), this);
    m_convert->setObjectName(QStringLiteral("BitBtn1"));
    m_convert->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("金额小写"), m_edit1);
    form->addRow(QStringLiteral("金额大写"), m_edit2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_convert);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_convert, &QPushButton::clicked, this, &TFntoc1::convert);
    connect(m_cancel, &QPushButton::clicked, this, &TFntoc1::closeWindow);
    // The words follow the typing.
    connect(m_edit1, &QLineEdit::textChanged, this, &TFntoc1::convert);

    Fntoc1 = this;
}

TFntoc1::~TFntoc1()
{
    if (Fntoc1 == this)
        Fntoc1 = nullptr;
}

void TFntoc1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows made by the program reset the fields; a show caused by the window system, such as
    // restoring from minimized, keeps what was typed.
    if (event->spontaneous())
        return;
    m_edit1->setText(QStringLiteral("0.00"));
    m_edit2->setText(QStringLiteral("零"));
    m_edit1->setFocus();
}

void TFntoc1::convert()
{
    const QString text = m_edit1->text().trimmed();
    if (text.isEmpty()) {
        Msg::info(this, QStringLiteral("小写金额不可为空！"));
        m_edit1->setFocus();
        return;
    }
    Money::ParseError error = Money::ParseError::None;
    const Money amount = Money::parse(text, &error);
    // The message shows the typed text in quotes, followed by Money's text for the error.
    if (error != Money::ParseError::None || !amount.isValid()) {
        Msg::error(this, QStringLiteral("“%1”%2").arg(text, Money::errorText(error)));
        return;
    }
    // Negative amounts are written as "负" followed by the words for their absolute value.
    if (amount.isNegative())
        m_edit2->setText(QStringLiteral("负") + amountInWords(amount.abs()));
    else
        m_edit2->setText(amountInWords(amount));
}

// Normalises Edit1 on focus-out: an empty field becomes "0.00", and a parsable text is rewritten
// with two decimals, for example "12.5" becoming "12.50".
void TFntoc1::rewriteAmount()
{
    const QString text = m_edit1->text().trimmed();
    if (text.isEmpty()) {
        m_edit1->setText(QStringLiteral("0.00"));
        return;
    }
    // A text that is no amount was reported while typing; it stays as it is.
    if (const std::optional<Money> amount = Money::tryParse(text))
        m_edit1->setText(amount->toFixed2());
}

bool TFntoc1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit1) {
        if (event->type() == QEvent::FocusOut) {
            rewriteAmount();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Clicking the button runs convert; returning true keeps the key from reaching the
                // line edit.
                m_convert->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFntoc1::closeWindow()
{
    // Inside an MDI area the subwindow frame is closed; otherwise the widget closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}
