/*
 * Builds a tick box and two calendar-popup date editors in one row and keeps the range in order.
 * An event filter on each calendar's pop-up window catches its Hide event and moves the other date
 * so that the from-date does not end up after the to-date. The constructor ends by running
 * reset(), which sets the defaults.
 */
#include "daterange.h"

#include "core/clock.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QDateEdit *makeDateEdit(const QString &name, QWidget *parent)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    // This display format matches fromText() and toText(), so the shown and the returned dates
    // agree.
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

} // namespace

DateRange::DateRange(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(QStringLiteral("日期从"), this)),
      m_from(makeDateEdit(QStringLiteral("DateTimePicker1"), this)),
      m_to(makeDateEdit(QStringLiteral("DateTimePicker2"), this))
{
    m_check->setObjectName(QStringLiteral("CheckBox1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check);
    layout->addWidget(m_from, 1);
    layout->addWidget(new QLabel(QStringLiteral("至"), this));
    layout->addWidget(m_to, 1);

    // The pop-up that holds each calendar tells when it closes.
    m_fromPopup = m_from->calendarWidget()->window();
    m_toPopup = m_to->calendarWidget()->window();
    // The filters sit on the pop-up windows themselves, since the pop-up being hidden is what
    // marks its calendar as closed.
    m_fromPopup->installEventFilter(this);
    m_toPopup->installEventFilter(this);
    reset();
}

void DateRange::reset()
{
    const QDate today = Clock::today();
    m_check->setChecked(false);
    // QDate::addMonths clamps to the last valid day, so a today on the 31st gives the previous
    // month's last day when that month is shorter.
    m_from->setDate(today.addMonths(-1));
    m_to->setDate(today);
}

bool DateRange::isChecked() const
{
    return m_check->isChecked();
}

QDate DateRange::from() const
{
    return m_from->date();
}

QDate DateRange::to() const
{
    return m_to->date();
}

QString DateRange::fromText() const
{
    return from().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateRange::toText() const
{
    return to().toString(QStringLiteral("yyyy-MM-dd"));
}

void DateRange::fromCalendarClosed()
{
    // Only the to-date moves. A from-date at or before the to-date leaves both unchanged.
    if (m_to->date() < m_from->date())
        m_to->setDate(m_from->date());
}

void DateRange::toCalendarClosed()
{
    if (m_from->date() > m_to->date())
        m_from->setDate(m_to->date());
}

bool DateRange::eventFilter(QObject *watched, QEvent *event)
{
    // Any hiding of a pop-up counts as its calendar closing. The event is still passed on to the
    // base filter.
    if (event->type() == QEvent::Hide) {
        if (watched == m_fromPopup)
            fromCalendarClosed();
        else if (watched == m_toPopup)
            toCalendarClosed();
    }
    return QWidget::eventFilter(watched, event);
}
